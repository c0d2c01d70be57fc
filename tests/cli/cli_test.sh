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
check "json report: the JRS2014 LLN and z-score as held" 0 \
  '"lln":\{"jrs2014":3638\.8\},"z":\{"jrs2014":-0\.83\}' EMPTY -- \
  "$quindo" --report=json /Sex=M /Age=45 /Setake=170 /VC=4000
check "json report: null where JRS2014 has no value" 0 '"lln":\{"jrs2014":null\},"z":\{"jrs2014":null\}' \
  EMPTY -- "$quindo" --report=json /Sex=M /Age=92 /Setake=170 /VC=4000
check "text report: the LLN line" 0 '^  JRS2014 lower limit of normal 3638\.8 mL, z-score -0\.83$' EMPTY -- \
  "$quindo" --report /Sex=M /Age=45 /Setake=170 /VC=4000
check "text report: no LLN beyond the table" 0 'lower limit of normal and z-score: not computed' EMPTY -- \
  "$quindo" --report /Sex=M /Age=92 /Setake=170 /VC=4000
check "help" 0 '/Setake=' EMPTY -- "$quindo" --help
check "-h is help, not a prefill key" 0 '/Setake=' EMPTY -- env -u DISPLAY "$quindo" -h
check "text report header: each value once with its unit" 0 'age 70 y  height 165\.5 cm  VC 2800 cc$' EMPTY -- \
  "$quindo" --report /Sex=M /Age=70 /Setake=165.5cm /VC=2800
check "a prefill the field reads differently gives no line" 0 '"lines":\[\]' EMPTY -- \
  "$quindo" --report=json /Sex=M /Age=70 /Setake=165 /VC=2,800
check "help shows the batch" 0 'quindo --batch .*\[--quiet\]' EMPTY -- "$quindo" --help
check "version" 0 'Quindo ver\.3' EMPTY -- "$quindo" --version
# A word that is none of the program's options is ignored like any other text of the line, and
# named on standard error; the keys around it still count.
check "an unknown option is ignored and named" 0 'age 45 y  height 170 cm  VC 4000 cc$' \
  "ignoring '--frobnicate'" -- "$quindo" --report --frobnicate /Sex=M /Age=45 /Setake=170 /VC=4000
check "an unknown option before the report" 0 '"fields":\{"age":"45"' "ignoring '-x'" -- \
  "$quindo" -x --report=json /Age=45
check "an unknown option does not stop the window" 2 EMPTY "ignoring '--frob'" -- \
  env -u DISPLAY "$quindo" --frob /Age=45
check "no display" 2 EMPTY 'DISPLAY.*--report' -- env -u DISPLAY "$quindo" /Age=45
check "unreachable display" 2 EMPTY 'DISPLAY=:9876.*--report' -- env DISPLAY=:9876 "$quindo"

# The batch from files and pipes.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'id,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery\r\n' >"$work/good.csv"
printf 'A1,M,45,170,4000,0,0,0,0,0,0\r\n' >>"$work/good.csv"
printf 'id,sex,age,height,vc\nA1,M,96,170,4000\n' >"$work/rejected.csv"
printf 'id,age\nA1,45\n' >"$work/nosex.csv"
check "batch: a file to standard output, the summary on standard error" 0 \
  '^A1,M,45,170,4000,0,0,0,0,0,0,3,Low,4395\.4,91\.0,1,' '^quindo --batch: 1 row read, 1 computed in full, 0 with' -- \
  "$quindo" --batch "$work/good.csv"
check "batch: --quiet leaves out the summary" 0 '^A1,M,45,170,4000,0,0,0,0,0,0,3,Low' EMPTY -- \
  "$quindo" --batch --quiet "$work/good.csv"
