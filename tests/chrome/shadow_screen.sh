#!/bin/sh
# The shadows on a real X11 screen: with a compositing manager the windows get a soft blue fringe,
# without one they get none (and no opaque block), and a manager that starts or stops while the
# program runs brings or takes the shadow. Pictures land in the given folder.
#   shadow_screen.sh <shadow_shots program> <output folder>
set -eu
export QT_QPA_PLATFORM=xcb # the test run asks for offscreen; this test needs the real server
shots=$1
out=$2
screen="-screen 0 1280x800x24"
xvfb-run -a -s "$screen" sh -c '
  xcompmgr & manager=$!
  status=0
  "$1" "$2/composed" shadow || status=$?
  kill $manager
  exit $status' sh "$shots" "$out"
xvfb-run -a -s "$screen" "$shots" "$out/plain" none
xvfb-run -a -s "$screen" "$shots" "$out/follow" follow
