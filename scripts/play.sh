#!/usr/bin/env bash
# Sets up the machine, builds the game and plays it. Without a display it runs the
# headless autoplay demo for a few game minutes and shows its progress.
# Extra arguments go to farmstore (see build/release/app/farmstore --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target farmstore
if [ $# -gt 0 ]; then
  exec build/release/app/farmstore "$@"
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display here; running the headless demo (180 game seconds)"
  exec build/release/app/farmstore --headless --autoplay --seconds 180 --save-dir "${TMPDIR:-/tmp}/farmstore-demo" --fresh
fi
exec build/release/app/farmstore --autoplay
