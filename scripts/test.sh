#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the release build; then the
# AddressSanitizer + UndefinedBehaviorSanitizer build (clang), whose fuzz targets then run
# briefly on their corpora; then the ThreadSanitizer build of the save's tests (its
# background checkpoint thread). Usage: scripts/test.sh [--fast]
#   --fast   release build only
# Env: JOBS (default: all cores) for builds and tests; FUZZ_SECONDS per fuzz target (default 20).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
presets=(release asan tsan)
[ "${1:-}" = "--fast" ] && presets=(release)
for p in "${presets[@]}"; do
  echo "== $p: configure and build"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p" -j "$jobs"
  echo "== $p: tests"
  ctest --preset "$p" -j "$jobs"
  if [ "$p" = asan ]; then
    echo "== asan: each fuzz target for ${FUZZ_SECONDS:-20} s on its corpus"
    JOBS=$jobs scripts/fuzz.sh --preset asan --seconds "${FUZZ_SECONDS:-20}"
  fi
done
