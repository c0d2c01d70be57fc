#!/usr/bin/python3
"""The batch on cohorts written by pandas, R, LibreOffice and in Excel's forms (fixtures/, made by
fixtures/make_fixtures.py): each output is read back by pandas in the encoding the input had, and
every cell of every patient is checked: the patient's own cells as the tool wrote them, the
results, the Japanese texts and the notes. The output of an ASCII cohort with rows of gaps is read
back whole by the readers a researcher would use as they are, with no encoding named: pandas,
R's read.csv and data.table's fread.

Usage: fixtures_test.py PATH_TO_QUINDO [wine-run]   (Debian's python3 with python3-pandas, and
Rscript with r-cran-data.table)
"""
import csv
import io
import os
import subprocess
import sys
import tempfile

import pandas as pd

HERE = os.path.dirname(os.path.abspath(__file__))

# Worked by hand (the JRS2014 LLN and z from the model's unrounded M, as the core tests show);
# the steroid adds 3 points, a man 3.
RESULTS = {
    "A1": ["6", "Low", "4395.4", "91.0", "1", "4357.0", "91.8", "1", "3840.3", "104.2", "1",
           "3638.8", "-0.83", "", ""],
    "A2": ["0", "Low", "2675.4", "74.8", "0", "2522.0", "79.3", "0", "2280.1", "87.7", "1",
           "2164.6", "-2.25", "", ""],
    # The steroid is missing: no score; a man of 91 has no JRS2014 value.
    "A3": ["", "", "", "", "", "3074.0", "97.6", "1", "2877.3", "104.3", "1", "", "",
           "steroid not given", "JRS2014 and its LLN and z-score: men 17 to 90"],
    "A4": ["0", "Low", "3065.3", "67.9", "0", "3358.0", "61.9", "0", "3023.3", "68.8", "0",
           "2576.8", "-3.63", "", ""],
    # 3516 / 4395.4 is 79.99 %: shown 80.0, not above 80.
    "A5": ["6", "Low", "4395.4", "80.0", "0", "4357.0", "80.7", "1", "3840.3", "91.6", "1",
           "3638.8", "-1.93", "", ""],
}
NOTES = {"A1": "ｶﾅ", "A2": "再診\n経過良好", "A3": "九十一歳", "A4": "", "A5": "境界"}
SEXES = {"A1": "男", "A2": "女", "A3": "M", "A4": "F", "A5": "男性"}
HEADER = ["患者ID", "性別", "年齢", "身長(cm)", "ＶＣ(cc)", "ステロイド使用の既往", "備考"]
RESULT_COLUMNS = [
    "score", "band", "jrs2014_pred_ml", "jrs2014_pct", "jrs2014_above_80", "jrs2001_pred_ml",
    "jrs2001_pct", "jrs2001_above_80", "baldwin_pred_ml", "baldwin_pct", "baldwin_above_80",
    "jrs2014_lln_ml", "jrs2014_z", "error", "not_computed"]

# The patients' own cells as each tool wrote them, read by pandas as the batch must copy them.
def input_cells(name):
    path = os.path.join(HERE, "fixtures", name)
    if name.endswith(".txt"):  # Excel's Unicode text
        return pd.read_csv(path, encoding="utf-16", sep="\t", dtype=str, keep_default_na=False)
    encoding = "cp932" if "cp932" in name or "sjis" in name else "utf-8-sig"
    return pd.read_csv(path, encoding=encoding, dtype=str, keep_default_na=False)


# Each fixture, the encoding its output must be in (the input's own; UTF-16 comes out as UTF-8
# with a mark) and whether that output starts with a byte-order mark.
FIXTURES = [
    ("pandas_utf8.csv", "utf-8", False),
    ("pandas_cp932.csv", "cp932", False),
    ("pandas_utf8_sig.csv", "utf-8", True),
    ("r_write_csv.csv", "utf-8", False),
    ("readr_write_csv.csv", "utf-8", False),
    ("libreoffice_utf8.csv", "utf-8", False),
    ("libreoffice_sjis.csv", "cp932", False),
    ("excel_cp932.csv", "cp932", False),
    ("excel_unicode.txt", "utf-8", True),
]


# pandas_ascii.csv: each row of the output as every reader must give it back, cell by cell. The
# rows of gaps have every cell, empty; the patient of 96 has the field's Japanese message, after
# its column's name.
ASCII_HEADER = ["id", "sex", "age", "height", "vc", "steroid", "note"] + RESULT_COLUMNS
ASCII_TABLE = [
    ["A1", "M", "45.0", "170.0", "4000.0", "1.0", "seen twice"] + RESULTS["A1"],
    [""] * len(ASCII_HEADER),
    ["A2", "F", "70.0", "155.0", "2000.0", "0.0", ""] + RESULTS["A2"],
    ["A3", "M", "96.0", "170.0", "4000.0", "0.0", "", "3", "Low"] + [""] * 11 +
    ["age: 17-95才です", ""],
    [""] * len(ASCII_HEADER),
    ["A4", "F", "20.0", "153.0", "2080.0", "0.0", ""] + RESULTS["A4"],
]

