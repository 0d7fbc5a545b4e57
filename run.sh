#!/usr/bin/env bash
# Sets up what is missing, builds Tovra10 and starts it (arguments are passed on, e.g. /serw).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Sources compile in batches (unity build, as in ./test.sh): a third of the compiler time.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DT10_TESTS=OFF -DT10_UNITY=ON
cmake --build build
exec build/bin/Tovra10 "$@"
