#!/usr/bin/env bash
# Adding 20 generated 1080p H.264 files (with sound) to the join window, as its Open button does,
# against the ffmpeg command doing the same per-file work: open the file, decode its first
# picture and scale it to the 68-pixel thumbnail (`ffmpeg -i FILE -frames:v 1 -vf scale=68:-2
# -f null -`, once per file, one after another). Prints the median wall times, the time per
# file and the ratio (ours / ffmpeg). Goal: the whole add well under 2 s.
# Then the memory one row holds: the peak resident memory of a list of 100 and of 400 rows.
# Not part of the test run.
# Usage: bench/join_add.sh [runs]   (ORVIA_JOIN_ADD=path/to/orvia-join-add to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-5}
COUNT=20

TOOL=$(bench_tool orvia-join-add "${ORVIA_JOIN_ADD:-}")
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

WORK=$(mktemp -d /tmp/orvia-bench-join-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
echo "making $COUNT 1080p 30 fps H.264 + AAC files of 10 s in $WORK ..."
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=10 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$WORK/v00.mp4"
FILES=("$WORK/v00.mp4")
for ((i = 1; i < COUNT; i++)); do
  # Copies under other names: each is opened and read on its own, as distinct files are.
  name=$(printf '%s/v%02d.mp4' "$WORK" "$i")
  cp "$WORK/v00.mp4" "$name"
  FILES+=("$name")
done

ours=()
theirs=()
for ((r = 0; r < RUNS; r++)); do
  # Alternate the two so a slow spell of the shared machine hits both alike.
  out=$("$TOOL" "${FILES[@]}")
  ours+=("$(awk -F'add_ms=' '{print $2 / 1000}' <<<"$out")")
  start=$(date +%s.%N)
  for f in "${FILES[@]}"; do
    ffmpeg -nostdin -v error -i "$f" -frames:v 1 -vf scale=68:-2 -f null - >/dev/null
  done
  end=$(date +%s.%N)
  theirs+=("$(awk -v s="$start" -v e="$end" 'BEGIN {print e - s}')")
done
ow=$(printf '%s\n' "${ours[@]}" | median)
fw=$(printf '%s\n' "${theirs[@]}" | median)
awk -v ow="$ow" -v fw="$fw" -v n="$COUNT" 'BEGIN {
  r = fw > 0 ? ow / fw : 0
  printf "adding %d files: ours %.3fs (%.0f ms a file) %s | ffmpeg %.3fs (%.0f ms a file) | time ratio %.3f\n",
    n, ow, ow * 1000 / n, (ow < 2 ? "ok" : "MISS"), fw, fw * 1000 / n, r }'

# Memory a row holds: a long list of one small file, its peak resident memory at two lengths.
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=2 \
  -f lavfi -i sine=frequency=440:sample_rate=44100:duration=2 \
  -c:v libx264 -pix_fmt yuv420p -c:a aac "$WORK/small.mp4"
rss_of_rows() {
  local rows=()
  for ((i = 0; i < $1; i++)); do rows+=("$WORK/small.mp4"); done
  /usr/bin/time -f '%M' -o "$WORK/rss" "$TOOL" "${rows[@]}" >/dev/null 2>&1
  cat "$WORK/rss"
}
short=$(rss_of_rows 100)
long=$(rss_of_rows 400)
awk -v s="$short" -v l="$long" 'BEGIN {
  printf "rows of a 320x240 file: peak memory %.1f MB with 100, %.1f MB with 400: %.0f KB a row\n",
    s / 1024, l / 1024, (l - s) / 300 }'
