#!/usr/bin/env bash
# The exact fast cut (-exact_start 1) of 30 s of a 1080p H.264 file with key frames every 4 s,
# tagged 1.5 s after a key frame, in one run against:
#   (a) the ffmpeg command's exact cut of the same clip by full re-encode (libx264 at the
#       source's bit rate, sound copied): goal time ratio <= 0.15;
#   (b) the floor: our plain fast cut plus the ffmpeg command encoding just the head's pictures
#       (from the tag to the next key frame): goal time ratio <= 1.2.
# The source has B-frames, so a few pictures before the end are decoded after one shown past it:
# those are re-encoded too (the tail), which the floor leaves out.
# Prints the head's and tail's lengths, the median wall times of several runs and both ratios
# (ours / theirs).
# Usage: bench/exact_cut.sh [runs]   (ORVIA_TRANSCODE=path/to/orvia-transcode to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-3}

TOOL=$(bench_tool orvia-transcode "${ORVIA_TRANSCODE:-}")

WORK=$(mktemp -d /tmp/orvia-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
echo "making the fixture in $WORK ..."
SRC="$WORK/src1080.mp4"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=44 -f lavfi -i sine=duration=44 \
  -c:v libx264 -preset veryfast -g 100 -keyint_min 100 -sc_threshold 0 -pix_fmt yuv420p -c:a aac "$SRC"

TAG=9.5    # 1.5 s after the key frame at 8 s
LENGTH=30
END=$(awk -v t="$TAG" -v l="$LENGTH" 'BEGIN {print t + l}')
KEYS=$(ffprobe -v error -select_streams v:0 -skip_frame nokey -show_entries frame=pts_time -of csv=p=0 "$SRC")
# The first key frame after the tag: where the copied packets begin.
NEXT_KEY=$(awk -v tag="$TAG" '$1 > tag {print $1; exit}' <<<"$KEYS")
HEAD=$(awk -v k="$NEXT_KEY" -v t="$TAG" 'BEGIN {printf "%.3f", k - t}')
# The tail: the pictures shown before the end but decoded after the first one shown past it.
PACKETS=$(ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$SRC")
TAIL_FROM=$(awk -v end="$END" '$1 >= end {past = 1} past && $1 < end && (!n++ || $1 < first) {first = $1}
  END {print n ? first : end}' <<<"$PACKETS")
TAIL=$(awk -v f="$TAIL_FROM" -v e="$END" 'BEGIN {printf "%.3f", e - f}')
BITRATE=$(ffprobe -v error -select_streams v:0 -show_entries stream=bit_rate -of csv=p=0 "$SRC")
echo "head: $HEAD s re-encoded (tag $TAG s, next key frame $NEXT_KEY s)"
echo "tail: $TAIL s re-encoded (from $TAIL_FROM s to the end at $END s); source video $((BITRATE / 1000)) kbit/s"

ours=() full=() floor=()
for ((i = 0; i < RUNS; i++)); do
  # Alternate the commands so a slow spell of the shared machine hits them alike.
  ours+=("$(measure "$WORK/ours.mp4" "$TOOL" "$SRC" " -ss $TAG" "$WORK/ours.mp4" " -c copy -t $LENGTH -exact_start 1")")
  full+=("$(measure "$WORK/full.mp4" ffmpeg -nostdin -v error -y -ss "$TAG" -i "$SRC" -t "$LENGTH" \
    -c:v libx264 -b:v "$BITRATE" -pix_fmt yuv420p -c:a copy "$WORK/full.mp4")")
  copy=$(measure "$WORK/copy.mp4" "$TOOL" "$SRC" " -ss $TAG" "$WORK/copy.mp4" " -c copy -t $LENGTH" | awk '{print $1}')
  head=$(measure "$WORK/head.mp4" ffmpeg -nostdin -v error -y -ss "$TAG" -i "$SRC" -t "$HEAD" -an \
    -c:v libx264 -pix_fmt yuv420p "$WORK/head.mp4" | awk '{print $1}')
  floor+=("$(awk -v a="$copy" -v b="$head" 'BEGIN {print a + b}')")
done
ot=$(printf '%s\n' "${ours[@]}" | awk '{print $1}' | median)
ft=$(printf '%s\n' "${full[@]}" | awk '{print $1}' | median)
lt=$(printf '%s\n' "${floor[@]}" | median)
echo "median of $RUNS runs each"
awk -v ot="$ot" -v ft="$ft" -v lt="$lt" 'BEGIN {
  ra = ft > 0 ? ot / ft : 0; rb = lt > 0 ? ot / lt : 0
  printf "exact fast cut %.3fs\n", ot
  printf "(a) ffmpeg full re-encode %.3fs: time ratio %.3f %s\n", ft, ra, (ra <= 0.15 ? "ok" : "MISS")
  printf "(b) plain fast cut + ffmpeg head %.3fs: time ratio %.3f %s\n", lt, rb, (rb <= 1.2 ? "ok" : "MISS") }'
