#!/usr/bin/python3
"""The batch on cohorts written by pandas, R, LibreOffice and in Excel's forms (fixtures/, made by
fixtures/make_fixtures.py): each output is read back by pandas in the encoding the input had, and
every cell of every patient is checked: the patient's own cells as the tool wrote them, the
results, the Japanese texts and the notes. Those files have a column for the sex and the steroid
alone: as they are, no row has a score (every other factor is named as having no column); with
the other factors given 0 on the command line, the scores. A run on that output gives it again,
byte for byte. Then cohorts of other names and layouts (made by fixtures/make_layout_fixtures.py):
REDCap's exports, R's write.csv2 and pandas with decimal commas, a title above the header. The
output of a ';' cohort keeps its convention (';' between the cells, decimal commas): R's read.csv2,
pandas with sep=';' and decimal=',', and the batch itself read it back with its numbers as
numbers. The output of an ASCII cohort with rows of gaps (its other factors given 0) is read back
whole by the readers a researcher would use as they are, with no encoding named: pandas, R's
read.csv and data.table's fread.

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
OTHER_FACTORS = ["ae_history", "vc_le_80", "uip_ipf", "kl6_gt_1000", "surgery"]
GIVEN_ZERO = [w for f in OTHER_FACTORS for w in ("--column", f + "=0")]


def with_score(results, score, band, error):
    return [score, band] + results[2:13] + [error, results[14]]


# The same files run as they are: no score in any row, and each factor without a column named.
NO_COLUMN = "; ".join(f + ": no column" for f in OTHER_FACTORS)
UNSCORED = {pid: with_score(r, "", "", "; ".join(e for e in (r[13], NO_COLUMN) if e))
            for pid, r in RESULTS.items()}
NOTES = {"A1": "ｶﾅ", "A2": "再診\n経過良好", "A3": "九十一歳", "A4": "", "A5": "境界"}
SEXES = {"A1": "男", "A2": "女", "A3": "M", "A4": "F", "A5": "男性"}
RESULT_COLUMNS = [
    "score", "band", "jrs2014_pred_ml", "jrs2014_pct", "jrs2014_above_80", "jrs2001_pred_ml",
    "jrs2001_pct", "jrs2001_above_80", "baldwin_pred_ml", "baldwin_pct", "baldwin_above_80",
    "jrs2014_lln_ml", "jrs2014_z", "error", "not_computed"]

# The patients' own cells as each tool wrote them, read by pandas as the batch must copy them.
def input_cells(name, sep=",", skiprows=0):
    path = os.path.join(HERE, "fixtures", name)
    if name.endswith(".txt"):  # Excel's Unicode text
        return pd.read_csv(path, encoding="utf-16", sep="\t", dtype=str, keep_default_na=False)
    encoding = "cp932" if "cp932" in name or "sjis" in name else "utf-8-sig"
    return pd.read_csv(path, encoding=encoding, sep=sep, skiprows=skiprows, dtype=str,
                       keep_default_na=False)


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

# The fixtures of make_layout_fixtures.py: the patients with every factor (the steroid 3 points,
# the acute exacerbation 5, the %VC 1, UIP/IPF 4, KL-6 2, the surgery 4, a man 3), the third
# without one of them; the command line each needs, the encoding, its id column, the factor the
# third patient lacks, and how pandas reads the input (separator, rows above the header).
SCORES = {"A1": ("14", "Mid"), "A2": ("12", "Mid"), "A3": ("", ""), "A4": ("1", "Low"),
          "A5": ("22", "High")}
LAYOUTS = [
    ("redcap_raw.csv", ["--column", "steroid=steroid___1"], "utf-8", "record_id", "ae_history",
     ",", 0),
    ("redcap_labels.csv", ["--column", "steroid=Steroid use (choice=Yes)"], "utf-8", "Record ID",
     "ae_history", ",", 0),
    ("r_write_csv2.csv", [], "utf-8", "患者ID", "steroid", ";", 0),
    ("pandas_decimal_comma.csv", [], "utf-8", "id", "steroid", ";", 0),
    ("excel_title_cp932.csv", ["--header-row", "2"], "cp932", "患者ID", "steroid", ",", 1),
]
EARLIER_RESULTS = ("quindo --batch: the last 15 columns are the results of an earlier run (score "
                   "to not_computed): this run's results replace them")


def run_batch(command, path, out, args=(), quiet=True):
    """The batch on one file: its exit code, standard error as text, and the -o file's bytes."""
    if os.path.exists(out):
        os.remove(out)
    run = subprocess.run(command + ["--batch"] + (["--quiet"] if quiet else []) + [path, "-o", out]
                         + list(args), capture_output=True)
    data = open(out, "rb").read() if os.path.exists(out) else b""
    return run.returncode, run.stderr.decode("utf-8", "replace"), data


