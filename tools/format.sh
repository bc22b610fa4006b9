#!/usr/bin/env bash
# Lays out every C++ file of the repository as .clang-format says, in place.
set -euo pipefail
source "$(dirname "$0")/format_files.sh"
cpp_files | xargs -0 -r "$clang_format" --style=file -i
