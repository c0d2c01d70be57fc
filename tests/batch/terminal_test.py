#!/usr/bin/python3
"""The batch at a terminal (a pseudo-terminal of this test's): with the terminal on standard input
it says in one line where it reads the CSV from and reads what is typed there up to Ctrl+D.

Usage: terminal_test.py PATH_TO_QUINDO   (Linux; Debian's python3)
"""
import os
import pty
import select
import subprocess
import sys

HEADER = b"id,sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc"
ROW = b"A1,M,0,0,0,0,0,0,45,170,4000"
RESULT_COLUMNS = (b"score,band,jrs2014_pred_ml,jrs2014_pct,jrs2014_above_80,jrs2001_pred_ml,"
                  b"jrs2001_pct,jrs2001_above_80,baldwin_pred_ml,baldwin_pct,baldwin_above_80,"
                  b"jrs2014_lln_ml,jrs2014_z,error,not_computed")
RESULTS = b"3,Low,4395.4,91.0,1,4357.0,91.8,1,3840.3,104.2,1,3638.8,-0.83,,"


SUMMARY = ("quindo --batch: 1 row read, 1 computed in full, 0 with input errors, 0 blank or with "
           "results no equation covers\n  encoding UTF-8: the whole input is ASCII\n"
           "  output UTF-8 with a byte-order mark: the input is ASCII, and Excel reads a CSV "
           "without the mark in the PC's code page (CP932 on a Japanese one)\n")


def typed_input(quindo, problems):
    master, slave = pty.openpty()
    run = subprocess.Popen([quindo, "--batch"], stdin=slave, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE)
    os.close(slave)
    # The line comes before anything is typed.
    ready, _, _ = select.select([run.stderr], [], [], 30)
    first = run.stderr.readline().decode() if ready else "(nothing in 30 s)"
    want = ("quindo --batch: reading CSV from the terminal: type or paste it, then Ctrl+D; or give "
            "its file: quindo --batch FILE\n")
    if first != want:
        problems.append(f"typed input: the first line is {first!r}")
    os.write(master, HEADER + b"\n" + ROW + b"\n\x04")
    try:
        out, err = run.communicate(timeout=60)
    except subprocess.TimeoutExpired:  # it waits for more after Ctrl+D
        run.kill()
        out, err = run.communicate()
    os.close(master)
    # An ASCII input's output starts with a UTF-8 byte-order mark.
    expected = (b"\xef\xbb\xbf" + HEADER + b"," + RESULT_COLUMNS + b"\r\n" + ROW + b"," + RESULTS +
                b"\r\n")
    if run.returncode != 0 or out != expected or err.decode() != SUMMARY:
        problems.append(f"typed input: exit {run.returncode}, out {out!r}, err {err!r}")


def main():
    quindo = sys.argv[1]
    problems = []
    typed_input(quindo, problems)
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
