#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the release build, then the
# AddressSanitizer + UndefinedBehaviorSanitizer build. Usage: scripts/test.sh [--fast]
#   --fast   release build only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc 2>/dev/null || echo 2)
presets=(release asan)
[ "${1:-}" = "--fast" ] && presets=(release)
for p in "${presets[@]}"; do
  echo "== $p: configure and build"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  echo "== $p: tests"
  ctest --preset "$p" -j "$jobs"
done
