#!/usr/bin/env bash
# Soak: the bot plays HOURS game hours headless, in runs of SOAK_CHUNK_HOURS game hours on one
# save, relaunched between runs as a player would. Checked and printed:
#   - at every game hour, the store's accounts from the state dump's stats: money paid in equals
#     money collected, on piles, in the air, dropped and due; items alive equal items grown less
#     those sold, thrown away, delivered, paid into tiles and cleared;
#   - at every relaunch, that what the save keeps comes back as the last run left it: the saved
#     values (money, levels, capacities, flags), every bought tile, each shelf's stock and the
#     price still owed on tiles and zones (what is never saved, money on piles and items in
#     hands, is printed as left behind);
#   - resident memory over each run, and its growth after the run's first hour (MB per hour).
# Usage: scripts/soak.sh [--accounts] HOURS [FARMSTORE]   (FARMSTORE: default build/release/app/farmstore)
#   --accounts   the short form the test suite runs: one run, the accounts at every game hour
#                only (no relaunch, no memory samples)
# Env: SOAK_CHUNK_HOURS (default 6), SOAK_SEED (default 1; run n plays seed SOAK_SEED + n - 1).
# Exit 0 when every check held.
set -uo pipefail
accounts=0
if [ "${1:-}" = --accounts ]; then
  accounts=1
  shift
fi
cd "$(dirname "$0")/.."
hours=${1:-}
exe=${2:-build/release/app/farmstore}
chunk=${SOAK_CHUNK_HOURS:-6}
((accounts)) && chunk=$hours
seed=${SOAK_SEED:-1}
if ! [[ "$hours" =~ ^[0-9]+([.][0-9]+)?$ ]] || ! [[ "$chunk" =~ ^[0-9]+([.][0-9]+)?$ ]]; then
  echo "usage: scripts/soak.sh [--accounts] HOURS [FARMSTORE]   (HOURS and SOAK_CHUNK_HOURS: game hours, e.g. 24 or 0.5)" >&2
  exit 2
