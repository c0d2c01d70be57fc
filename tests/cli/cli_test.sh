#!/usr/bin/env bash
# The command line of the quindo executable: report forms, help, version, errors, no display.
# Usage: cli_test.sh PATH_TO_QUINDO
set -u
quindo=$1
failures=0
passes=0

matches() {  # matches FILE PATTERN: the file holds the pattern; the pattern EMPTY: the file is empty
  if [ "$2" = EMPTY ]; then [ ! -s "$1" ]; else grep -Eq -- "$2" "$1"; fi
}

check() {  # check NAME EXPECTED_CODE EXPECTED_STDOUT_PATTERN EXPECTED_STDERR_PATTERN -- ARGS...
  local name=$1 code=$2 out_pattern=$3 err_pattern=$4
  shift 5
  local out err actual
  out=$(mktemp) err=$(mktemp)
  "$@" >"$out" 2>"$err"
  actual=$?
  if [ "$actual" -ne "$code" ] || ! matches "$out" "$out_pattern" || ! matches "$err" "$err_pattern"; then
    echo "FAIL $name: exit $actual (want $code)"
    echo "  stdout: $(head -c 400 "$out")"
    echo "  stderr: $(head -c 400 "$err")"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
  rm -f "$out" "$err"
}

check "json report of the overview example" 0 \
  '"percent":"  91.0 %  ","colour":"blue","volume":"4395 : JRS2014"' EMPTY -- \
  "$quindo" --report=json /Sex=M /Age=45 /Setake=170 /VC=4000
check "text report" 0 '4395 : JRS2014' EMPTY -- "$quindo" --report /Sex=M /Age=45 /Setake=170 /VC=4000
check "keys are never errors" 0 '"fields":\{"age":"-x","height":"/what","vc":"\*\*\*"\}' EMPTY -- \
  "$quindo" --report=json /Age=-x /Setake=/what /Unknown=1
check "help" 0 '/Setake=' EMPTY -- "$quindo" --help
check "-h is help, not a prefill key" 0 '/Setake=' EMPTY -- env -u DISPLAY "$quindo" -h
check "text report header: each value once with its unit" 0 'age 70 y  height 165\.5 cm  VC 2800 cc$' EMPTY -- \
  "$quindo" --report /Sex=M /Age=70 /Setake=165.5cm /VC=2800
check "a prefill the field reads differently gives no line" 0 '"lines":\[\]' EMPTY -- \
  "$quindo" --report=json /Sex=M /Age=70 /Setake=165 /VC=2,800
check "version" 0 'Quindo ver\.3' EMPTY -- "$quindo" --version
check "unknown option" 2 EMPTY "unknown option '--frobnicate'" -- "$quindo" --frobnicate
check "no display" 2 EMPTY 'DISPLAY.*--report' -- env -u DISPLAY "$quindo" /Age=45
check "unreachable display" 2 EMPTY 'DISPLAY=:9876.*--report' -- env DISPLAY=:9876 "$quindo"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
