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

struct BatchRun {
  RiskFactorTable startTable = MakeRiskFactorTable();
  SplineTable splineTable;
  std::size_t width = 0;                                         // the header's number of columns
  std::array<int, kMeasurementCount + kFactorCount> columnOf{};  // input column, -1 when absent
  std::array<std::vector<std::string>, kMeasurementCount + kFactorCount> columnWords;
  // The folded spellings of each factor's options (index 0: option 0), its labels among them.
  std::array<std::array<std::vector<std::string>, 2>, kFactorCount> optionWords;
  Encoding encoding = Encoding::Undecided;
  char separator = ',';      // between fields, as the header row has it
  bool cp932Output = false;  // the rows are written in CP932 (they are made in UTF-8)
  // UTF-8, each with its column's name: "age: 17-95才です"
  std::array<std::string, kMeasurementCount> rangeMessages;
  std::vector<std::string>
      scoreTexts;  // NumberToText of 0 up to every factor on option 1, made once
};

// A run with its tables loaded, before the header is read.
void PrepareBatchRun(BatchRun& run);

}  // namespace quindo
