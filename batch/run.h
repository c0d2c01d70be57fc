// What a run of the batch knows besides its rows: the tables it computes with, the header's
// columns and the encoding. Read-only while the workers compute the rows.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "batch/cell.h"
#include "batch/columns.h"
#include "risk/risk_model.h"
#include "vc/spline_table.h"

namespace quindo {

// No value given one option for every row (-1 each).
inline std::array<int, kValueCount> MakeNoConstants() {
  std::array<int, kValueCount> none{};
  none.fill(-1);
  return none;
}

// A folded name (FoldHeader) a header cell may give a value's column.
struct ColumnWord {
  std::string word;
  bool namesValue = false;  // a caption or name of the value, not a yes/no question (columns.h)
};

struct BatchRun {
  RiskFactorTable startTable = MakeRiskFactorTable();
  SplineTable splineTable;
  std::size_t width = 0;  // the header's number of columns
  // Its columns that are the input's own, copied to the output: all of them, or all but the
  // result columns of an earlier run at its end, which this run's results replace.
  std::size_t ownWidth = 0;
  std::array<int, kValueCount> columnOf{};  // input column, -1 when absent
  // A factor's column asks its yes/no question (named so, or on the command line): the presence
  // marks (○, 有り, 陽性, Checked) are read there.
  std::array<bool, kValueCount> asksQuestion{};
  std::array<std::vector<ColumnWord>, kValueCount> columnWords;
  // From the command line (--column): the header cell that names a value's column (its text,
  // compared folded by FoldText), and a factor's option in every row where the file has no
  // column for it (-1: none).
  std::array<std::string, kValueCount> namedColumn;
  std::array<int, kValueCount> constant = MakeNoConstants();
  long long headerRow = 1;  // the row that holds the header, from 1; the rows above are left out
  bool headerNotFound = false;  // ReadHeader found no sex column there (or an empty row)
  // The folded spellings of each factor's options (index 0: option 0), its labels among them.
  std::array<std::array<std::vector<std::string>, 2>, kFactorCount> optionWords;
  Encoding encoding = Encoding::Undecided;
  char separator = ',';       // between fields, as the header row has it
  bool decimalComma = false;  // with ';' between fields, a comma is the decimal mark
  // The output keeps a ';' input's convention (';' between the fields, a decimal comma in every
  // number written); a comma or tab input gives commas and decimal points.
  char outputSeparator = ',';
  bool cp932Output = false;  // the rows are written in CP932 (they are made in UTF-8)
  // UTF-8, each with its column's name: "age: 17-95才です"
  std::array<std::string, kMeasurementCount> rangeMessages;
  std::vector<std::string>
      scoreTexts;  // NumberToText of 0 up to every factor on option 1, made once
};

// A run with its tables loaded, before the header is read.
void PrepareBatchRun(BatchRun& run);

}  // namespace quindo
