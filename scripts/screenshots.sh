#!/usr/bin/env bash
# Draws the review screenshots of the shipped store with the built farmstore, each from a
# fresh save under a virtual display, with the state dump of the same moment beside it.
# Usage: scripts/screenshots.sh [OUT_DIR]     (default build/screenshots)
#   FARMSTORE=path/to/farmstore picks another build (default build/release/app/farmstore).
#
# The window is 540 x 960 and shows the game's default 1080 x 1920 screen (other --screen
# sizes letterboxed in it; the HUD is laid out for any). The moments are those of the bot's play with seed 1; if its play changes,
# find new ones in --state-out dumps (MerchantShip.IsShipDocked, Field.IsFieldPoisoned).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
exe="${FARMSTORE:-build/release/app/farmstore}"
if [ ! -x "$exe" ]; then
  echo "screenshots: $exe is not built (cmake --preset release && cmake --build --preset release --target farmstore)" >&2
  exit 1
fi
if ! command -v xvfb-run >/dev/null; then
  echo "screenshots: xvfb-run is not installed (Debian package xvfb)" >&2
  exit 1
fi
mkdir -p "$out"
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT

# shot NAME EXPECTED-IN-DUMP farmstore-options...
shot() {
  local name=$1 expect=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --headless --fresh --save-dir "$saves/$name" \
    --screenshot "$out/$name.png" --state-out "$out/$name.json" "$@" >/dev/null
  if [ -n "$expect" ] && ! grep -q "$expect" "$out/$name.json"; then
    echo "screenshots: $name: the dump has no $expect; the moment has moved" >&2
  fi
  echo "$out/$name.png"
}

shot fresh-start    '"PlayerMovedOnce": false' --seconds 2          # the move hint, the joystick at rest
shot mid-tutorial   ''                         --autoplay --seconds 28   # a marker over the next tile and its price
shot full-store     ''                         --autoplay --seconds 2830 # every tile bought: shelves, register, customers
shot ship-docked    '"IsShipDocked": true'     --autoplay --seconds 2914
shot ship-arriving  ''                         --autoplay --seconds 2694.6 # the camera on the ship: countdown, deck task
shot field-poisoned '"IsFieldPoisoned": true'  --autoplay --seconds 1369 # sprayer at work, poison bar, particles

# Feedback, guidance and the HUD (moments of the bot's play with seed 1).
shot hud-landscape  ''                         --seconds 2 --screen 1920x1080    # the HUD laid out for landscape
shot hud-720        ''                         --seconds 2 --screen 720x1280     # and for a smaller portrait screen
shot tile-bought    ''                         --autoplay --seconds 5.4  # the first tile: confetti, a bounce, "-N" over it
shot zone-paying    ''                         --autoplay --seconds 110  # paying into an upgrade zone: "-N" over it
shot stack-full     ''                         --autoplay --seconds 90   # a full stack in front, its MAX board just over it
shot carrying       ''                         --autoplay --seconds 150  # the floating joystick, the stack and its "n/max"
shot queue          ''                         --autoplay --seconds 290  # customers queueing apart at the register