fi
[ -x "$exe" ] || { echo "soak: no program at $exe (build it first)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/farm-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
save="$work/save"
total=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
per=$(awk -v h="$chunk" 'BEGIN { printf "%d", h * 3600 }')
((total > 0 && per > 0)) || { echo "soak: HOURS and SOAK_CHUNK_HOURS must be above 0" >&2; exit 2; }

failed=0
done_s=0
run=0
while ((done_s < total)); do
  run=$((run + 1))
  len=$((total - done_s < per ? total - done_s : per))
  # A dump at each game hour of this run (the last one is the run's end, written by --state-out).
  python3 - "$work" "$run" "$len" >"$work/run$run.script.json" <<'EOF'
import json, sys
work, run, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
acts = [{"at": float(t), "do": "dumpState", "file": f"{work}/run{run}-t{t}.json"} for t in range(3600, length, 3600)]
print(json.dumps({"actions": acts}))
EOF
  fresh=()
  ((run == 1)) && fresh=(--fresh)
  # /usr/bin/time keeps the run's peak memory; the samples below show how it grows.
  timer=()
  ((accounts)) || timer=(/usr/bin/time -f "%M" -o "$work/run$run.peak")
  "${timer[@]}" "$exe" --headless --autoplay "${fresh[@]}" --seed $((seed + run - 1)) \
    --seconds "$len" --save-dir "$save" --script "$work/run$run.script.json" --state-out "$work/run$run-t$len.json" \
    >"$work/run$run.out" 2>"$work/run$run.err" &
  pid=$!
  # Resident memory once a second, with the game hours dumped so far.
  : >"$work/run$run.rss"
  while ((!accounts)) && kill -0 "$pid" 2>/dev/null; do
    game=$(pgrep -P "$pid" | head -n 1)
    rss=$([ -n "$game" ] && awk '/^VmRSS:/ { print $2 }' "/proc/$game/status" 2>/dev/null)
    [ -n "$rss" ] && echo "$(ls "$work" | grep -c "^run$run-t.*\.json$") $rss" >>"$work/run$run.rss"
    sleep 1
  done
  wait "$pid"
  rc=$?
  if ((rc != 0)); then
    echo "soak: run $run exited with $rc: $(tail -n 3 "$work/run$run.err")" >&2
    exit 1
  fi
  # What the next run starts from, read without playing a frame.
  ((accounts)) || "$exe" --headless --seconds 0 --save-dir "$save" --state-out "$work/run$run-resumed.json" >/dev/null 2>"$work/resume.err" || {
    echo "soak: resuming after run $run failed: $(cat "$work/resume.err")" >&2
    exit 1
  }
  python3 - "$work" "$run" "$len" "$done_s" content/assets/store.json "$accounts" <<'EOF' || failed=1
import glob, json, re, sys
work, run, length, before = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ok = True
with open(sys.argv[5]) as f:
    assets = json.loads("".join(l for l in f if not l.lstrip().startswith("//")))["assets"]
saved = {a["name"] for a in assets if a.get("savable") and a["type"] in ("IntValue", "BoolValue")}

def load(p):
    with open(p) as f:
        return json.load(f)

# Items a run starts with (the shelves' saved stock) were grown by an earlier run.
start = 0
if run > 1:
    start = sum(o["components"]["PlacingZone"].get("OccupiedSlots", 0)
                for o in load(f"{work}/run{run - 1}-resumed.json")["objects"]
                if "PlacingZone" in o["components"] and o["activeInHierarchy"])
dumps = sorted(glob.glob(f"{work}/run{run}-t*.json"), key=lambda p: int(re.search(r"-t(\d+)\.json$", p).group(1)))
for p in dumps:
    t = int(re.search(r"-t(\d+)\.json$", p).group(1))
    s = load(p)["stats"]
    paid = s["moneyPaidByCustomers"] + s["shipRewardsPaid"]
    kept = s["moneyCollectedByPlayer"] + s["moneyOnPiles"] + s["moneyInFlight"] + s["notesDropped"] + s["moneyDue"]
    grown = start + s["itemsProduced"] - s["itemsSold"] - s["itemsTrashed"] - s["itemsDelivered"] - s["itemsPaidToTiles"] - s["itemsCleared"]
    good = paid == kept and grown == s["itemsInStore"]
    ok &= good
    print(f"soak: hour {(before + t) / 3600:g} (run {run}): money paid {paid} = collected {s['moneyCollectedByPlayer']} "
          f"+ piles {s['moneyOnPiles']} + air {s['moneyInFlight']} + dropped {s['notesDropped']} + due {s['moneyDue']}"
          f"{'' if paid == kept else ' (OFF BY ' + str(paid - kept) + ')'}; items {s['itemsInStore']} alive = "
          f"{grown} kept or grown and not gone{'' if grown == s['itemsInStore'] else ' (OFF)'}; "
          f"customers served {s['customersExited']}")

if sys.argv[6] == "1":
    if load(dumps[-1])["stats"]["moneyPaidByCustomers"] <= 0:
        print("soak: no customer paid anything, so the accounts were never put to the test")
        ok = False
    sys.exit(0 if ok else 1)
end, back = load(dumps[-1]), load(f"{work}/run{run}-resumed.json")

def objects(d):
    return {o["path"]: o for o in d["objects"]}

eo, bo = objects(end), objects(back)
lost = []
for name, v in end["values"].items():
    if name not in saved:
        continue
    if back["values"].get(name) != v:
        lost.append(f"value {name}: left {v}, came back {back['values'].get(name)}")
for path, o in eo.items():
    c = o["components"]
    b = bo.get(path)
    if b is None:
        continue
    for kind in ("GroundUnlockerMoney", "GroundUnlockerItem"):
        if kind in c:
            left_bought = eo.get(c[kind]["unlocked"], {}).get("active")
            back_bought = bo.get(c[kind]["unlocked"], {}).get("active")
            if left_bought and not back_bought:
                lost.append(f"{path}: bought, came back locked")
            elif not left_bought and not back_bought and b["components"][kind]["currentPrice"] > c[kind]["currentPrice"] > 0:
                lost.append(f"{path}: owed {c[kind]['currentPrice']}, came back owing {b['components'][kind]['currentPrice']}")
    if "PlacingZone" in c and o["activeInHierarchy"]:
        if b["components"]["PlacingZone"].get("OccupiedSlots") != c["PlacingZone"].get("OccupiedSlots"):
            lost.append(f"{path}: {c['PlacingZone'].get('OccupiedSlots')} on the shelf, came back with "
                        f"{b['components']['PlacingZone'].get('OccupiedSlots')}")
s = end["stats"]
print(f"soak: relaunch after run {run}: {'nothing lost' if not lost else str(len(lost)) + ' LOST'}; left behind as "
      f"never saved: money {s['moneyOnPiles'] + s['moneyInFlight'] + s['moneyDue']} on piles or on its way")
for l in lost:
    print("soak:   " + l)
ok &= not lost

# Memory: growth after the run's first hour, per hour.
rows = [tuple(map(int, l.split())) for l in open(f"{work}/run{run}.rss") if l.strip()]
peak = 0
try:
    peak = int(open(f"{work}/run{run}.peak").read().split()[-1])
except (OSError, ValueError, IndexError):
    pass
if not rows:
    print(f"soak: memory of run {run}: peak {peak / 1024:.0f} MB (too short to sample its growth)")
else:
    first = [kb for hours, kb in rows if hours >= 1] or [rows[-1][1]]
    peak = max([peak] + [kb for _, kb in rows])
    span = max(length / 3600 - 1, 0)
    growth = (rows[-1][1] - first[0]) / 1024 / span if span > 0 else 0.0
    print(f"soak: memory of run {run}: {first[0] / 1024:.0f} MB after its first hour, {rows[-1][1] / 1024:.0f} MB at "
          f"its end, peak {peak / 1024:.0f} MB; growth after the first hour {growth:.2f} MB per game hour")
sys.exit(0 if ok else 1)
EOF
  done_s=$((done_s + len))
done
if ((failed)); then
  echo "soak: FAILED: the accounts or the save did not hold (see above)" >&2
  exit 1
fi
if ((accounts)); then
  echo "soak: $hours game hours: the accounts balanced every hour"
else
  echo "soak: $hours game hours in $run run(s): the accounts balanced every hour and every relaunch kept the save"
fi