# 𠮷田 as CP932: --quiet still says which cells are written otherwise than they came.
printf 'name,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery\n\360\240\256\267\347\224\260,M,45,170,4000,0,0,0,0,0,0\n' >"$work/kanji.csv"
check "batch: --quiet keeps the characters CP932 cannot hold" 0 'c,M,45,170,4000,0,0,0,0,0,0,3,Low,4395' \
  "^quindo --batch: 1 character that CP932 cannot hold written as '\\?': the first on line 2, column 1 \\('name'\\)$" -- \
  "$quindo" --batch --quiet --output-encoding cp932 "$work/kanji.csv"
# --quiet keeps every line that warns, in the order they come: a run on its own output without
# factor columns, into CP932, replaces the earlier results, names the factors without a column and
# counts the characters CP932 cannot hold.
printf 'name,sex,age,height,vc\n\360\240\256\267\347\224\260,M,45,170,4000\n' >"$work/bare.csv"
"$quindo" --batch --quiet "$work/bare.csv" -o "$work/bare-out.csv" 2>/dev/null
printf '%s\n' "quindo --batch: the last 15 columns are the results of an earlier run (score to not_computed): this run's results replace them" \
  "quindo --batch: no column for steroid, ae_history, vc_le_80, uip_ipf, kl6_gt_1000, surgery (the header has 20 columns: 'name', 'sex', 'age', 'height', 'vc', 'score', ...): not given in any row, so no row has a score; --column steroid=COLUMN names its column, --column steroid=0 gives every row option 0" \
  "quindo --batch: 1 character that CP932 cannot hold written as '?': the first on line 2, column 1 ('name')" >"$work/quiet-lines"
check "batch: --quiet keeps the lines that warn" 0 EMPTY EMPTY -- sh -c \
  '"$0" --batch --quiet --output-encoding cp932 "$1" 2>&1 >/dev/null | cmp - "$2"' "$quindo" \
  "$work/bare-out.csv" "$work/quiet-lines"
check "batch: standard input" 0 '^A1,M,45,170,4000,0,0,0,0,0,0,3,Low,4395\.4' 'encoding UTF-8' -- \
  sh -c '"$0" --batch - <"$1"' "$quindo" "$work/good.csv"
check "batch: a row with an error gives 1" 1 '17-95' '1 with input errors' -- \
  "$quindo" --batch "$work/rejected.csv"
check "batch: no sex column gives 2" 2 EMPTY "no 'sex' column" -- "$quindo" --batch "$work/nosex.csv"
# Which column feeds each value, said before the rows; a factor without a column, and the
# command line that gives it one or an option for every row.
check "batch: the line that says which column feeds which value" 1 '^A1,M,96,170,4000,,,' \
  "^quindo --batch: columns: age='age', .*, sex='sex', steroid: no column, .*; passed through: 'id'$" \
  -- "$quindo" --batch "$work/rejected.csv"
printf 'id,sex,age,height,vc,steroid___1\nA1,M,45,170,4000,1\n' >"$work/checkbox.csv"
check "batch: --column names a column, or gives a factor an option for every row" 0 \
  '^A1,M,45,170,4000,1,6,Low' "steroid='steroid___1', ae_history=0 in every row" -- \
  "$quindo" --batch "$work/checkbox.csv" --column steroid=steroid___1 --column ae_history=0 \
  --column vc_le_80=0 --column uip_ipf=0 --column kl6_gt_1000=0 --column surgery=0
check "batch: --column of no value" 2 EMPTY '--column needs VALUE=NAME, VALUE one of age, .*surgery' \
  -- "$quindo" --batch --column steroids=x "$work/good.csv"
check "batch: --column twice for one value" 2 EMPTY '--column steroid is given twice' -- \
  "$quindo" --batch --column steroid=0 --column steroid=1 "$work/good.csv"
check "batch: --header-row needs a row" 2 EMPTY '--header-row needs the number' -- \
  "$quindo" --batch --header-row 0 "$work/good.csv"
check "help: the names of the batch's columns" 0 '^  steroid +steroid, .*, steroid use,' EMPTY -- \
  "$quindo" --help
