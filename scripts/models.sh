#!/usr/bin/env bash
# Rebuilds content/models/*.glb from the Blender scripts content/models/src/build_*.py, then
# runs each content/models/src/check_*.py on the result. Needs blender (3.4) and python3-numpy;
# nothing else in the game needs Blender.
#   scripts/models.sh            all models
#   scripts/models.sh characters only build_characters.py (and its check)
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v blender >/dev/null; then
  echo "models: blender not found (apt-get install blender python3-numpy)" >&2
  exit 1
fi

shopt -s nullglob
scripts=(content/models/src/build_*.py)
if [ $# -gt 0 ]; then
  scripts=()
  for n in "$@"; do scripts+=("content/models/src/build_$n.py"); done
fi
[ ${#scripts[@]} -gt 0 ] || { echo "models: no build scripts" >&2; exit 1; }

for s in "${scripts[@]}"; do
  [ -f "$s" ] || { echo "models: no such script $s" >&2; exit 1; }
  echo "models: $s"
  log=$(mktemp)
  # Blender reports a failing script on stderr but still exits 0: look for the traceback.
  if ! blender -b --factory-startup -P "$s" >"$log" 2>&1 || grep -q -E '^(Traceback|Error: Python)' "$log"; then
    cat "$log" >&2
    rm -f "$log"
    echo "models: $s failed" >&2
    exit 1
  fi
  grep -E '^built ' "$log" || true
  rm -f "$log"
  check="${s/build_/check_}"
  if [ -f "$check" ]; then
    python3 "$check"
  fi
done
