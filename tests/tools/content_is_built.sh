#!/usr/bin/env bash
# The committed content JSON is what content/tools/build_store.py makes: rebuilt into a
# temporary folder and compared file by file.
set -euo pipefail
src="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$src/content/tools/build_store.py" "$out"
status=0
for f in assets/store.json templates/store.json scenes/Store.json ui/sprites.json; do
  if ! cmp -s "$out/$f" "$src/content/$f"; then
    echo "content/$f differs from what content/tools/build_store.py makes; re-run the tool and commit both:"
    diff -u "$src/content/$f" "$out/$f" | head -20
    status=1
  fi
done
exit $status
