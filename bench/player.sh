#!/usr/bin/env bash
# The preview player, shown into an offscreen screen of the preview panel's size (488x289), sound
# on SDL's dummy device, the player and the `ffmpeg` command pinned to the same two cores
# (ORVIA_BENCH_CPUS, default 0,1) as on the two-core machine the goals are for:
#   (a) 1080p 30 fps H.264 + AAC, real-time play for 30 s: pictures shown and not shown (passed
#       over before decoding, or decoded and dropped), the largest audio/video drift, the resident
#       memory after 5 s and at the end. Goals: none not shown, drift <= 20 ms, no memory growth.
#   (b) medians of the time from Open to the first picture and from a key-frame Seek to its
#       position report (several opens of the file, one seek each).
#   (c) as fast as it decodes (no clock) against `ffmpeg -i FILE -f null -` decoding the same
#       file, run alternately; median wall times and their ratio (ours / ffmpeg). Goal <= 1.15.
#   (d) 4K (3840x2160) 30 fps H.264 + AAC, and HEVC + AAC when libx265 is there, 10 s of
#       real-time play with sound, alone and beside two and four busy processes on the same two
#       cores; each run followed by `ffmpeg -re -i FILE -f null -` on the same cores and load (its
#       speed, 1.0 keeping real time, and CPU). Goals for H.264: alone at most 1 % not shown and
#       drift <= 40 ms; beside two at least 25 pictures a second; beside four at least 10 a second
#       and the sound never running dry.
#   (e) 4K H.264 played for 60 s: resident memory after 5 s and at the end. Goal: no growth.
#   (f) the cut window's Next frame and Next keyframe on the 4K H.264 file: median and largest
#       time from the press to the report of the picture shown. Goal <= 150 ms.
# Not part of the test run.
# Usage: bench/player.sh [runs]   (ORVIA_PLAY=path/to/orvia-play to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-5}
CPUS=${ORVIA_BENCH_CPUS:-0,1}

TOOL=$(bench_tool orvia-play "${ORVIA_PLAY:-}")
export SDL_AUDIODRIVER=dummy
PIN=(taskset -c "$CPUS")

WORK=$(mktemp -d /tmp/orvia-bench-player-XXXXXX)
BUSY=()
stop_busy() {
  for pid in "${BUSY[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BUSY[@]}"; do wait "$pid" 2>/dev/null || true; done
  BUSY=()
}
trap 'stop_busy; rm -rf "$WORK"' EXIT
# start_busy N: N endless loops, spread one by one over the cores of $CPUS.
start_busy() {
  IFS=, read -ra cores <<<"$CPUS"
  for ((b = 0; b < $1; b++)); do
    taskset -c "${cores[b % ${#cores[@]}]}" sh -c 'while :; do :; done' &
    BUSY+=($!)
  done
}

MEDIA=$WORK/hd1080p30.mp4
echo "making a 1080p 30 fps H.264 + AAC file in $WORK ..."
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=36 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=36 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$MEDIA"

value() { awk -F= -v k="$1" '$1 == k {print $2}'; }

echo "(a) real-time play, 30 s, on cores $CPUS"
realtime=$("${PIN[@]}" "$TOOL" "$MEDIA" --seconds 30)
awk -F= '{v[$1] = $2} END {
  missed = v["pictures_skipped"] + v["pictures_dropped"]
  printf "    shown %d, not shown %d %s, largest drift %.1f ms %s, CPU %.1f%% of one core\n",
    v["pictures_shown"], missed, (missed == 0 ? "ok" : "MISS"), v["max_drift_ms"],
    (v["max_drift_ms"] <= 20 ? "ok" : "MISS"), v["cpu_percent"]
  printf "    memory %.1f MB after 5 s, %.1f MB at 30 s %s\n", v["rss_mb_settled"], v["rss_mb_end"],
    (v["rss_mb_end"] <= v["rss_mb_settled"] * 1.05 ? "ok" : "MISS") }' <<<"$realtime"

echo "(b) latency, median of $((RUNS * 3)) opens"
latency=$("${PIN[@]}" "$TOOL" "$MEDIA" --latency $((RUNS * 3)))
echo "    Open to first picture $(value open_to_picture_ms <<<"$latency") ms," \
  "key-frame Seek to position report $(value seek_to_report_ms <<<"$latency") ms"

echo "(c) as fast as it decodes, median of $RUNS runs each"
ours=()
theirs=()
for ((i = 0; i < RUNS; i++)); do
  # Alternate the two so a slow spell of the shared machine hits both alike.
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "${PIN[@]}" "$TOOL" "$MEDIA" --fast >/dev/null
  ours+=("$(cat "$WORK/time.txt")")
  /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "${PIN[@]}" ffmpeg -nostdin -v error -i "$MEDIA" -f null - >/dev/null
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

