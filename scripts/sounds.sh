#!/usr/bin/env bash
# Rebuilds content/audio/*.wav from content/audio/src/make_sounds.py (needs python3-numpy).
#   scripts/sounds.sh               the sounds
#   scripts/sounds.sh --plots DIR   and a waveform + spectrogram PNG of each in DIR
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's python3 has numpy; a python of one's own may not.
py=/usr/bin/python3
[ -x "$py" ] || py=python3
exec "$py" content/audio/src/make_sounds.py "$@"
