# Sourced by check_format.sh and format.sh: the clang-format to use and the C++ files it covers.
# The tool is Debian's clang-format 14 (clang-format-14, or a clang-format of that version), or
# the one that CLANG_FORMAT names; other versions lay out some constructs differently.
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [ -n "${CLANG_FORMAT:-}" ]; then
  clang_format=$CLANG_FORMAT
elif command -v clang-format-14 >/dev/null; then
  clang_format=clang-format-14
elif command -v clang-format >/dev/null && clang-format --version | grep -q 'version 14\.'; then
  clang_format=clang-format
else
  echo "clang-format 14 is needed (Debian: apt-get install clang-format-14)" >&2
  exit 2
fi

# Every C++ source and header: those git tracks, or, outside a git checkout, those found (build
# trees left out).
cpp_files() {
  if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z -- '*.cpp' '*.hpp' '*.cc' '*.h'
  else
    find . \( -name 'build*' -o -name .git \) -prune -o -type f \
      \( -name '*.cpp' -o -name '*.hpp' -o -name '*.cc' -o -name '*.h' \) -print0
  fi
}
