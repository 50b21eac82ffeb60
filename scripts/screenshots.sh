#!/usr/bin/env bash
# Draws the review screenshots of the shipped store with the built farmstore, each from a
# fresh save under a virtual display, with the state dump of the same moment beside it, and
# checks in the dump that each picture shows what its name claims (the things named are
# active and inside the picture). A moment that no longer shows its claim is reported and
# the script fails, so moved moments are noticed.
# Usage: scripts/screenshots.sh [OUT_DIR]     (default build/screenshots)
#   FARMSTORE=path/to/farmstore picks another build (default build/release/app/farmstore).
#
# The window is 540 x 960 and shows the game's default 1080 x 1920 screen unless a moment
# sets --screen. The moments are those of the bot's play with seed 1; if its play changes,
# find new ones in --state-out dumps (Markers/..., MerchantShip.IsShipDocked, Field.IsFieldPoisoned).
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
failed=0

# Reads a dump and a claim: "seen:PATH" (active and inside the picture), "on:PATH" (active),
# "off:PATH" (not active), "true:PATH.Component.field" / "false:..." (a flag). Prints what is not so.
check() {
  python3 - "$@" <<'EOF'
import json, math, sys
dump, screen = sys.argv[1], sys.argv[2]
w, h = (float(v) for v in screen.split("x"))
d = json.load(open(dump))
objs = {o["path"]: o for o in d["objects"]}
cam = objs["PlayCam"]
eye = cam["position"]
off = cam["components"]["PlayCamera"]["offset"]
fov = math.radians(cam["components"]["Camera"]["fieldOfView"])
# The camera looks along -offset with +y up (no roll).
f = [-c for c in off]; n = math.sqrt(sum(c * c for c in f)); f = [c / n for c in f]
r = [f[2], 0.0, -f[0]]; n = math.sqrt(sum(c * c for c in r)) or 1.0; r = [c / n for c in r]
u = [f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]]
def seen(p):
    v = [p[i] - eye[i] for i in range(3)]
    z = sum(v[i] * f[i] for i in range(3))
    if z <= 0: return False
    t = math.tan(fov / 2)
    x = sum(v[i] * r[i] for i in range(3)) / (z * t * w / h)
    y = sum(v[i] * u[i] for i in range(3)) / (z * t)
    return abs(x) < 0.95 and abs(y) < 0.95
bad = []
for claim in sys.argv[3:]:
    kind, path = claim.split(":", 1)
    if kind in ("true", "false"):
        obj, comp, field = path.rsplit(".", 2)
        ok = obj in objs and objs[obj].get("components", {}).get(comp, {}).get(field) is (kind == "true")
    else:
        o = objs.get(path)
        on = bool(o and o.get("activeInHierarchy"))
        ok = {"on": on, "off": not on, "seen": on and seen(o["position"])}[kind]
    if not ok: bad.append(claim)
print(" ".join(bad))
EOF
}

