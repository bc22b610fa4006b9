#!/usr/bin/env bash
# Fails, naming each place, when a C++ file of the repository deviates from .clang-format.
# Changes nothing; tools/format.sh applies the layout.
set -euo pipefail
source "$(dirname "$0")/format_files.sh"
if ! cpp_files | xargs -0 -r "$clang_format" --style=file --dry-run -Werror; then
  echo "the files above deviate from .clang-format: tools/format.sh lays them out" >&2
  exit 1
fi
echo "every C++ file is laid out as .clang-format says"
