#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each on its corpus.
# Usage: scripts/fuzz.sh [--preset P] [MINUTES per target, default 1 | --seconds S]
#   --preset P   the build to take the targets from: fuzz (default, the targets alone) or asan
#                (the test build, which has them too; scripts/test.sh runs them briefly so)
# Seeds: fuzz/corpus/<target> plus the shipped content files; new inputs go to
# build/<preset>/corpus/<target>. An input that crashes a target is copied to
# fuzz/crashes/<target>/, which the normal test suite replays from then on: commit it with
# its fix. Prints execs and findings per target. JOBS=N limits the build (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
preset=fuzz
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=${2:?--seconds needs a number}; shift 2 ;;
    --preset) preset=${2:?--preset needs a name}; shift 2 ;;
    *[!0-9]* | "") echo "usage: scripts/fuzz.sh [--preset fuzz|asan] [MINUTES | --seconds S]" >&2; exit 2 ;;
    *) seconds=$(( $1 * 60 )); shift ;;
  esac
done
case "$seconds" in *[!0-9]* | "" | 0) echo "fuzz: the time must be a whole number above 0" >&2; exit 2 ;; esac
case "$preset" in fuzz | asan) ;; *) echo "fuzz: no fuzz targets in preset '$preset' (fuzz or asan)" >&2; exit 2 ;; esac
build=build/$preset
scripts/setup.sh
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (Debian packages clang libclang-rt-14-dev)" >&2
  exit 1
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "${JOBS:-$(nproc)}" --target fuzz_content fuzz_script fuzz_options fuzz_wav fuzz_save fuzz_model \
  >"$build/fuzz-build.log" 2>&1 || { tail -n 30 "$build/fuzz-build.log" >&2; echo "fuzz: the build failed" >&2; exit 1; }

work=$build/corpus
mkdir -p "$work"/{content,script,options,wav,save,model}
# The shipped files as seeds, each behind the byte that picks its slot.
for f in content/scenes/*.json; do [ "$(basename "$f")" = index.json ] || { printf '\x00'; cat "$f"; } > "$work/content/shipped-scene-$(basename "$f")"; done
for f in content/assets/*.json; do { printf '\x01'; cat "$f"; } > "$work/content/shipped-assets-$(basename "$f")"; done
for f in content/templates/*.json; do { printf '\x02'; cat "$f"; } > "$work/content/shipped-templates-$(basename "$f")"; done

cp content/audio/*.wav "$work/wav/"
cp content/models/*.glb "$work/model/"

status=0
for t in content script options wav save model; do
  log=$build/fuzz/$t.log
  # Findings of this run only: earlier ones are in fuzz/crashes already.
  rm -rf "$build/fuzz/artifacts/$t"
  mkdir -p "fuzz/crashes/$t" "$build/fuzz/artifacts/$t"
  set +e
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -print_final_stats=1 -max_len=400000 -timeout=20 -rss_limit_mb=4096 \
    -artifact_prefix="$build/fuzz/artifacts/$t/" "$work/$t" $([ -d "fuzz/corpus/$t" ] && echo "fuzz/corpus/$t") >"$log" 2>&1
  rc=$?
  set -e
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  [ -n "$execs" ] || execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
  found=$(find "$build/fuzz/artifacts/$t" -type f | wc -l)
  [ "$rc" -eq 0 ] || status=1  # a target that could not run is a failure too
  if [ "$found" -gt 0 ]; then
    cp "$build/fuzz/artifacts/$t"/* "fuzz/crashes/$t/"
    status=1
  fi
  echo "fuzz: $t: ${execs:-?} execs in ${seconds} s, exit $rc, $found finding(s)$( [ "$found" -gt 0 ] && echo " (copied to fuzz/crashes/$t; see $log)")"
done
exit $status
