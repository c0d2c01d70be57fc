#!/usr/bin/env bash
# quindo.exe is one file that runs from any folder: a GUI-subsystem program (no console of its
# own) whose imports are all DLLs that every Windows has; no mingw runtime DLL beside it. Its
# console twin quindo.com is the same, for the console subsystem (00000003).
# Usage: imports_test.sh OBJDUMP PATH_TO_EXE [SUBSYSTEM]
set -u
objdump=$1 exe=$2 expected_subsystem=${3:-00000002}
headers=$("$objdump" -p "$exe") || { echo "FAIL: $objdump cannot read $exe"; exit 1; }

# DLLs of Windows itself.
system_dlls=" kernel32.dll user32.dll gdi32.dll msvcrt.dll shell32.dll advapi32.dll comctl32.dll
              comdlg32.dll imm32.dll ole32.dll oleaut32.dll shlwapi.dll uxtheme.dll version.dll
              winmm.dll ws2_32.dll bcrypt.dll ntdll.dll "
failures=0
imports=$(printf '%s\n' "$headers" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
echo "imports: $(echo $imports)"
[ -n "$imports" ] || { echo "FAIL: no imports found"; failures=$((failures + 1)); }
for dll in $imports; do
  case "$system_dlls" in
    *" $dll "*) ;;
    *) echo "FAIL: imports $dll, which is not part of Windows"; failures=$((failures + 1)) ;;
  esac
done
# The window program draws; the console twin only starts it (KERNEL32 and USER32).
needed_dlls="kernel32.dll user32.dll gdi32.dll"
[ "$expected_subsystem" = 00000003 ] && needed_dlls="kernel32.dll user32.dll"
for needed in $needed_dlls; do
  case " $(echo $imports) " in
    *" $needed "*) ;;
    *) echo "FAIL: does not import $needed"; failures=$((failures + 1)) ;;
  esac
done
subsystem=$(printf '%s\n' "$headers" | awk '$1 == "Subsystem" { print $2 }')
if [ "$subsystem" != "$expected_subsystem" ]; then
  echo "FAIL: subsystem $subsystem, not $expected_subsystem (2: Windows GUI, 3: console)"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "imports and subsystem as expected"
exit $((failures > 0))
