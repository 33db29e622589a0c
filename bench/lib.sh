# What the benchmarks share; sourced by each script from the project folder.

# bench_tool TARGET [OVERRIDE]: the path of a Release build of TARGET (built in build/bench), or
# OVERRIDE when it is set.
bench_tool() {
  if [[ -n "${2:-}" ]]; then
    echo "$2"
    return
  fi
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_SANITIZE=OFF -DORVIA_TESTS=OFF >/dev/null
  cmake --build build/bench --target "$1" >/dev/null
  echo "$PWD/build/bench/bin/$1"
}

# One measured run of a command writing OUT: prints "seconds kilobytes cpu-seconds". Needs $WORK.
# The wall time is read to the microsecond (time's own %e has hundredths only, a tenth of a short
# job's difference from the other command).
measure() {
  local out=$1
  shift
  rm -f "$out"
  local start=$EPOCHREALTIME
  /usr/bin/time -f "%M %U %S" -o "$WORK/time.txt" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v start="$start" -v end="$end" '{print end - start, $1, $2 + $3}' "$WORK/time.txt"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
