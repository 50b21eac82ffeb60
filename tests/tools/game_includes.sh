#!/usr/bin/env bash
# The game sees libraries only through the engine: a game/ file includes the standard
# library, glm, the engine's own headers and the game's, nothing else.
set -uo pipefail
cd "$1/game"
bad=$(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include' . |
  grep -vE '#\s*include\s*<[a-z_0-9]+>' |
  grep -vE '#\s*include\s*<glm/' |
  grep -vE '#\s*include\s*"(engine/|_01_Scripts/|[A-Za-z]+\.h")')
if [ -n "$bad" ]; then
  echo "game/ includes a header that is neither the standard library, glm, the engine's nor the game's:"
  echo "$bad"
  exit 1
fi
