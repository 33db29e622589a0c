#!/usr/bin/env bash
# Builds the Debian package, checks the installed layout and the desktop files, and starts the
# installed program with a video argument under a virtual display. Not part of the test suite
# (it builds in Release and, with --apt, installs the package on this machine as root).
#   tools/check-package.sh [--apt]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
extra=()
for p in desktop-file-utils appstream dpkg-dev xdotool; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || extra+=("$p")
done
if ((${#extra[@]})); then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${extra[@]}"
fi

build=build/package
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIA_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build $build --parallel
(cd $build && cpack -G DEB >/dev/null)
deb=$(ls $build/orvia-cutter-joiner_*.deb)
echo "== $deb"
dpkg-deb -I "$deb" | sed -n '/Package:/,$p'

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
DESTDIR=$stage/root cmake --install $build >/dev/null
root=$stage/root/usr
for f in bin/orvia-cutter-joiner lib/orvia-cutter-joiner/OrviaCutterJoiner \
         lib/orvia-cutter-joiner/LibAV/libOrviaEngine.so lib/orvia-cutter-joiner/LibAV/orvia-encode-worker lib/orvia-cutter-joiner/Languages/Lug.idx \
         lib/orvia-cutter-joiner/Help/index.html share/applications/io.orvia.CutterJoiner.desktop \
         share/metainfo/io.orvia.CutterJoiner.metainfo.xml \
         share/icons/hicolor/scalable/apps/io.orvia.CutterJoiner.svg \
         share/icons/hicolor/48x48/apps/io.orvia.CutterJoiner.png; do
  [ -e "$root/$f" ] || { echo "missing after install: $f"; exit 1; }
done
desktop-file-validate "$root/share/applications/io.orvia.CutterJoiner.desktop"
appstreamcli validate --no-net "$root/share/metainfo/io.orvia.CutterJoiner.metainfo.xml"
echo "== installed layout, desktop entry and metainfo: fine"

video=$stage/clip.mp4
ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=3 -f lavfi -i sine=duration=3 \
  -c:v libx264 -c:a aac -shortest "$video"
program=$root/bin/orvia-cutter-joiner
if [ "${1:-}" = "--apt" ]; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
  program=/usr/bin/orvia-cutter-joiner
  echo "== installed with apt: $(dpkg-query -W orvia-cutter-joiner)"
fi
# Started with a file, the program shows the cut window with it; the launcher waits behind.
HOME=$stage SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  '$program' '$video' & pid=\$!
  for i in \$(seq 40); do xdotool search --name '^Orvia Cutter\$' >/dev/null 2>&1 && break; sleep 0.5; done
  sleep 2
  import -window root '$stage/shot.png'
  kill -0 \$pid && xdotool search --name '^Orvia Cutter\$' >/dev/null
  kill \$pid" || { echo "the installed program did not show the cut window"; exit 1; }
cp "$stage/shot.png" $build/installed-program.png
echo "== the installed program opened the video in the cut window ($build/installed-program.png)"
