#!/usr/bin/python3
"""The batch at a terminal (a pseudo-terminal of this test's): with the terminal on standard input
it says in one line where it reads the CSV from and reads what is typed there up to Ctrl+D; with
standard error on a terminal, a run of more than two seconds draws a progress line there, below the
line that names the columns, with the share of the input read when the input is a file of known
size, and clears it before the summary.

Usage: terminal_test.py PATH_TO_QUINDO   (Linux; Debian's python3)
"""
import os
import pty
import re
import select
import subprocess
import sys
import tempfile
import time

HEADER = b"id,sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc"
ROW = b"A1,M,0,0,0,0,0,0,45,170,4000"
RESULT_COLUMNS = (b"score,band,jrs2014_pred_ml,jrs2014_pct,jrs2014_above_80,jrs2001_pred_ml,"
                  b"jrs2001_pct,jrs2001_above_80,baldwin_pred_ml,baldwin_pct,baldwin_above_80,"
                  b"jrs2014_lln_ml,jrs2014_z,error,not_computed")
RESULTS = b"3,Low,4395.4,91.0,1,4357.0,91.8,1,3840.3,104.2,1,3638.8,-0.83,,"
# The line a run starts with once it has read the header, before any row.
COLUMNS = ("quindo --batch: columns: age='age', height='height', vc='vc', sex='sex', "
           "steroid='steroid', ae_history='ae_history', vc_le_80='vc_le_80', uip_ipf='uip_ipf', "
           "kl6_gt_1000='kl6_gt_1000', surgery='surgery'; passed through: 'id'\n")


def summary(rows, destination="standard output"):
    return ("quindo --batch: %d row%s read, %d computed in full, 0 with input errors, 0 blank or with "
            "results no equation covers\n  scores: %d Low, 0 Mid, 0 High\n"
            "  encoding UTF-8: the whole input is ASCII\n"
            "  written to %s in UTF-8 with a byte-order mark: the input is ASCII, and Excel reads a "
            "CSV without the mark in the PC's code page (CP932 on a Japanese one)\n"
            % (rows, "" if rows == 1 else "s", rows, rows, destination))


def read_terminal(master, process):
    """Everything written to the terminal until the process ends, its line ends as the program
    wrote them (the terminal writes CRLF for LF)."""
    text = b""
    while True:
        ready, _, _ = select.select([master], [], [], 0.1)
        if ready:
            try:
                piece = os.read(master, 65536)
            except OSError:  # EIO: no process holds the terminal any more
                piece = b""
            if not piece and process.poll() is not None:
                break
            text += piece
        elif process.poll() is not None:
            break
    return text.replace(b"\r\n", b"\n").decode()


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
    if run.returncode != 0 or out != expected or err.decode() != COLUMNS + summary(1):
        problems.append(f"typed input: exit {run.returncode}, out {out!r}, err {err!r}")


def progress(quindo, work, from_file, problems):
    """Its output held back for three seconds, the run lasts more than two: at least one block of
    rows is written after that and redraws the line."""
    rows = 20000
    path = os.path.join(work, "cohort.csv")
    with open(path, "wb") as f:
        f.write(HEADER + b"\n" + (ROW + b"\n") * rows)
    master, slave = pty.openpty()
    feeder = None
    if from_file:
        source = open(path, "rb")
    else:
        feeder = subprocess.Popen(["cat", path], stdout=subprocess.PIPE)
        source = feeder.stdout
    run = subprocess.Popen([quindo, "--batch"], stdin=source, stdout=subprocess.PIPE,
                           stderr=slave)
    source.close()
    os.close(slave)
    time.sleep(3)
    out = run.stdout.read()
    shown = read_terminal(master, run)
    run.wait(timeout=60)
    os.close(master)
    if feeder:
        feeder.wait()
    kind = "from a file" if from_file else "from a pipe"
    share = r", \d+ % of the input read" if from_file else ""
    lines = re.fullmatch(re.escape(COLUMNS) + r"((?:\rquindo --batch: \d+ rows so far" + share +
                         r")+)\r( +)\r(.*)", shown, re.S)
    written = out.count(b"\r\n")
    if run.returncode != 0 or written != rows + 1 or not lines:
        problems.append(f"progress {kind}: exit {run.returncode}, {written} lines, "
                        f"terminal {shown[:300]!r}")
        return
    drawn = lines.group(1).split("\r")[1:]
    shares = [int(s) for s in re.findall(r"(\d+) %", lines.group(1))]
    if (len(lines.group(2)) != max(len(line) for line in drawn) or
            any(not 0 < s <= 100 for s in shares) or shares != sorted(shares) or
            lines.group(3) != summary(rows)):
        problems.append(f"progress {kind}: terminal {shown!r}")


def main():
    quindo = sys.argv[1]
    problems = []
    typed_input(quindo, problems)
    with tempfile.TemporaryDirectory() as work:
        for from_file in (True, False):
            progress(quindo, work, from_file, problems)
    for problem in problems:
        print("FAIL " + problem)
    print(f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