echo "making 10 s 4K 30 fps files in $WORK ..."
UHD_H264=$WORK/uhd-h264.mp4
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=3840x2160:rate=30:duration=10 \
  -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
  -c:v libx264 -preset veryfast -g 60 -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 "$UHD_H264"
UHD_FILES=("H.264:$UHD_H264")
if ffmpeg -hide_banner -encoders 2>/dev/null | grep libx265 >/dev/null; then
  UHD_HEVC=$WORK/uhd-hevc.mp4
  ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=3840x2160:rate=30:duration=10 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 \
    -c:v libx265 -preset ultrafast -x265-params log-level=error:keyint=60 -pix_fmt yuv420p \
    -c:a aac -b:a 128k -ac 2 "$UHD_HEVC"
  UHD_FILES+=("HEVC:$UHD_HEVC")
else
  echo "    no libx265: HEVC left out"
fi

echo "(d) 4K real-time play with sound, 10 s, on cores $CPUS"
for entry in "${UHD_FILES[@]}"; do
  name=${entry%%:*}
  file=${entry#*:}
  for busy in 0 2 4; do
    start_busy "$busy"
    ours=$("${PIN[@]}" "$TOOL" "$file" --seconds 10)
    /usr/bin/time -f "%e %U %S" -o "$WORK/time.txt" "${PIN[@]}" \
      ffmpeg -nostdin -v error -re -i "$file" -f null - >/dev/null
    stop_busy
    read -r fw fu fs <"$WORK/time.txt"
    awk -F= -v name="$name" -v busy="$busy" -v fw="$fw" -v fc="$(awk -v u="$fu" -v s="$fs" 'BEGIN {print u + s}')" '
      {v[$1] = $2} END {
        shown = v["pictures_shown"]; missed = v["pictures_skipped"] + v["pictures_dropped"]
        share = shown + missed > 0 ? 100 * missed / (shown + missed) : 0
        rate = v["shown_per_s"]; drift = v["max_drift_ms"]; gaps = v["sound_gaps"]
        if (name != "H.264") verdict = ""
        else if (busy == 0) verdict = (share <= 1 && drift <= 40) ? "ok" : "MISS"
        else if (busy == 2) verdict = rate >= 25 ? "ok" : "MISS"
        else verdict = (rate >= 10 && gaps == 0) ? "ok" : "MISS"
        printf "    %-5s beside %d busy: shown %d (%.1f/s), not shown %d (%.1f%%: %d passed over, %d dropped), drift %.1f ms, sound gaps %d, CPU %.2fs %s | ffmpeg -re speed %.3f, CPU %.2fs | CPU ratio %.2f\n",
          name, busy, shown, rate, missed, share, v["pictures_skipped"], v["pictures_dropped"], drift, gaps,
          v["cpu_s"], verdict, 10 / fw, fc, (fc > 0 ? v["cpu_s"] / fc : 0) }' <<<"$ours"
  done
done

echo "(e) 4K H.264 played for 60 s, on cores $CPUS"
UHD_LONG=$WORK/uhd-h264-60s.mp4
ffmpeg -nostdin -v error -stream_loop 5 -i "$UHD_H264" -c copy "$UHD_LONG"
long=$("${PIN[@]}" "$TOOL" "$UHD_LONG" --seconds 60)
awk -F= '{v[$1] = $2} END {
  printf "    memory %.1f MB after 5 s, %.1f MB at 60 s %s; shown %d, not shown %d\n", v["rss_mb_settled"],
    v["rss_mb_end"], (v["rss_mb_end"] <= v["rss_mb_settled"] * 1.05 ? "ok" : "MISS"), v["pictures_shown"],
    v["pictures_skipped"] + v["pictures_dropped"] }' <<<"$long"

echo "(f) Next frame / Next keyframe on the 4K H.264 file, on cores $CPUS"
steps=$("${PIN[@]}" "$TOOL" "$UHD_H264" --step "$RUNS")
awk -F= '{v[$1] = $2} END {
  printf "    Next frame median %.1f ms, largest %.1f ms %s; Next keyframe median %.1f ms, largest %.1f ms %s\n",
    v["next_frame_ms"], v["next_frame_max_ms"], (v["next_frame_max_ms"] <= 150 ? "ok" : "MISS"),
    v["next_key_ms"], v["next_key_max_ms"], (v["next_key_max_ms"] <= 150 ? "ok" : "MISS") }' <<<"$steps"