# shot NAME "CLAIMS" farmstore-options...
shot() {
  local name=$1 claims=$2
  shift 2
  local screen=1080x1920 args=("$@")
  for ((i = 0; i < ${#args[@]}; i++)); do [ "${args[i]}" = --screen ] && screen=${args[i + 1]}; done
  xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --headless --fresh --save-dir "$saves/$name" \
    --screenshot "$out/$name.png" --state-out "$out/$name.json" "$@" >/dev/null
  # shellcheck disable=SC2086
  local missing
  missing=$(check "$out/$name.json" "$screen" $claims)
  if [ -n "$missing" ]; then
    echo "screenshots: $name: the picture does not show $missing; the moment has moved" >&2
    failed=1
  fi
  echo "$out/$name.png"
}

# The move hint over a new store: the player beside the first tile, its marker and price.
shot fresh-start    "seen:Player seen:Markers/FirstTile seen:Tiles/TomatoFieldTile on:HUD/MoveHint" --seconds 2
# The tutorial's step 6: the marker over the next tile (the apple shelf) and its price.
shot mid-tutorial   "seen:Markers/NextTile seen:Tiles/AppleShelfTile/Locked/Price seen:Player" --autoplay --seconds 27.5
# The README's picture (docs/store.png is a copy): the whole store late in the first hour on
# a wide screen, drawn without the joystick under the bot's finger.
shot store          "seen:Player seen:Shelves/TomatoShelf seen:Shelves/AppleShelf seen:Registers/Register2 seen:Dock/Delivery" \
  --autoplay --seconds 2714 --screen 1920x1080 --hide-touch
# Every tile bought: shelves, registers with their queues, customers.
shot full-store     "seen:Shelves/CornShelf seen:Shelves/CarrotShelf seen:Shelves/PumpkinShelf seen:Registers/Register1 seen:Registers/Register2" \
  --autoplay --seconds 2874
# The same store turned on its side.
shot full-store-landscape "seen:Shelves/TomatoShelf seen:Shelves/AppleShelf seen:Registers/Register2" \
  --autoplay --seconds 2874 --screen 1920x1080
# The docked ship being loaded: the player on the pad with a stack, its two tasks and countdown.
shot ship-docked    "true:Ship.MerchantShip.IsShipDocked seen:Ship seen:Dock/Delivery seen:Player" --autoplay --seconds 2712
# The camera on the arriving ship: its countdown and deck task.
shot ship-arriving  "seen:Ship on:Ship/Holder/Timer false:Ship.MerchantShip.IsShipDocked" --autoplay --seconds 2820
# The sprayer at work on a poisoned field: its bar and particles.
shot field-poisoned "true:Fields/CarrotField.Field.IsFieldPoisoned seen:Fields/CarrotField seen:PlayerCart/Sprayer" \
  --autoplay --seconds 1966

# Feedback, guidance and the HUD.
shot hud-landscape  "seen:Player on:HUD/MoveHint" --seconds 2 --screen 1920x1080 # the HUD laid out for landscape
shot hud-720        "seen:Player on:HUD/MoveHint" --seconds 2 --screen 720x1280  # and for a smaller portrait screen
shot tile-bought    "seen:Player seen:Tiles/TomatoFieldTile" --autoplay --seconds 5.4 # the first tile: confetti, a bounce, "-N" over it
shot zone-paying    "seen:Player" --autoplay --seconds 110 # paying into an upgrade zone: "-N" over it
shot stack-full     "seen:Player on:Player/MaxBoard" --autoplay --seconds 87 # a full stack in front, its MAX board just over it
shot carrying       "seen:Player" --autoplay --seconds 140 # the floating joystick, the stack and its "n/max"
shot queue          "seen:Registers/Register1" --autoplay --seconds 290 # customers queueing apart at the register
shot settings-open  "seen:Player" --seconds 2 --show-settings # the settings panel: switches, volumes, Reload, New game
shot settings-landscape "seen:Player" --seconds 2 --screen 1920x1080 --show-settings # and on a wide screen
shot edge-arrow     "on:Markers/Collect seen:Markers/NextTile" --autoplay --seconds 27.5 # the arrow at the edge toward the pile off screen
shot next-goal      "seen:Player off:Markers/Collect off:Markers/NextTile" --autoplay --seconds 130 # after the tutorial: the pointer over the pile to collect
# A notice on screen: a damaged save found at the start is moved aside, and the player told so.
mkdir -p "$saves/notice"
echo "not a save of this game" >"$saves/notice/save.db"
xvfb-run -a -s "-screen 0 1280x1024x24" "$exe" --headless --save-dir "$saves/notice" --seconds 2 \
  --screenshot "$out/notice.png" --state-out "$out/notice.json" >/dev/null 2>&1
if ! grep -q "could not be used" "$out/notice.json"; then
  echo "screenshots: notice: the dump lists no notice of the damaged save" >&2
  failed=1
fi
echo "$out/notice.png"
exit $failed
