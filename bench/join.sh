#!/usr/bin/env bash
# The joiner against the ffmpeg command doing the same join in one run: three 10 s files (1280x720
# 25 fps, a 720x1280 phone portrait stored on its side with a rotation tag, 640x480 4:3 at 30 fps;
# AAC 48 kHz stereo, MP3 44.1 kHz mono, AAC 44.1 kHz stereo) into one 1280x720 MP4, libx264
# 1200k + mp3 128k. ffmpeg does it with scale+pad+concat filters. Prints the median wall time and
# peak memory (RSS) of both and their ratios (ours / ffmpeg). Goal: time ratio <= 1.0, memory
# ratio <= 0.8. Then a long join (8 files of 2 minutes at 30000/1001 fps, small pictures, a flash
# and a beep at each whole second) written by us alone, and how far the last boundary's flash and
# beep lie apart (goal: within one frame). Then memory alone: 100 files of 2 s joined by us and by
# the command (goal: ours no higher than for 10 of them), and one file of 1 s of pictures with
# 25 minutes of sound (goal: under 150 MB, however the file stores its sound).
# Usage: bench/join.sh [runs]   (ORVIA_TRANSCODE=path/to/orvia-transcode to skip the build)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/lib.sh
RUNS=${1:-3}

TOOL=$(bench_tool orvia-transcode "${ORVIA_TRANSCODE:-}")

WORK=$(mktemp -d /tmp/orvia-bench-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
echo "making fixtures in $WORK ..."
ff() { ffmpeg -nostdin -v error -y "$@"; }
ff -f lavfi -i testsrc2=size=1280x720:rate=25:duration=10 -f lavfi -i sine=r=48000:duration=10 -ac 2 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$WORK/wide.mp4"
ff -f lavfi -i "testsrc2=size=720x1280:rate=30:duration=10,transpose=cclock" -f lavfi -i sine=r=44100:duration=10 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a libmp3lame "$WORK/stored.mp4"
ff -i "$WORK/stored.mp4" -c copy -metadata:s:v:0 rotate=270 "$WORK/portrait.mp4"
ff -f lavfi -i testsrc2=size=640x480:rate=30:duration=10 -f lavfi -i sine=r=44100:duration=10 -ac 2 \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$WORK/fourthree.mp4"

OUT_OPTS=" -c:v libx264 -b:v 1200k -r 25 -s 1280x720 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 -threads 2 -pix_fmt yuv420p"
FIT="scale=1280:720:force_original_aspect_ratio=decrease,setsar=1,pad=1280:720:(ow-iw)/2:(oh-ih)/2:color=black,fps=25,format=yuv420p"
SOUND="aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo"
FILTER="[0:v]$FIT[v0];[1:v]$FIT[v1];[2:v]$FIT[v2];[0:a]$SOUND[a0];[1:a]$SOUND[a1];[2:a]$SOUND[a2];"
FILTER+="[v0][a0][v1][a1][v2][a2]concat=n=3:v=1:a=1[v][a]"


ours=() theirs=()
for ((i = 0; i < RUNS; i++)); do
  ours+=("$(measure "$WORK/ours.mp4" "$TOOL" --join --size 1280x720 --pad black "$WORK/ours.mp4" "$OUT_OPTS" \
    "$WORK/wide.mp4" "$WORK/portrait.mp4" "$WORK/fourthree.mp4")")
  # shellcheck disable=SC2086
  theirs+=("$(measure "$WORK/theirs.mp4" ffmpeg -nostdin -v error -y -i "$WORK/wide.mp4" -i "$WORK/portrait.mp4" \
    -i "$WORK/fourthree.mp4" -filter_complex "$FILTER" -map "[v]" -map "[a]" $OUT_OPTS "$WORK/theirs.mp4")")
done
col() { printf '%s\n' "${@:2}" | awk -v c="$1" '{print $c}' | median; }
ot=$(col 1 "${ours[@]}"); om=$(col 2 "${ours[@]}"); oc=$(col 3 "${ours[@]}")
ft=$(col 1 "${theirs[@]}"); fm=$(col 2 "${theirs[@]}"); fc=$(col 3 "${theirs[@]}")
echo "median of $RUNS runs each"
awk -v ot="$ot" -v ft="$ft" -v om="$om" -v fm="$fm" -v oc="$oc" -v fc="$fc" 'BEGIN {
  tr = ot / ft; mr = om / fm; cr = oc / fc
  printf "join 3 x 10 s into 1280x720        ours %6.3fs %7.1f MB | ffmpeg %6.3fs %7.1f MB | time ratio %.3f %s | memory ratio %.3f %s | cpu ratio %.3f\n",
    ot, om / 1024, ft, fm / 1024, tr, (tr <= 1.0 ? "ok" : "MISS"), mr, (mr <= 0.8 ? "ok" : "MISS"), cr }'

