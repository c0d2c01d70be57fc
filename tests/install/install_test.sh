#!/usr/bin/env bash
# `cmake --install` of the Linux build into an empty prefix: the program, its desktop entry, and
# its icon in the hicolor theme, one PNG of the right size in each size's folder and the drawing
# itself as the scalable one, so that the desktop's menu and window list show it.
# Usage: install_test.sh CMAKE BUILD_DIR ICON_SVG
set -u
cmake=$1 build=$2 svg=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install exited $?"
[ -x "$prefix/bin/quindo" ] || fail "no bin/quindo"
entry=$prefix/share/applications/quindo.desktop
if [ -f "$entry" ]; then
  # The menu finds the program and its icon by these names: the installed bin/ program and the
  # icon theme's quindo.png / quindo.svg below.
  grep -qx 'Exec=quindo' "$entry" || fail "the desktop entry does not start bin/quindo"
  grep -qx 'Icon=quindo' "$entry" || fail "the desktop entry does not name the quindo icon"
else
  fail "no desktop entry"
fi
icons=$prefix/share/icons/hicolor
for size in 16 24 32 48 64 128 256; do
  png=$icons/${size}x${size}/apps/quindo.png
  if [ ! -f "$png" ]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  # A PNG's signature, then the IHDR chunk: its width and height as big-endian words.
  header=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is no PNG"
  [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
    fail "the ${size}x${size} icon is $((16#${header:32:8})) x $((16#${header:40:8})) pixels"
done
cmp -s "$icons/scalable/apps/quindo.svg" "$svg" || fail "the scalable icon is not the drawing"

[ "$failures" -eq 0 ] && echo "installed the program, its desktop entry and its icon"
exit $((failures > 0))
