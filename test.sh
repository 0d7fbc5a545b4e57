#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test headless: once in the
# normal build, once with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
# Qt's own libraries keep allocations until exit; leaks are not checked.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for kind in normal asan; do
  dir=build-test-$kind
  # Line tables are enough for the sanitizers' and a debugger's stack traces,
  # and cost a fraction of full debug information to build.
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  [ "$kind" = asan ] && extra=(-DT10_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1)
  # Sources compile in batches (unity build): a third of the compiler time.
  cmake -S . -B "$dir" -G Ninja -DT10_UNITY=ON "${extra[@]}"
  cmake --build "$dir" -j "$JOBS"
  echo "== tests ($kind build)"
  ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 300
done
