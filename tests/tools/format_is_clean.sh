#!/usr/bin/env bash
# Every C++ file of the tree is as .clang-format writes it.
set -euo pipefail
cd "$1"
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || find app bench engine game render tests -name '*.cpp' -o -name '*.h')
# shellcheck disable=SC2086
clang-format --dry-run -Werror $files
