#!/usr/bin/env bash
# Sets up the machine, builds the game and opens it for you to play (drag anywhere to walk;
# WASD or the arrow keys work too). Your progress is kept in your own save.
#   scripts/play.sh                 play in a window
#   scripts/play.sh --autoplay      watch the bot play in a window
#   scripts/play.sh OPTIONS...      any farmstore options (build/release/app/farmstore --help)
# Without a display it runs the headless demo (the bot, 180 game seconds) in a demo save of
# your own, apart from your real one, and says how to play in a window.
#   FARMSTORE=path/to/farmstore uses that build and skips setting up and building.
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${FARMSTORE:-}"
if [ -z "$exe" ]; then
  scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target farmstore
  exe=build/release/app/farmstore
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi

# No display: the demo, in a folder of the user's own (never a shared path in /tmp).
demo="${XDG_STATE_HOME:-${HOME:?HOME is not set}/.local/state}/farmstore/demo"
mkdir -p "$demo"
echo "play: no display here, so the bot plays a headless demo for 180 game seconds"
echo "play: (its save is $demo, apart from your own)"
echo "play: to play yourself, run scripts/play.sh on a desktop (or over ssh -X): it opens the game in a window"
status=0
"$exe" --headless --autoplay --seconds 180 --save-dir "$demo" --fresh "$@" || status=$?
echo "play: that was the demo; on a machine with a display, scripts/play.sh opens the game for you"
exit "$status"
