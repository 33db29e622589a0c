#!/usr/bin/env bash
# The preview player on a generated 1080p 30 fps H.264 file with AAC sound, shown into an
# offscreen screen of the preview panel's size (488x289), sound on SDL's dummy device:
#   (a) real-time play for 30 s: pictures shown and dropped, the largest audio/video drift, the
#       resident memory after 5 s and at the end. Goals: no dropped picture, drift <= 40 ms, no
#       memory growth.
#   (b) medians of the time from Open to the first picture and from a key-frame Seek to its
#       position report (several opens of the file, one seek each).
#   (c) as fast as it decodes (no clock) against `ffmpeg -i FILE -f null -` decoding the same
#       file, run alternately; median wall times and their ratio (ours / ffmpeg). Goal <= 1.15.
# Not part of the test run.
# Usage: bench/player.sh [runs]   (ORVIA_PLAY=path/to/orvia-play to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-5}

TOOL=$(bench_tool orvia-play "${ORVIA_PLAY:-}")
export SDL_AUDIODRIVER=dummy

WORK=$(mktemp -d /tmp/orvia-bench-player-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
MEDIA=$WORK/hd1080p30.mp4
echo "making a 1080p 30 fps H.264 + AAC file in $WORK ..."
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=36 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=36 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$MEDIA"

value() { awk -F= -v k="$1" '$1 == k {print $2}'; }

echo "(a) real-time play, 30 s"
realtime=$("$TOOL" "$MEDIA" --seconds 30)
shown=$(value pictures_shown <<<"$realtime")
dropped=$(value pictures_dropped <<<"$realtime")
drift=$(value max_drift_ms <<<"$realtime")
cpu=$(value cpu_percent <<<"$realtime")
settled=$(value rss_mb_settled <<<"$realtime")
end=$(value rss_mb_end <<<"$realtime")
awk -v s="$shown" -v d="$dropped" -v m="$drift" -v c="$cpu" -v r5="$settled" -v r30="$end" 'BEGIN {
  printf "    shown %d, dropped %d %s, largest drift %.1f ms %s, CPU %.1f%% of one core\n",
    s, d, (d == 0 ? "ok" : "MISS"), m, (m <= 40 ? "ok" : "MISS"), c
  printf "    memory %.1f MB after 5 s, %.1f MB at 30 s %s\n", r5, r30, (r30 <= r5 * 1.05 ? "ok" : "MISS") }'

echo "(b) latency, median of $((RUNS * 3)) opens"
latency=$("$TOOL" "$MEDIA" --latency $((RUNS * 3)))
echo "    Open to first picture $(value open_to_picture_ms <<<"$latency") ms," \
  "key-frame Seek to position report $(value seek_to_report_ms <<<"$latency") ms"

echo "(c) as fast as it decodes, median of $RUNS runs each"
ours=()
theirs=()
for ((i = 0; i < RUNS; i++)); do
  # Alternate the two so a slow spell of the shared machine hits both alike.
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "$TOOL" "$MEDIA" --fast >/dev/null
  ours+=("$(cat "$WORK/time.txt")")
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" ffmpeg -nostdin -v error -i "$MEDIA" -f null - >/dev/null
  theirs+=("$(cat "$WORK/time.txt")")
done
ow=$(printf '%s\n' "${ours[@]}" | awk '{print $1}' | median)
oc=$(printf '%s\n' "${ours[@]}" | awk '{print $2 + $3}' | median)
fw=$(printf '%s\n' "${theirs[@]}" | awk '{print $1}' | median)
fc=$(printf '%s\n' "${theirs[@]}" | awk '{print $2 + $3}' | median)
awk -v ow="$ow" -v oc="$oc" -v fw="$fw" -v fc="$fc" 'BEGIN {
  r = fw > 0 ? ow / fw : 0; rc = fc > 0 ? oc / fc : 0
  printf "    ours %.2fs (CPU %.2fs) | ffmpeg %.2fs (CPU %.2fs) | time ratio %.3f %s | CPU ratio %.3f\n",
    ow, oc, fw, fc, r, (r <= 1.15 ? "ok" : "MISS"), rc }'