# A file error gives the system's reason, and no pointer to the usage.
check "batch: a missing file gives 2" 2 EMPTY \
  "^quindo --batch: cannot open '$work/none.csv': No such file or directory$" -- \
  "$quindo" --batch "$work/none.csv"
check "batch: a folder as input" 2 EMPTY "^quindo --batch: cannot read '$work': Is a directory$" -- \
  "$quindo" --batch "$work"
check "batch: a full disk behind standard output" 2 EMPTY \
  "^quindo --batch: cannot write standard output: No space left on device$" -- \
  sh -c '"$0" --batch "$1" >/dev/full' "$quindo" "$work/good.csv"
check "batch: a full disk as -o" 2 EMPTY \
  "^quindo --batch: cannot write '/dev/full': No space left on device$" -- \
  "$quindo" --batch "$work/good.csv" -o /dev/full
# Input that is no text ends at once, and says so.
check "batch: /dev/zero" 2 EMPTY \
  "^quindo --batch: the input is not CSV text: a NUL byte at byte 1 of its first line$" -- \
  timeout 20 "$quindo" --batch /dev/zero
check "batch: /dev/urandom" 2 EMPTY "^quindo --batch: " -- timeout 20 "$quindo" --batch /dev/urandom
head -c 1100000 /dev/zero | tr '\0' x >"$work/one-line.txt"
check "batch: a file without a line end in its first MiB" 2 EMPTY \
  "^quindo --batch: the input is not CSV text: no line end in its first 1 MiB$" -- \
  "$quindo" --batch "$work/one-line.txt"
check "batch: -o writes the file" 0 EMPTY EMPTY -- \
  "$quindo" --batch --quiet "$work/good.csv" -o "$work/out.csv"
check "batch: the written file" 0 '^A1,M,45,170,4000,0,0,0,0,0,0,3,Low' EMPTY -- cat "$work/out.csv"
check "batch: the output file is not the input" 2 EMPTY 'is the input file' -- \
  "$quindo" --batch "$work/good.csv" -o "$work/good.csv"
check "batch: the input survives that" 0 '^A1,M,45,170,4000,0,0,0,0,0,0$' EMPTY -- tr -d '\r' <"$work/good.csv"
check "batch: an unwritable output gives 2" 2 EMPTY \
  "^quindo --batch: cannot write '$work/no/such/dir.csv': No such file or directory$" -- \
  "$quindo" --batch "$work/good.csv" -o "$work/no/such/dir.csv"
check "batch: unknown option" 2 EMPTY "unknown option '--frob'" -- "$quindo" --batch --frob
check "batch: two input files" 2 EMPTY 'more than one input file' -- "$quindo" --batch a.csv b.csv
check "batch: -o without a name" 2 EMPTY '-o needs a file name' -- "$quindo" --batch "$work/good.csv" -o
check "batch must come first" 2 EMPTY '--batch must come first' -- "$quindo" /Age=45 --batch
check "batch: --help is the help" 0 '\[--output-encoding ENCODING\] \[--quiet\]' EMPTY -- \
  "$quindo" --batch --help
check "batch: -h is the help" 0 '--quiet: no summary' EMPTY -- "$quindo" --batch "$work/good.csv" -h
# The encodings by the names other programs give them, in any case: the bytes of the name in the
# help.
printf 'id,sex,age,height,vc,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,note\nA1,M,45,170,4000,0,0,0,0,0,0,\xe6\x82\xa3\xe8\x80\x85\n' >"$work/ja.csv"
for names in "utf-8 UTF-8 utf8 UTF_8" "utf-8-bom UTF-8-BOM utf-8-sig utf_8_sig" \
  "cp932 CP932 sjis SJIS shift_jis Shift_JIS shift-jis MS932 Windows-31J"; do
  set -- $names
  "$quindo" --batch --quiet "$work/ja.csv" --output-encoding "$1" >"$work/encoded.csv"
  for name in "$@"; do
    check "batch: --output-encoding $name is $1" 0 EMPTY EMPTY -- sh -c \
      '"$0" --batch --quiet "$1" --output-encoding "$2" | cmp - "$3"' "$quindo" "$work/ja.csv" \
      "$name" "$work/encoded.csv"
  done