def read_back(data, encoding, problems, sep=","):
    try:
        text = data.decode("utf-8-sig" if encoding == "utf-8" else encoding)
        return pd.read_csv(io.StringIO(text), sep=sep, dtype=str, keep_default_na=False)
    except Exception as e:  # noqa: BLE001 - any failure to read back is the finding
        problems.append(f"pandas cannot read it back: {e}")
        return None


def check_rows(df, given, id_column, expected, problems):
    """The output holds the input's own cells as pandas reads them, then the expected results."""
    if list(df.columns) != list(given.columns) + RESULT_COLUMNS:
        problems.append(f"columns {list(df.columns)}")
    elif list(df[id_column]) != list(expected):
        problems.append(f"ids {list(df[id_column])}")
    else:
        if not df[list(given.columns)].equals(given):
            problems.append(f"input cells {df[list(given.columns)].values.tolist()}")
        for _, row in df.iterrows():
            got = [row[c] for c in RESULT_COLUMNS]
            if got != expected[row[id_column]]:
                problems.append(f"{row[id_column]}: {got}")


def check_tool_files(command, work):
    failures = 0
    for name, encoding, mark in FIXTURES:
        path = os.path.join(HERE, "fixtures", name)
        problems = []
        given = input_cells(name)
        outputs = {}
        for way, args, expected in (("as it is", [], UNSCORED), ("given 0", GIVEN_ZERO, RESULTS)):
            code, err, data = run_batch(command, path, os.path.join(work, name + ".out.csv"), args)
            outputs[way] = data
            if code != 1:  # A3 has no steroid
                problems.append(f"{way}: exit {code}: {err!r}")
            if data.startswith(b"\xef\xbb\xbf") != mark:
                problems.append(f"{way}: byte-order mark" + (" missing" if mark else " not wanted"))
            df = read_back(data, encoding, problems)
            if df is not None:
                check_rows(df, given, "患者ID", expected, problems)
                for _, row in df.iterrows():
                    pid = row["患者ID"]
                    if row["備考"] != NOTES[pid] or row["性別"] != SEXES[pid]:
                        problems.append(f"{pid}: texts {row['性別']!r} {row['備考']!r}")
        # The output as the input of another run: its results replaced, the same bytes again.
        earlier = os.path.join(work, name + ".earlier.csv")
        with open(earlier, "wb") as f:
            f.write(outputs["given 0"])
        code, err, data = run_batch(command, earlier, os.path.join(work, name + ".again.csv"),
                                    GIVEN_ZERO)
        if code != 1 or data != outputs["given 0"] or EARLIER_RESULTS not in err.splitlines():
            problems.append(f"run on its own output: exit {code}, {err!r}, "
                            f"{'the same bytes' if data == outputs['given 0'] else data[:200]!r}")
        failures += report(name, problems)
    return failures


def decimal_point_twin(name, work):
    """The file as pandas reads it with its decimal commas, written back with points and commas."""
    df = pd.read_csv(os.path.join(HERE, "fixtures", name), sep=";", decimal=",")
    twin = os.path.join(work, name + ".points.csv")
    df.to_csv(twin, index=False)
    return twin