# The long join: sync at the last boundary.
LONG=()
for ((i = 0; i < 8; i++)); do
  ff -f lavfi -i "color=c=gray:size=160x120:rate=30000/1001:duration=120,drawbox=x=40:y=30:w=80:h=60:color=white:t=fill:enable='lt(mod(t\,1)\,0.03)'" \
    -f lavfi -i "aevalsrc='if(lt(mod(t\,1)\,0.05)\,0.8*sin(2*PI*1000*t)\,0)':s=48000:d=120" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$WORK/long$i.mp4"
  LONG+=("$WORK/long$i.mp4")
done
START=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$WORK/long_memory.txt" \
  "$TOOL" --join "$WORK/long.mp4" " -c:v libx264 -r 30000/1001 -c:a aac" "${LONG[@]}" >/dev/null
END=$(date +%s.%N)
# Each file's segment lasts as long as its pictures.
LAST=$(ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 "${LONG[0]}" | awk '{print $1 * 7}')
FLASH=$(ffmpeg -nostdin -v info -ss "$(awk -v l="$LAST" 'BEGIN {print l - 0.5}')" -i "$WORK/long.mp4" -t 1 -an \
  -vf "crop=2:2:79:59,signalstats,metadata=print:key=lavfi.signalstats.YAVG" -f null - 2>&1 |
  awk '/pts_time/ {split($0, p, "pts_time:"); t = p[2] + 0} /YAVG/ {split($0, v, "="); if (v[2] + 0 > 200) {print t; exit}}')
BEEP=$(ffmpeg -nostdin -v info -ss "$(awk -v l="$LAST" 'BEGIN {print l - 0.5}')" -i "$WORK/long.mp4" -t 1 -vn \
  -af "astats=metadata=1:reset=1,ametadata=print:key=lavfi.astats.Overall.Peak_level" -f null - 2>&1 |
  awk '/pts_time/ {split($0, p, "pts_time:"); t = p[2] + 0} /Peak_level/ {split($0, v, "="); if (v[2] !~ /inf/ && v[2] + 0 > -20) {print t; exit}}')
awk -v s="$START" -v e="$END" -v f="$FLASH" -v b="$BEEP" -v l="$LAST" -v m="$(cat "$WORK/long_memory.txt")" 'BEGIN {
  d = f - b; if (d < 0) d = -d
  printf "long join 8 x 120 s at 30000/1001: %.1f s, %.1f MB at most; last boundary at %.3f s: flash at +%.3f, beep at +%.3f, apart %.3f s %s\n",
    e - s, m / 1024, l, f, b, d, (d <= 1001 / 30000 ? "ok" : "MISS") }'

# Memory that stays flat: 10 and 100 files of 2 s.
ff -f lavfi -i "testsrc2=size=160x120:rate=25:duration=2" -f lavfi -i sine=r=44100:duration=2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac -shortest "$WORK/short.mp4"
MANY=()
for ((i = 0; i < 100; i++)); do MANY+=("$WORK/short.mp4"); done
SMALL_OPTS=" -c:v libx264 -r 25 -c:a aac"
ten=$(measure "$WORK/ten.mp4" "$TOOL" --join "$WORK/ten.mp4" "$SMALL_OPTS" "${MANY[@]:0:10}")
hundred=$(measure "$WORK/hundred.mp4" "$TOOL" --join "$WORK/hundred.mp4" "$SMALL_OPTS" "${MANY[@]}")
LIST="$WORK/many.txt"
printf "file '%s'\n" "${MANY[@]}" >"$LIST"
# shellcheck disable=SC2086
command=$(measure "$WORK/command.mp4" ffmpeg -nostdin -v error -y -f concat -safe 0 -i "$LIST" $SMALL_OPTS "$WORK/command.mp4")
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$WORK/hundred.mp4")
awk -v t="$ten" -v h="$hundred" -v c="$command" -v l="$length" 'BEGIN {
  split(t, a, " "); split(h, b, " "); split(c, f, " ")
  printf "join 100 x 2 s: %.3f s long, %.1f MB (10 files %.1f MB) %s | ffmpeg concat %.1f MB | time ratio %.3f\n",
    l, b[2] / 1024, a[2] / 1024, (b[2] <= a[2] * 1.1 ? "flat" : "MISS"), f[2] / 1024, b[1] / f[1] }'

# One second of pictures and 25 minutes of sound, stored as the command stores them.
ff -f lavfi -i "testsrc2=size=320x240:rate=25:duration=1" -f lavfi -i sine=r=48000:duration=1500 -ac 2 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac "$WORK/long_sound.mp4"
sound=$(measure "$WORK/sound_join.mp4" "$TOOL" --join "$WORK/sound_join.mp4" " -c:v libx264 -r 25 -c:a aac" \
  "$WORK/long_sound.mp4" "$WORK/short.mp4")
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$WORK/sound_join.mp4")
awk -v s="$sound" -v l="$length" 'BEGIN { split(s, a, " ")
  printf "join 1 s of pictures + 25 min of sound, then 2 s: %.3f s long, %.1f s, %.1f MB at most %s\n",
    l, a[1], a[2] / 1024, (a[2] / 1024 < 150 ? "ok" : "MISS") }'