# R in a UTF-8 locale, as it runs on Linux, macOS and (from R 4.2) Windows; each reader's table
# as tab-separated lines, the header first.
R_READERS = {
    "R read.csv": 'd <- read.csv(f, colClasses = "character")',
    "data.table fread": 'd <- data.table::fread(f, colClasses = "character")',
}
R_DUMP = ('f <- commandArgs(TRUE)[1]; {read}; '
          'write.table(d, stdout(), sep = "\\t", quote = FALSE, row.names = FALSE, na = "<NA>")')


def check_ascii(command, work):
    """The problems of the ASCII cohort's output; an empty list when there are none."""
    out = os.path.join(work, "pandas_ascii.out.csv")
    run = subprocess.run(command + ["--batch", "--quiet", os.path.join(HERE, "fixtures",
                                    "pandas_ascii.csv"), "-o", out], capture_output=True)
    if run.returncode != 1:  # A3 is 96
        return [f"exit {run.returncode}: {run.stderr!r}"]
    data = open(out, "rb").read()
    problems = []
    # Excel opens a CSV by a double-click as UTF-8 only when it starts with the mark; without it,
    # in the PC's code page (CP932 on a Japanese one), which would garble the Japanese messages.
    if not data.startswith(b"\xef\xbb\xbf"):
        problems.append("no byte-order mark")
    widths = {len(row) for row in csv.reader(io.StringIO(data.decode("utf-8-sig"), newline=""))}
    if widths != {len(ASCII_HEADER)}:
        problems.append(f"rows of {sorted(widths)} cells")
    df = pd.read_csv(out, dtype=str, keep_default_na=False)
    tables = {"pandas": [list(df.columns)] + df.values.tolist()}
    for reader, read in R_READERS.items():
        r = subprocess.run(["Rscript", "-e", R_DUMP.format(read=read)] + [out], capture_output=True,
                           env=dict(os.environ, LC_ALL="C.UTF-8"))
        lines = r.stdout.decode("utf-8").split("\n")[:-1]
        tables[reader] = [line.split("\t") for line in lines]
        if r.returncode != 0 or r.stderr:
            problems.append(f"{reader}: exit {r.returncode}, {r.stderr.decode(errors='replace')!r}")
    for reader, table in tables.items():
        if table != [ASCII_HEADER] + ASCII_TABLE:
            problems.append(f"{reader} reads {table}")
    return problems


def main():
    command = sys.argv[1:]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        problems = check_ascii(command, work)
        if problems:
            failures += 1
            print("FAIL pandas_ascii.csv: " + "; ".join(problems))
        else:
            print("ok   pandas_ascii.csv")
        for name, encoding, mark in FIXTURES:
            out = os.path.join(work, name + ".out.csv")
            run = subprocess.run(command + ["--batch", "--quiet", os.path.join(HERE, "fixtures", name),
                                            "-o", out], capture_output=True)
            problems = []
            if run.returncode != 1:  # A3 has no steroid
                problems.append(f"exit {run.returncode}: {run.stderr!r}")
            data = open(out, "rb").read() if os.path.exists(out) else b""
            if data.startswith(b"\xef\xbb\xbf") != mark:
                problems.append("byte-order mark" + (" missing" if mark else " not wanted"))
            try:
                text = data.decode("utf-8-sig" if encoding == "utf-8" else encoding)
                df = pd.read_csv(io.StringIO(text), dtype=str, keep_default_na=False)
            except Exception as e:  # noqa: BLE001 - any failure to read back is the finding
                problems.append(f"pandas cannot read it back: {e}")
                df = None
            if df is not None:
                if list(df.columns) != HEADER + RESULT_COLUMNS:
                    problems.append(f"columns {list(df.columns)}")
                elif list(df["患者ID"]) != list(RESULTS):
                    problems.append(f"ids {list(df['患者ID'])}")
                else:
                    given = input_cells(name)
                    if not df[HEADER].equals(given):
                        problems.append(f"input cells {df[HEADER].values.tolist()}")
                    for _, row in df.iterrows():
                        pid = row["患者ID"]
                        got = [row[c] for c in RESULT_COLUMNS]
                        if got != RESULTS[pid]:
                            problems.append(f"{pid}: {got}")
                        if row["備考"] != NOTES[pid] or row["性別"] != SEXES[pid]:
                            problems.append(f"{pid}: texts {row['性別']!r} {row['備考']!r}")
            if problems:
                failures += 1
                print(f"FAIL {name}: " + "; ".join(problems))
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
