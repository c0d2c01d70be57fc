#!/usr/bin/env bash
# What Windows reads from quindo.exe's resources before the program runs: the manifest (DPI
# unawareness, with GDI text scaled sharply on a high-DPI screen). Read with icoutils' wrestool.
# Usage: resources_test.sh WRESTOOL PATH_TO_EXE
set -u
wrestool=$1 exe=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

manifest=$("$wrestool" -x --raw --type=24 "$exe" 2>/dev/null | tr -d '\r')
[ -n "$manifest" ] || fail "no manifest resource in $exe"
# One element a line: the value between the element's tags.
setting() { printf '%s\n' "$manifest" | sed -n "s:.*<$1 [^>]*>\\([^<]*\\)</$1>.*:\\1:p"; }
[ "$(setting dpiAware)" = false ] || fail "dpiAware is '$(setting dpiAware)', not false"
[ "$(setting gdiScaling)" = true ] || fail "gdiScaling is '$(setting gdiScaling)', not true"
printf '%s\n' "$manifest" | grep -q 'level="asInvoker"' || fail "the manifest asks for more than asInvoker"

[ "$failures" -eq 0 ] && echo "manifest as expected"
exit $((failures > 0))
