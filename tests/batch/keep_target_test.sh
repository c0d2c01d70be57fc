#!/usr/bin/env bash
# Every way a batch run can fail leaves the -o file as it was, removes its temporary file and says
# why in one line on standard error; a run that succeeds replaces the file whole.
# Usage: keep_target_test.sh linux PATH_TO_QUINDO PATH_TO_SYSTEM_ANSWERS_LIBRARY
#        keep_target_test.sh wine PATH_TO_WINE_RUN PATH_TO_QUINDO_EXE
# Under Wine the cases that need POSIX signals, a file size limit or the preloaded system answers
# (shim/system_answers.cpp) are left out, and file names in Japanese and accented Latin are opened
# by their UTF-16 names; tests/win32/batch_files_test.cpp holds the Windows cases of its own.
set -u
kind=$1
shift
if [ "$kind" = wine ]; then quindo=("$1" "$2"); else quindo=("$1") answers=$2; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 022  # the mode a new file gets, against which a kept mode shows
cd "$work" || exit 1
failures=0
passes=0

factors=steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery
printf 'id,sex,age,height,vc,%s\r\nA1,M,45,170,4000,0,0,0,0,0,0\r\n' "$factors" >good.csv
good_row='^A1,M,45,170,4000,0,0,0,0,0,0,3,Low'
printf 'id,age,height,vc\r\nA1,45,170,4000\r\n' >nosex.csv
: >empty.csv
{
  printf 'id,sex,age,height,vc,%s\r\n' "$factors"
  for i in $(seq 1 20000); do printf 'P%d,F,%d,160,2500,0,0,0,0,0,0\r\n' "$i" $((20 + i % 60)); done
} >long.csv
previous='the results of the last run, kept'

fail() {
  echo "FAIL $1: $2"
  echo "  stderr: $(head -c 400 "$work/err")"
  failures=$((failures + 1))
}

