#!/usr/bin/env bash
# What Windows reads from the resources of quindo.exe (or quindo.com) before the program runs:
# the manifest (DPI unawareness, with GDI text scaled sharply on a high-DPI screen) and the icon
# Explorer, the taskbar and the Start menu show, in every size they ask for. Read with icoutils.
# Usage: resources_test.sh WRESTOOL ICOTOOL PATH_TO_EXE
set -u
wrestool=$1 icotool=$2 exe=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

manifest=$("$wrestool" -x --raw --type=24 "$exe" 2>/dev/null | tr -d '\r')
[ -n "$manifest" ] || fail "no manifest resource in $exe"
# One element a line: the value between the element's tags.
setting() { printf '%s\n' "$manifest" | sed -n "s:.*<$1 [^>]*>\\([^<]*\\)</$1>.*:\\1:p"; }
[ "$(setting dpiAware)" = false ] || fail "dpiAware is '$(setting dpiAware)', not false"
[ "$(setting gdiScaling)" = true ] || fail "gdiScaling is '$(setting gdiScaling)', not true"
printf '%s\n' "$manifest" | grep -q 'level="asInvoker"' ||
  fail "the manifest asks for more than asInvoker"

# Explorer shows the first icon group; Windows picks the size it needs from it, so every size
# of the shell is there in full colour (256 px for Explorer's large views).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$wrestool" -x --type=14 "$exe" >"$work/quindo.ico" 2>/dev/null
sizes=$("$icotool" -l "$work/quindo.ico" 2>/dev/null |
        sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32 .*/\1x\2/p' |
        sort -n | xargs)
[ "$sizes" = "16x16 24x24 32x32 48x48 256x256" ] ||
  fail "the icon's 32-bit images are '$sizes', not 16, 24, 32, 48 and 256 px"
"$wrestool" -l "$exe" | grep -q -- '--type=14 --name=1 ' || fail "the icon is not resource 1"

[ "$failures" -eq 0 ] && echo "manifest and icon as expected ($sizes)"
exit $((failures > 0))
