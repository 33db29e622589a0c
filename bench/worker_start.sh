#!/usr/bin/env bash
# What running a job in an encoding worker process adds to its start, in one run:
#   (a) starting orvia-encode-worker and letting it end at once (process start and library loading)
#   (b) a tiny job (stream copy of 0.2 s of a 320x240 file) with orvia-transcode, which hands its
#       task to a worker, against the same job with an older orvia-transcode that ran tasks in its
#       own process (ORVIA_TRANSCODE_BEFORE=path, optional) and against the ffmpeg command.
# Medians of several runs, in milliseconds. Goal: the difference in (b) under 50 ms.
# Usage: bench/worker_start.sh [runs]   (ORVIA_TRANSCODE=path/to/orvia-transcode to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-21}

TOOL=${ORVIA_TRANSCODE:-}
if [[ -z "$TOOL" ]]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_SANITIZE=OFF -DORVIA_TESTS=OFF >/dev/null
  cmake --build build/bench --target orvia-transcode >/dev/null
  TOOL=$PWD/build/bench/bin/orvia-transcode
fi
WORKER=$(dirname "$TOOL")/LibAV/orvia-encode-worker

WORK=$(mktemp -d /tmp/orvia-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 -f lavfi -i sine=duration=2 \
  -c:v libx264 -g 25 -pix_fmt yuv420p -c:a aac "$WORK/tiny.mp4"

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# Median wall milliseconds of a command run RUNS times; the output file $WORK/out.mp4 goes first.
timed() {
  for ((i = 0; i < RUNS; i++)); do
    rm -f "$WORK/out.mp4"
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
  done | median | awk '{printf "%.1f", $1 / 1000}'
}

echo "median of $RUNS runs each, milliseconds"
echo "(a) worker start and end:            $(timed sh -c "exec '$WORKER' 3</dev/null")"
ours=$(timed "$TOOL" "$WORK/tiny.mp4" " -ss 0.5" "$WORK/out.mp4" " -c copy -t 0.2")
echo "(b) tiny job, orvia-transcode:        $ours"
if [[ -n "${ORVIA_TRANSCODE_BEFORE:-}" ]]; then
  before=$(timed "$ORVIA_TRANSCODE_BEFORE" "$WORK/tiny.mp4" " -ss 0.5" "$WORK/out.mp4" " -c copy -t 0.2")
  echo "    the same, tasks in its own process: $before (added: $(awk -v a="$ours" -v b="$before" 'BEGIN {printf "%.1f", a - b}'))"
fi
echo "    the same, ffmpeg command:          $(timed ffmpeg -nostdin -v error -y -ss 0.5 -i "$WORK/tiny.mp4" -c copy -t 0.2 "$WORK/out.mp4")"
