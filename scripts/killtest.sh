#!/usr/bin/env bash
# Kills the game at random moments and resumes it each time: progress (tiles bought, tutorial
# steps done) must never be behind the last progress line a run printed, since each line is
# printed after its frame's save commit. The killed copy must never leave its save locked.
# Usage: scripts/killtest.sh [KILLS] [FARMSTORE]   (default 300 kills, build/release/app/farmstore)
# Env: KILL_MIN_MS / KILL_MAX_MS bound the run time before each kill (default 100..900 ms).
set -uo pipefail
cd "$(dirname "$0")/.."
kills=${1:-300}
exe=${2:-build/release/app/farmstore}
min_ms=${KILL_MIN_MS:-100}
max_ms=${KILL_MAX_MS:-900}
[ -x "$exe" ] || { echo "killtest: no program at $exe (build it first)" >&2; exit 2; }
work=$(mktemp -d "${TMPDIR:-/tmp}/farm-killtest-XXXXXX")
trap 'rm -rf "$work"' EXIT
save="$work/save"

# "t=30s money=12 tiles=1/13 customers=0 tutorial=3/8" -> "1 3"
progress_of() { sed -n 's/.*tiles=\([0-9]*\)\/[0-9]* .*tutorial=\([0-9]*\)\/.*/\1 \2/p' | tail -n 1; }

# The state a run resumes from, read without playing a frame: the summary's
# "tiles     1 of 13 unlocked" and "tutorial  3 of 8 steps done".
resumed() {
    local out
    out=$("$exe" --headless --seconds 0 --save-dir "$save" 2>"$work/check.err") || {
        echo "killtest: resuming failed: $(cat "$work/check.err")" >&2
        return 1
    }
    local t u
    t=$(printf '%s\n' "$out" | sed -n 's/^ *tiles *\([0-9]*\) of .*/\1/p')
    u=$(printf '%s\n' "$out" | sed -n 's/^ *tutorial *\([0-9]*\) of .*/\1/p')
    [ -n "$t" ] && [ -n "$u" ] || {
        echo "killtest: the resumed summary has no tiles or tutorial line:" >&2
        printf '%s\n' "$out" >&2
        return 1
    }
    echo "$t $u"
}

"$exe" --headless --autoplay --fresh --seconds 1 --save-dir "$save" >/dev/null 2>&1 || {
    echo "killtest: the first run failed" >&2
    exit 1
}
behind=0
checked=0
last="0 0"
for ((i = 1; i <= kills; i++)); do
    "$exe" --headless --autoplay --seed "$i" --seconds 600000 --save-dir "$save" >"$work/run.out" 2>"$work/run.err" &
    pid=$!
    sleep "$(awk -v a="$min_ms" -v b="$max_ms" -v s="$i" 'BEGIN { srand(s); printf "%.3f", (a + rand() * (b - a)) / 1000 }')"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    # A run that ended by itself before the kill was refused or failed: the test would prove nothing.
    if ((status != 137)); then
        echo "killtest: kill $i: the run ended by itself (exit $status): $(head -c 300 "$work/run.err")" >&2
        exit 1
    fi
    printed=$(progress_of <"$work/run.out")
    [ -n "$printed" ] && last=$printed
    now=$(resumed) || exit 1
    read -r lt lu <<<"$last"
    read -r nt nu <<<"${now:-0 0}"
    checked=$((checked + 1))
    if ((nt < lt || nu < lu)); then
        behind=$((behind + 1))
        echo "killtest: kill $i: resumed at tiles=$nt tutorial=$nu, behind the printed tiles=$lt tutorial=$lu" >&2
    fi
    last="$nt $nu"
    if ((i % 25 == 0 || i == kills)); then echo "killtest: $i/$kills kills, progress tiles=$nt tutorial=$nu"; fi
done
if [ "$last" = "0 0" ]; then
    echo "killtest: FAILED: no run got as far as a tile or a tutorial step, so nothing was tested (raise KILL_MAX_MS)" >&2
    exit 1
fi
if ((behind > 0)); then
    echo "killtest: FAILED: $behind of $checked resumes were behind their last progress line" >&2
    exit 1
fi
echo "killtest: ok: $checked kills, never behind"
