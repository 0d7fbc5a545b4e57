#!/usr/bin/env bash
# Sets up what is missing, builds Tovra10 and starts it (arguments are passed on, e.g. /serw).
set -euo pipefail
cd "$(dirname "$0")"
# The program needs a desktop session; without one Qt would stop it only after the build.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no desktop session (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a terminal of a desktop session (X11 or Wayland), or over ssh -X." >&2
  exit 1
fi
scripts/deps.sh
# Sources compile in batches (unity build, as in ./test.sh): a third of the compiler time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT10_TESTS=OFF -DT10_UNITY=ON
cmake --build build
exec build/bin/Tovra10 "$@"
