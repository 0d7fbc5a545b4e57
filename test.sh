#!/usr/bin/env bash
# Sets up what is missing, then builds and runs every test headless: once in the
# normal build, once with AddressSanitizer and UndefinedBehaviorSanitizer. Both
# halves run even when the first fails; the script fails at the end, naming what failed.
set -uo pipefail
cd "$(dirname "$0")"
scripts/deps.sh || { echo "== FAILED: setting up the dependencies (scripts/deps.sh)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
JOBS=$(nproc)
# Qt's own libraries keep allocations until exit; leaks are not checked.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for kind in normal asan; do
  dir=build-test-$kind
  # Line tables are enough for the sanitizers' and a debugger's stack traces,
  # and cost a fraction of full debug information to build.
  extra=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  [ "$kind" = asan ] && extra=(-DT10_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1)
  # Sources compile in batches (unity build): a third of the compiler time.
  if ! cmake -S . -B "$dir" -G Ninja -DT10_UNITY=ON "${extra[@]}"; then
    failed+=("configuring the $kind build ($dir)")
    continue
  fi
  if ! cmake --build "$dir" -j "$JOBS"; then
    failed+=("building the $kind build ($dir)")
    continue
  fi
  echo "== tests ($kind build)"
  if ! ctest --test-dir "$dir" -j "$JOBS" --output-on-failure --timeout 900; then
    names=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
    failed+=("tests of the $kind build: ${names:-see the output above}")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo >&2
  echo "== FAILED:" >&2
  for f in "${failed[@]}"; do echo "   $f" >&2; done
  exit 1
fi
echo "== all tests passed (normal and asan builds)"
