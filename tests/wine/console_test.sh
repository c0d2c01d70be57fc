#!/usr/bin/env bash
# quindo typed at cmd's prompt, in the folder that holds quindo.exe and its console twin
# quindo.com: PATHEXT finds quindo.com, which cmd waits for, so %ERRORLEVEL% is the batch's 0, 1
# or 2 and the output file is complete when the next command runs; `--report -o FILE` writes the
# Linux program's bytes. On a console (a terminal, which Wine makes the console of quindo.com) the
# Japanese text arrives as the console's own characters, whatever its code page (932 here).
# Usage: console_test.sh WINE_RUN WINDOWS_APP_DIR LINUX_QUINDO
set -u
wine_run=$1 app=$2 linux_quindo=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$app/quindo.exe" "$app/quindo.com" "$work/"
printf 'id,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery\r\n' >"$work/good.csv"
printf 'A1,M,45,170,4000,0,0,0,0,0,0\r\n' >>"$work/good.csv"
printf 'id,sex,age,height,vc\nA1,M,96,170,4000\n' >"$work/bad.csv"

# Under load Wine now and then cannot load a program: it starts nothing and says nothing, or runs
# start.exe in its place, which says only "ShellExecuteEx failed", or cmd, whose start of the
# quindo.com it found failed, ends the line with 9009. Every call here says something of its own
# (cmd echoes the exit code), so a call that says nothing, only that, or 9009 is made once more;
# a program that is really missing says 9009 again.
once_more_if_unstarted() {
  local said
  said=$("$@")
  case "$said" in "" | *ShellExecuteEx* | "exit 9009") said=$("$@") ;; esac
  printf '%s\n' "$said"
}

# cmd in the work folder, its output without CRs.
# What cmd says on standard error (why it could not run a command, in CP932) is kept for the failure's line.
cmd_in_work() {
  (cd "$work" && "$wine_run" cmd /c "$1" </dev/null 2>"$work/cmd.err" | tr -d '\r')
}
cmd_error() { iconv -f CP932 -t UTF-8 -c <"$work/cmd.err" | tr -d '\r' | tr '\n' ' '; }
at_prompt() { once_more_if_unstarted cmd_in_work "$1"; }

for case in "good.csv 0" "bad.csv 1" "none.csv 2"; do
  set -- $case
  rm -f "$work/out.csv"
  said=$(at_prompt "quindo --batch $1 -o out.csv & echo exit %ERRORLEVEL%")
  [ "$said" = "exit $2" ] || fail "quindo --batch $1: cmd said '$said', not 'exit $2' ($(cmd_error))"
  if [ "$2" = 1 ]; then
    grep -q '17-95' "$work/out.csv" 2>/dev/null || fail "the batch of $1 wrote no error row"
  fi
done

keys="/Sex=M /Age=70 /Setake=165.5 /VC=2800"
said=$(at_prompt "quindo --report -o r.txt $keys & echo exit %ERRORLEVEL%")
[ "$said" = "exit 0" ] || fail "quindo --report -o: cmd said '$said' ($(cmd_error))"
# shellcheck disable=SC2086
"$linux_quindo" --report $keys >"$work/linux.txt"
cmp -s "$work/r.txt" "$work/linux.txt" || fail "--report -o r.txt differs from the Linux report"

# Wine's console draws on the terminal with cursor moves, blanks included: what it shows is
# compared without escape sequences, carriage returns and blanks.
on_console_once() {
  (cd "$work" && script -qec "$(printf '%q ' "$wine_run" "$@")" /dev/null </dev/null 2>&1) |
    sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' | tr -d '\r '
}
on_console() { once_more_if_unstarted on_console_once "$@"; }
# shellcheck disable=SC2086
[ "$(on_console quindo.com --report $keys)" = "$(tr -d ' ' <"$work/linux.txt")" ] ||
  fail "the report on the console is not the Linux report's text"
shown=$(on_console quindo.com --batch bad.csv --frob)
case "$shown" in
  *"unknownoption'--frob'"*) ;;
  *) fail "standard error did not reach the console: '$shown'" ;;
esac
shown=$(on_console quindo.com --batch bad.csv)
case "$shown" in
  *'17-95才です'*) ;;
  *) fail "the batch's Japanese error did not reach the console as written: '$shown'" ;;
esac

[ "$failures" -eq 0 ] && echo "cmd waited for quindo.com (exit codes 0, 1, 2), report file, console"
exit $((failures > 0))
