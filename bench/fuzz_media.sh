#!/usr/bin/env bash
# The damaged-media test (tests/engine_fuzz) with many seeds: every container's file damaged SEEDS
# ways, through the reader, the player, a copy, an exact copy and a re-encoding job, in the sanitizer build. Prints
# how the cases ended (pictures, refusals, failed tasks) and whether any test failed.
# Usage: bench/fuzz_media.sh [seeds]   (default 50; the build in build/asan must be current)
set -euo pipefail
cd "$(dirname "$0")/.."
SEEDS=${1:-50}
TEST=build/asan/bin/engine_fuzz_tests
[[ -x $TEST ]] || { echo "build the sanitizer tree first (./test.sh builds it)" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ORVIA_FUZZ_SEEDS=$SEEDS
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
LOG=$(mktemp /tmp/orvia-fuzz-XXXXXX.log)
start=$EPOCHREALTIME
status=0
"$TEST" >"$LOG" 2>&1 || status=$?
end=$EPOCHREALTIME
echo "seeds per container: $SEEDS, $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.0f", e - s}') s, log $LOG"
# "fuzz avi seed 3 reader: 2 pictures" -> counts per way in and outcome
grep '^fuzz ' "$LOG" | sed -E 's/^fuzz [a-z0-9]+ seed [0-9]+ //; s/ [1-9][0-9]* (pictures)/ some \1/' | sort | uniq -c
grep -E '^\[  (PASSED|FAILED) ' "$LOG" || true
exit "$status"
