#!/usr/bin/env bash
# The installer under Wine, as hospital IT would use it: a quiet per-user install puts quindo.exe
# in the user's programs folder with a Start-menu entry and a registry key, the installed program
# runs, the shortcut and the "Apps & features" entry show the program's icon, and a quiet
# uninstall takes all of it away again.
# Usage: msi_test.sh WINE_RUN PATH_TO_MSI EXPECTED_VERSION_LINE PATH_TO_ICO
set -u
wine_run=$1 msi=$2 expected_version=$3 ico=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$msi" ] || { echo "FAIL: no installer at $msi"; exit 1; }

run() { "$wine_run" "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# The folder Windows gives a per-user install, as a Linux path.
local_app_data=$(run cmd /c echo %LOCALAPPDATA%)
programs_menu=$(run cmd /c echo %APPDATA%)'\Microsoft\Windows\Start Menu\Programs'
unix_path() { run winepath -u "$1"; }
exe="$(unix_path "$local_app_data")/Programs/Quindo/quindo.exe"
shortcut="$(unix_path "$programs_menu")/Quindo.lnk"
installed_key() { run reg query 'HKCU\Software\Quindo' /v InstallDir; }

# A run that stopped half-way may have left it installed.
"$wine_run" msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1

"$wine_run" msiexec /i "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /i exited $?"
[ -f "$exe" ] || fail "no quindo.exe at $exe after the install"
[ -f "${exe%.exe}.com" ] || fail "no quindo.com beside it"
[ -f "$shortcut" ] || fail "no Start-menu entry at $shortcut"
installed_key | grep -q 'Programs\\Quindo' || fail "no InstallDir under HKCU\\Software\\Quindo"
version=$(run "$exe" --version)
[ "$version" = "$expected_version" ] || fail "the installed program says '$version', not '$expected_version'"
# The installer keeps its icons in its own folder; the shortcut names one, and the product's
# registration (what "Apps & features" shows) another: both are the program's icon.
shortcut_icon=$(strings -el "$shortcut" 2>/dev/null | grep -io '[a-z]:\\.*\\quindo\.ico$' |
                head -n1)
[ -n "$shortcut_icon" ] && cmp -s "$(unix_path "$shortcut_icon")" "$ico" ||
  fail "the shortcut's icon '$shortcut_icon' is not the program's"
product_icon=$(run reg query 'HKLM\Software\Classes\Installer\Products' /s |
               sed -n 's/^ *ProductIcon *REG_SZ *\(.*quindo\.ico\)$/\1/p' | head -n1)
[ -n "$product_icon" ] && cmp -s "$(unix_path "$product_icon")" "$ico" ||
  fail "the product's icon '$product_icon' is not the program's"

"$wine_run" msiexec /x "$msi" /qn </dev/null >/dev/null 2>&1 || fail "msiexec /x exited $?"
[ ! -e "$exe" ] || fail "quindo.exe is still there after the uninstall"
[ ! -e "${exe%.exe}.com" ] || fail "quindo.com is still there after the uninstall"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there after the uninstall"
[ ! -e "$(dirname "$exe")" ] || fail "the program folder is still there after the uninstall"
installed_key | grep -q InstallDir && fail "HKCU\\Software\\Quindo is still there after the uninstall"

[ "$failures" -eq 0 ] && echo "installed, ran '$version', uninstalled"
exit $((failures > 0))
