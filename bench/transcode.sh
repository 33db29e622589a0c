#!/usr/bin/env bash
# The transcoder against the ffmpeg command on the same tasks, in one run, on generated media:
#   (a) stream copy of 30 s from a 1080p 60 s H.264 file
#   (b) re-encode of 14.5 s of a 720p file to MP4 (libx264 1200k, -threads 2)
#   (c) re-encode of 14.5 s of the 720p file to MPEG (mpeg1video + ac3)
#   (d) stream copy of 30 s from the middle of a 2-hour 1080p file (the 60 s one, joined to itself
#       by stream copy): its index is large, so what each run reads of it shows
# For each: the median wall time and peak memory (RSS) of several runs of orvia-transcode and of
# ffmpeg, and their ratios (ours / ffmpeg). Goal: time ratio <= 1.05, memory ratio <= 1.2.
# The CPU time ratio (user + system) is printed too: on a shared machine whose load changes
# during the run it tells whether a wall-time difference is ours or the neighbours'.
# Usage: bench/transcode.sh [runs]   (ORVIA_TRANSCODE=path/to/orvia-transcode to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-5}

TOOL=$(bench_tool orvia-transcode "${ORVIA_TRANSCODE:-}")

WORK=$(mktemp -d /tmp/orvia-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
echo "making fixtures in $WORK ..."
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 -f lavfi -i sine=duration=60 \
  -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac "$WORK/src1080.mp4"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1280x720:rate=25:duration=30 -f lavfi -i sine=duration=30 \
  -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac "$WORK/src720.mp4"
for ((i = 0; i < 120; i++)); do echo "file '$WORK/src1080.mp4'"; done >"$WORK/twohours.txt"
ffmpeg -nostdin -v error -f concat -safe 0 -i "$WORK/twohours.txt" -c copy "$WORK/src1080-2h.mp4"


# bench NAME IN "INPUT_OPTIONS" EXT "OUTPUT_OPTIONS"
bench() {
  local name=$1 in=$2 inopts=$3 ext=$4 outopts=$5
  local ours=() theirs=()
  for ((i = 0; i < RUNS; i++)); do
    # Alternate the two so a slow spell of the shared machine hits both alike.
    ours+=("$(measure "$WORK/ours.$ext" "$TOOL" "$in" "$inopts" "$WORK/ours.$ext" "$outopts")")
    # shellcheck disable=SC2086
    theirs+=("$(measure "$WORK/theirs.$ext" ffmpeg -nostdin -v error -y $inopts -i "$in" $outopts "$WORK/theirs.$ext")")
  done
  local ot om oc ft fm fc
  ot=$(printf '%s\n' "${ours[@]}" | awk '{print $1}' | median)
  om=$(printf '%s\n' "${ours[@]}" | awk '{print $2}' | median)
  ft=$(printf '%s\n' "${theirs[@]}" | awk '{print $1}' | median)
  fm=$(printf '%s\n' "${theirs[@]}" | awk '{print $2}' | median)
  oc=$(printf '%s\n' "${ours[@]}" | awk '{print $3}' | median)
  fc=$(printf '%s\n' "${theirs[@]}" | awk '{print $3}' | median)
  awk -v n="$name" -v ot="$ot" -v ft="$ft" -v om="$om" -v fm="$fm" -v oc="$oc" -v fc="$fc" 'BEGIN {
    tr = ft > 0 ? ot / ft : 0; mr = fm > 0 ? om / fm : 0; cr = fc > 0 ? oc / fc : 0
    printf "%-34s ours %6.3fs %7.1f MB | ffmpeg %6.3fs %7.1f MB | time ratio %.3f %s | memory ratio %.3f %s | cpu ratio %.3f\n",
      n, ot, om / 1024, ft, fm / 1024, tr, (tr <= 1.05 ? "ok" : "MISS"), mr, (mr <= 1.2 ? "ok" : "MISS"), cr }'
}

echo "median of $RUNS runs each"
bench "(a) copy 30 s of 1080p" "$WORK/src1080.mp4" " -ss 15" mp4 " -c copy -t 30"
bench "(b) 720p -> mp4 libx264 1200k" "$WORK/src720.mp4" " -ss 8" mp4 \
  " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 2 -pix_fmt yuv420p -ss 2.5 -t 14.5"
bench "(c) 720p -> mpeg mpeg1video + ac3" "$WORK/src720.mp4" " -ss 8" mpeg \
  " -c:v mpeg1video -b:v 2500k -r 25 -ar 48000 -b:a 192k -c:a ac3 -ac 2 -ss 2.5 -t 14.5"
bench "(d) copy 30 s of a 2-hour 1080p" "$WORK/src1080-2h.mp4" " -ss 3600" mp4 " -c copy -t 30"