done
check "batch: an unknown encoding" 2 EMPTY "unknown output encoding 'latin1'" -- \
  "$quindo" --batch "$work/ja.csv" --output-encoding latin1
# Standard error as a whole, for a file to standard output and to -o: the line that names the
# columns, then the summary.
printf 'sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc\nM,0,0,0,0,0,0,45,170,4000\nF,1,1,1,1,1,1,96,155,2000\n' >"$work/two.csv"
summary() {  # summary DESTINATION
  printf '%s\n' "quindo --batch: columns: age='age', height='height', vc='vc', sex='sex', steroid='steroid', ae_history='ae_history', vc_le_80='vc_le_80', uip_ipf='uip_ipf', kl6_gt_1000='kl6_gt_1000', surgery='surgery'; no column passed through" \
    "quindo --batch: 2 rows read, 1 computed in full, 1 with input errors, 0 blank or with results no equation covers" \
    "  scores: 1 Low, 0 Mid, 1 High" "  age: 17-95才です: 1 row, the first on line 3" \
    "  encoding UTF-8: the whole input is ASCII" \
    "  written to $1 in UTF-8 with a byte-order mark: the input is ASCII, and Excel reads a CSV without the mark in the PC's code page (CP932 on a Japanese one)"
}
summary 'standard output' >"$work/summary-stdout"
summary "'$work/two.out'" >"$work/summary-o"
check "batch: the summary, to standard output" 0 EMPTY EMPTY -- sh -c \
  '"$0" --batch "$1" 2>&1 >/dev/null | cmp - "$2"' "$quindo" "$work/two.csv" "$work/summary-stdout"
check "batch: the summary, to -o" 0 EMPTY EMPTY -- sh -c \
  '"$0" --batch "$1" -o "$2" 2>&1 | cmp - "$3"' "$quindo" "$work/two.csv" "$work/two.out" \
  "$work/summary-o"

# The report into a file (-o, for PowerShell, which re-encodes a redirect): the same bytes as on
# standard output, and the file's name is no text of the command line, even where it reads like
# a key.
keys=(/Sex=M /Age=45 /Setake=170 /VC=4000)
check "report -o: text, the bytes of standard output" 0 EMPTY EMPTY -- sh -c \
  '"$0" --report "$@" >"$1/r.txt" && "$0" --report -o "$1/o.txt" "$@" && cmp "$1/r.txt" "$1/o.txt"' \
  "$quindo" "$work" "${keys[@]}"
check "report -o: json, the bytes of standard output" 0 EMPTY EMPTY -- sh -c \
  '"$0" --report=json "$@" >"$1/r.json" && "$0" -o "$1/o.json" --report=json "$@" &&
   cmp "$1/r.json" "$1/o.json"' "$quindo" "$work" "${keys[@]}"
check "report -o: a name that reads like a key is not one" 0 EMPTY EMPTY -- \
  "$quindo" --report=json -o "$work/Age=80" /Age=45
check "report -o: the file holds the key's value" 0 '"fields":\{"age":"45"' EMPTY -- cat "$work/Age=80"
check "report -o without a name" 2 EMPTY '-o needs a file name' -- "$quindo" --report -o
check "report -o: an unwritable file gives 2" 2 EMPTY "cannot write '$work/no/such/r.txt'" -- \
  "$quindo" --report -o "$work/no/such/r.txt" /Age=45
check "-o without a report" 2 EMPTY '-o FILE goes with --report' -- env -u DISPLAY "$quindo" -o "$work/w"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