# kept NAME CODE STDERR_PATTERN TARGET -- COMMAND...: the command exits with CODE, prints one
# line that matches, leaves TARGET holding "$previous" and no temporary file beside it (nor here).
kept() {
  local name=$1 code=$2 pattern=$3 target=$4
  shift 5
  printf '%s' "$previous" >"$target"
  "$@" >"$work/out" 2>"$work/err"
  local actual=$?
  if [ "$actual" -ne "$code" ]; then fail "$name" "exit $actual (want $code)"
  elif [ "$(cat "$target")" != "$previous" ]; then fail "$name" "the target changed"
  elif [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -Eq -- "$pattern" "$work/err"; then
    fail "$name" "not one line matching '$pattern'"
  elif ls -A . "$(dirname "$target")" | grep -q 'quindo-'; then
    fail "$name" "a temporary file is left: $(ls -A . "$(dirname "$target")" | grep quindo-)"
  else passes=$((passes + 1))
  fi
}

q=("${quindo[@]}" --batch --quiet)  # no line that says how the header was read
kept "an unknown option" 2 "unknown option '--frob'" r.csv -- "${q[@]}" good.csv -o r.csv --frob
kept "a missing input" 2 "cannot open 'none.csv'" r.csv -- "${q[@]}" none.csv -o r.csv
kept "no sex column" 2 "no 'sex' column.*'r.csv' is left as it was" r.csv -- \
  "${q[@]}" nosex.csv -o r.csv
kept "an empty input" 2 "the input is empty.*left as it was" r.csv -- "${q[@]}" empty.csv -o r.csv
kept "the input as -o" 2 "is the input file" same.csv -- "${q[@]}" same.csv -o same.csv
kept "the input as -o, from standard input" 2 "is the input file" same.csv -- \
  sh -c '"$@" <same.csv' sh "${q[@]}" -o same.csv
kept "the input as -o, by another spelling" 2 "is the input file" same.csv -- \
  "${q[@]}" same.csv -o ./same.csv
# Standard output appended to the input would be read again as input, without end.
kept "standard output appended to the input" 2 \
  "^quindo --batch: standard output is the input file 'same.csv' \(see quindo --help\)$" same.csv -- \
  sh -c '"$@" same.csv >>same.csv' sh "${q[@]}"
kept "standard output appended to standard input's file" 2 \
  "standard output and standard input are one file" same.csv -- \
  sh -c '"$@" <same.csv >>same.csv' sh "${q[@]}"

if [ "$kind" = linux ]; then
  ln -s same.csv link.csv
  kept "the input as -o, through a link" 2 "is the input file" same.csv -- \
    "${q[@]}" link.csv -o same.csv
  # A file size limit makes the writes fail as a full disk does (SIGXFSZ ignored: EFBIG).
  kept "a write error" 2 "^quindo --batch: cannot write 'r.csv': File too large; 'r.csv' is left as it was$" r.csv -- \
    sh -c 'trap "" XFSZ; ulimit -f 8; exec "$@"' sh "${q[@]}" long.csv -o r.csv
  # holds_temporary PID PATTERN: the process has a file open whose name matches PATTERN (its
  # temporary file: `#INODE (deleted)` for one with no name).
  holds_temporary() {
    local fd
    for fd in /proc/"$1"/fd/*; do
      # shellcheck disable=SC2254
      case $(readlink "$fd") in $2) return 0 ;; esac
    done
    return 1
  }
  # stopped SIGNAL PATTERN QUINDO...: the input arrives slowly through a pipe, so that SIGNAL comes
  # in the middle of the run, once quindo holds its temporary file (PATTERN) open; $! of a
  # pipeline in the background is its last process, quindo.
  stopped() {
    local signal=$1 pattern=$2
    shift 2
    (cat long.csv; sleep 3) | "$@" &
    local pid=$!
    for _ in $(seq 200); do holds_temporary "$pid" "$pattern" && break; sleep 0.05; done
    kill -"$signal" "$pid"
    wait "$pid"
  }
  unnamed="$work/#* (deleted)"
  for signal in INT TERM HUP; do
    kept "SIG$signal in the middle" 130 "stopped by SIG$signal: the output file is left as it was" \
      r.csv -- stopped "$signal" "$unnamed" "${q[@]}" -o r.csv
  done
  # The same quindo with a few answers of the system put in its mouth.
  answered=(env LD_PRELOAD="$answers" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  # A file system without unnamed files: the temporary file has its dot name from the start, and
  # an interrupt removes it.
  kept "SIGINT in the middle, a named temporary file" 130 \
    "stopped by SIGINT: the output file is left as it was" r.csv -- \
    stopped INT "$work/.r.csv.quindo-*" "${answered[@]}" QUINDO_TEST_NO_TMPFILE=1 "${q[@]}" -o r.csv
  # Killed, it has no chance to remove anything: its temporary file has no name to leave behind.
  mkdir killed
  printf '%s' "$previous" >killed/r.csv
  stopped KILL "$work/killed/#* (deleted)" "${q[@]}" -o killed/r.csv 2>"$work/err"
  code=$?
  if [ "$code" -eq 137 ] && [ "$(ls -A killed)" = r.csv ] && [ "$(cat killed/r.csv)" = "$previous" ]
  then passes=$((passes + 1))
  else fail "SIGKILL in the middle" "exit $code, left: $(ls -A killed | tr '\n' ' ')"
  fi
  # Killed in the moments that can leave its temporary file (here on a file system without
  # unnamed files, where it has its name from the start), a run leaves it; the next run on that
  # target removes it and says so (--quiet keeps that line), and leaves alone the one of a run that is under way, which
  # then ends as it would have.
  mkdir left
  printf '%s' "$previous" >left/r.csv
  stopped KILL "$work/left/.r.csv.quindo-*" "${answered[@]}" QUINDO_TEST_NO_TMPFILE=1 "${q[@]}" \
    -o left/r.csv 2>/dev/null
  leftover=$(ls -A left | grep quindo-)
  "${q[@]}" good.csv -o left/r.csv 2>"$work/err"
  code=$?
  if [ -n "$leftover" ] && [ "$code" -eq 0 ] && [ "$(ls -A left)" = r.csv ] &&
    [ "$(cat "$work/err")" = "quindo --batch: removed '$leftover', the temporary file of an earlier run on 'r.csv' that was stopped before its end" ]
  then passes=$((passes + 1))
  else fail "the next run removes what a killed one left" "exit $code, '$leftover', left: $(ls -A left)"
  fi
  mkfifo feed
  "${answered[@]}" QUINDO_TEST_NO_TMPFILE=1 "${q[@]}" --quiet -o left/r.csv <feed 2>"$work/first" &
  first=$!
  exec 3>feed
  cat long.csv >&3
  for _ in $(seq 200); do holds_temporary "$first" "$work/left/.r.csv.quindo-*" && break; sleep 0.05; done
  "${q[@]}" --quiet good.csv -o left/r.csv 2>"$work/err"
  code=$?
  exec 3>&-
  wait "$first"
  firstCode=$?
  if [ "$code" -eq 0 ] && [ ! -s "$work/err" ] && [ "$firstCode" -eq 0 ] &&
    [ "$(ls -A left)" = r.csv ] && [ "$(wc -l <left/r.csv)" -eq 20001 ]; then
    passes=$((passes + 1))
  else fail "a run under way keeps its temporary file" "exits $code and $firstCode: $(cat "$work/first")"
  fi
  # As a user who may not write it (root may write any file, as `>` does), a read-only file is
  # kept, as is a file in a folder the user may not write; the batch's -o and the report's alike,
  # and an input the user may not read is named with the system's reason.
  as_user=()
  chmod 711 "$work"
  mkdir user
  if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chown nobody:nogroup user
  fi
  "${as_user[@]}" sh -c 'cd user && mkdir folder && : >r.csv >r.txt >folder/r.csv >secret.csv &&
    chmod 444 r.csv r.txt && chmod 555 folder && chmod 000 secret.csv'
  kept "a read-only file, as its user" 2 \
    "^quindo --batch: cannot write 'user/r.csv': Permission denied; 'user/r.csv' is left as it was$" \
    user/r.csv -- "${as_user[@]}" "${q[@]}" good.csv -o user/r.csv
  kept "a report's read-only file, as its user" 2 \
    "^quindo: cannot write 'user/r.txt': Permission denied; 'user/r.txt' is left as it was$" \
    user/r.txt -- "${as_user[@]}" "${quindo[@]}" --report /Age=45 -o user/r.txt
  kept "a file in a folder its user may not write" 2 \
    "^quindo --batch: cannot write 'user/folder/r.csv': Permission denied; 'user/folder/r.csv' is left as it was$" \
    user/folder/r.csv -- "${as_user[@]}" "${q[@]}" good.csv -o user/folder/r.csv
  kept "an input its user may not read" 2 \
    "^quindo --batch: cannot open 'user/secret.csv': Permission denied$" \
    r.csv -- "${as_user[@]}" "${q[@]}" user/secret.csv -o r.csv
  # A target held on a share (rename answers EBUSY) for under two seconds is replaced once it is
  # free; held longer, the run gives up with the system's reason and keeps the target.
  for held in "--batch good.csv" "--report /Sex=M /Age=45 /Setake=170 /VC=4000"; do
    printf '%s' "$previous" >r.csv
    # shellcheck disable=SC2086
    "${quindo[@]}" $held >expected 2>/dev/null
    # shellcheck disable=SC2086
    if "${answered[@]}" QUINDO_TEST_BUSY_FOR_MS=800 "${quindo[@]}" $held -o r.csv 2>"$work/err" &&
      cmp -s r.csv expected && ! ls -A | grep -q quindo-; then passes=$((passes + 1))
    else fail "$held -o, held for 0.8 s" "$(head -c 80 r.csv)"
    fi
  done
  kept "a target held for longer" 2 \
    "^quindo --batch: cannot replace 'r.csv': Device or resource busy \(is the file open in another program\?\); 'r.csv' is left as it was$" \
    r.csv -- "${answered[@]}" QUINDO_TEST_BUSY_FOR_MS=5000 "${q[@]}" good.csv -o r.csv
  kept "a report's target held for longer" 2 \
    "^quindo: cannot replace 'r.txt': Device or resource busy \(is the file open in another program\?\); 'r.txt' is left as it was$" \
    r.txt -- "${answered[@]}" QUINDO_TEST_BUSY_FOR_MS=5000 "${quindo[@]}" --report /Age=45 -o r.txt
  # A target that is no regular file is written as it is, never replaced by a file of the same
  # name (a named pipe here; /dev/null alike).
  mkfifo out.fifo
  timeout 30 cat out.fifo >fifo.got &  # ends even when no writer ever opens the pipe
  reader=$!
  if "${q[@]}" --quiet good.csv -o out.fifo 2>"$work/err" && wait "$reader" && [ -p out.fifo ] &&
    grep -q "$good_row" fifo.got; then passes=$((passes + 1))
  else fail "a named pipe as -o" "$(ls -l out.fifo) $(head -c 80 fifo.got)"
  fi
  # Through a link, the file it names is replaced and the link stays a link.
  printf '%s' "$previous" >real.csv
  ln -s real.csv out-link.csv
  if "${q[@]}" --quiet good.csv -o out-link.csv 2>"$work/err" && [ -L out-link.csv ] &&
    grep -q "$good_row" real.csv; then passes=$((passes + 1))
  else fail "a link as -o" "$(ls -l out-link.csv real.csv)"
  fi
  # The permissions of the file replaced are kept, with an unnamed temporary file and with a named
  # one; a second hard link of the target keeps the old bytes (the name now names a new file).
  for way in unnamed named; do
    printf '%s' "$previous" >r.csv
    chmod 660 r.csv  # the group's write bit, which the umask would take from a new file
    rm -f other-name.csv
    ln r.csv other-name.csv
    run=("${q[@]}")
    [ "$way" = named ] && run=("${answered[@]}" QUINDO_TEST_NO_TMPFILE=1 "${q[@]}")
    if "${run[@]}" good.csv -o r.csv 2>"$work/err" && grep -q "$good_row" r.csv &&
      [ "$(stat -c %a r.csv)" = 660 ] && [ "$(cat other-name.csv)" = "$previous" ] &&
      ! ls -A | grep -q quindo-; then passes=$((passes + 1))
    else fail "a run replaces the target with its mode, $way" "$(stat -c %a r.csv) $(ls -A | tr '\n' ' ')"
    fi
  done
fi

# A complete run replaces the target, and names reach their own files.
cp good.csv 'café.csv'
cp good.csv '患者.csv'
printf '%s' "$previous" >resume.csv
for name in 'café.csv' '患者.csv'; do
  rm -f 'résumé.csv'
  if "${q[@]}" "$name" -o 'résumé.csv' 2>"$work/err" && grep -q "$good_row" 'résumé.csv' &&
    [ "$(cat resume.csv)" = "$previous" ] && ! ls -A | grep -q quindo-; then
    passes=$((passes + 1))
  else
    fail "$name to résumé.csv" "$(ls -A | tr '\n' ' ')"
  fi
done

# The report's -o names its file the same way, and a report that cannot be written whole says so.
report=("${quindo[@]}" --report /Sex=M /Age=45 /Setake=170 /VC=4000)
printf '%s' "$previous" >resume.txt
for name in 'résumé.txt' '患者.txt'; do
  if "${report[@]}" -o "$name" 2>"$work/err" && grep -q '4000' "$name" &&
    [ "$(cat resume.txt)" = "$previous" ] && ! ls -A | grep -q quindo-; then
    passes=$((passes + 1))
  else
    fail "report -o $name" "$(ls -A | tr '\n' ' ')"
  fi
done
if [ "$kind" = linux ]; then
  if ! "${report[@]}" -o /dev/full 2>"$work/err" && grep -q "cannot write '/dev/full'" "$work/err"; then
    passes=$((passes + 1))
  else
    fail "report -o on a full disk gives 2" "$(cat "$work/err")"
  fi
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