# The result columns that hold numbers; the others (band, error, not_computed) hold text.
NUMBER_COLUMNS = [c for c in RESULT_COLUMNS if c not in ("band", "error", "not_computed")]


def with_decimal_commas(results):
    """Result cells as the output of a ';' cohort writes them: 4395,4 and -0,83."""
    return [cell.replace(".", ",") if column in NUMBER_COLUMNS else cell
            for column, cell in zip(RESULT_COLUMNS, results)]


# R's read.csv2 as it is (';' and decimal commas); each column as a line: its name, its class and,
# for a column of numbers, every value (15 significant digits, <NA> for a gap).
R_CSV2 = ('d <- read.csv2(commandArgs(TRUE)[1], check.names = FALSE); for (n in names(d)) { '
          'x <- d[[n]]; v <- if (is.numeric(x)) ifelse(is.na(x), "<NA>", as.character(x)) '
          'else character(0); cat(paste(c(n, class(x)[1], v), collapse = "\\t"), "\\n", '
          'sep = "") }')


def r_columns(path, problems):
    """Each column as R's read.csv2 reads it: its class and, for numbers, its values as floats."""
    r = subprocess.run(["Rscript", "-e", R_CSV2, path], capture_output=True,
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
    if r.returncode != 0 or r.stderr:
        problems.append(f"R read.csv2: exit {r.returncode}, {r.stderr.decode(errors='replace')!r}")
    columns = {}
    for line in r.stdout.decode("utf-8").split("\n")[:-1]:
        name, kind, *values = line.split("\t")
        columns[name] = (kind, [float("nan") if v == "<NA>" else float(v) for v in values])
    return columns


def pandas_columns(path):
    """Each column as pandas reads it with sep=';' and decimal=',': whether it holds numbers and,
    if so, its values."""
    df = pd.read_csv(path, sep=";", decimal=",")
    return {c: (df[c].dtype.kind in "if", [float(v) for v in df[c]] if df[c].dtype.kind in "if"
                else []) for c in df.columns}


def same_numbers(a, b):
    return len(a) == len(b) and all(x == y or (x != x and y != y) for x, y in zip(a, b))


def check_numbers(path, out, expected, problems):
    """The output of a ';' cohort read back by R's read.csv2 and pandas as they are: every column
    of the input that the reader takes as numbers (the measurements, 62,5 among them) is numbers
    in the output too, with the same values, and so is every result column of numbers, with the
    expected values."""
    ids = list(expected)
    want = {c: [float(expected[pid][i].replace(",", ".") or "nan") for pid in ids]
            for i, c in enumerate(RESULT_COLUMNS) if c in NUMBER_COLUMNS}
    for reader, number_kinds, read in (("R read.csv2", ("numeric", "integer"),
                                        lambda f: r_columns(f, problems)),
                                       ("pandas", (True,), pandas_columns)):
        given, got = read(path), read(out)
        for column, (kind, values) in given.items():
            if kind in number_kinds:
                want[column] = values
        if not any(kind in number_kinds for kind, _ in given.values()):
            problems.append(f"{reader}: no column of numbers in the input")
        for column, values in want.items():
            kind, numbers = got.get(column, (None, []))
            if kind not in number_kinds or not same_numbers(numbers, values):
                problems.append(f"{reader}: {column} is {kind} {numbers}, not {values}")


def check_layouts(command, work):
    failures = 0
    for name, args, encoding, id_column, gap, sep, above in LAYOUTS:
        path = os.path.join(HERE, "fixtures", name)
        problems = []
        expected = {pid: with_score(RESULTS[pid], *SCORES[pid],
                                    gap + " not given" if pid == "A3" else "") for pid in SCORES}
        out = os.path.join(work, name + ".out.csv")
        if sep == ";":  # a sixth patient with decimals: as the same file with decimal points gives
            code, _, data = run_batch(command, decimal_point_twin(name, work), out)
            twin = read_back(data, encoding, problems)
            if twin is not None:
                expected["A6"] = [twin[c].iloc[-1] for c in RESULT_COLUMNS]
                if expected["A6"][0] != "15" or twin[id_column].iloc[-1] != "A6":
                    problems.append(f"the twin's A6: {expected['A6']}")
            # Written in the cohort's own convention: ';' between the cells, decimal commas.
            expected = {pid: with_decimal_commas(r) for pid, r in expected.items()}
        code, err, data = run_batch(command, path, out, args)
        if code != 1:
            problems.append(f"exit {code}: {err!r}")
        df = read_back(data, encoding, problems, sep)
        if df is not None:
            check_rows(df, input_cells(name, sep, above), id_column, expected, problems)
        if sep == ";":
            check_numbers(path, out, expected, problems)
            # The output as the input of another run: its results replaced, the same bytes again.
            again = os.path.join(work, name + ".again.csv")
            code, err, data_again = run_batch(command, out, again, args)
            if code != 1 or data_again != data or EARLIER_RESULTS not in err.splitlines():
                problems.append(f"run on its own output: exit {code}, {err!r}, "
                                f"{'the same bytes' if data_again == data else data_again[:200]!r}")
        failures += report(name, problems)
    return failures


def check_without_options(command, work):
    """Two of the layouts as they are: the REDCap checkbox feeds nothing, and the title row hides
    the header; what the run says about each."""
    problems = []
    out = os.path.join(work, "as-it-is.csv")
    code, err, data = run_batch(command, os.path.join(HERE, "fixtures", "redcap_raw.csv"), out,
                                quiet=False)
    columns = ("quindo --batch: columns: age='age', height='height_cm', vc='vc_ml', sex='sex', "
               "steroid: no column, ae_history='prior_ae', vc_le_80='vc_le_80', uip_ipf='uip', "
               "kl6_gt_1000='kl6_high', surgery='procedure'; passed through: 'record_id', "
               "'steroid___1', 'notes', 'quindo_complete'")
    if code != 1 or err.splitlines()[:1] != [columns]:
        problems.append(f"redcap_raw.csv: exit {code}, {err!r}")
    df = read_back(data, "utf-8", problems)
    if df is not None:
        expected = {pid: with_score(RESULTS[pid], "", "", "steroid: no column" +
                                    ("; ae_history not given" if pid == "A3" else ""))
                    for pid in SCORES}
        check_rows(df, input_cells("redcap_raw.csv"), "record_id", expected, problems)
    code, err, data = run_batch(command, os.path.join(HERE, "fixtures", "excel_title_cp932.csv"),
                                out)
    title = ("quindo --batch: no 'sex' column (or 性別): every equation needs the sex; read with "
             "commas (tabs and semicolons give none either), the header has 12 columns: "
             "'2024年度 肺切除術...', '', '', '', '', '', ...; row 2 reads as a header: "
             "--header-row 2 reads it there; '" + out + "' is left as it was")
    if code != 2 or err.splitlines() != [title] or data:
        problems.append(f"excel_title_cp932.csv: exit {code}, {err!r}")
    return report("without their options", problems)


def report(name, problems):
    if problems:
        print(f"FAIL {name}: " + "; ".join(problems))
        return 1
    print(f"ok   {name}")
    return 0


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
    code, err, data = run_batch(command, os.path.join(HERE, "fixtures", "pandas_ascii.csv"), out,
                                GIVEN_ZERO)
    if code != 1:  # A3 is 96
        return [f"exit {code}: {err!r}"]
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
    with tempfile.TemporaryDirectory() as work:
        failures = (report("pandas_ascii.csv", check_ascii(command, work)) +
                    check_tool_files(command, work) + check_layouts(command, work) +
                    check_without_options(command, work))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
