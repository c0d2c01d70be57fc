// What the tests of the batch share: a run over text held in memory, with its output and summary,
// and the rows of the output as the tests write them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "tests/text_source.h"

namespace quindo {

inline bool WriteSink(void* context, const char* data, std::size_t size) {
  static_cast<std::string*>(context)->append(data, size);
  return true;
}

struct Outcome {
  int exitCode = 0;
  std::string out;
  std::string message;
  BatchSummary summary;
};

// Most cases are about what the cells hold, not about which factors a file has a column
// for: each factor the file has none for takes option 0, as --column FACTOR=0 gives it.
inline BatchOptions ZeroWhereNoFactorColumn() {
  BatchOptions options;
  // Not = "0": GCC 12 for mingw-w64 at -O2 warns falsely (-Wrestrict) on that form.
  for (std::size_t v = kSexValue + 1; v < kValueCount; ++v)
    options.columns[v] = std::string(1, '0');
  return options;
}

inline Outcome BatchWith(const std::string& input, const BatchOptions& options,
                         std::size_t threads = 0, std::size_t chunk = 1 << 16) {
  TextSource source{input, chunk};
  Outcome outcome;
  outcome.summary = RunBatch(ReadTextSource, &source, WriteSink, &outcome.out, threads, options);
  outcome.exitCode = outcome.summary.exitCode;
  outcome.message = outcome.summary.message;
  return outcome;
}

inline Outcome Batch(const std::string& input, std::size_t threads = 0, std::size_t chunk = 1 << 16,
                     OutputEncoding output = OutputEncoding::AsInput) {
  BatchOptions options = ZeroWhereNoFactorColumn();
  options.output = output;
  return BatchWith(input, options, threads, chunk);
}

// The header, then rows up to their error cell: each gets its empty not_computed cell (a blank
// row stays blank). RawRows takes the rows whole.
inline std::string RawRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\r\n";
  return text;
}

inline std::string Rows(const std::vector<std::string>& rows, char separator = ',') {
  std::string text;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    text += rows[i];
    if (i > 0 && !rows[i].empty()) text += separator;
    text += "\r\n";
  }
  return text;
}

// The header's result columns, and empty result cells of a row that was not computed.
inline const std::string kResults =
    "score,band,jrs2014_pred_ml,jrs2014_pct,jrs2014_above_80,jrs2001_pred_ml,jrs2001_pct,"
    "jrs2001_above_80,baldwin_pred_ml,baldwin_pct,baldwin_above_80,jrs2014_lln_ml,jrs2014_z,error,"
    "not_computed";
inline const std::string kNoResults(13, ',');

// The header's result columns as the output of a ';' input names them.
inline const std::string kSemicolonResults =
    "score;band;jrs2014_pred_ml;jrs2014_pct;jrs2014_above_80;jrs2001_pred_ml;jrs2001_pct;"
    "jrs2001_above_80;baldwin_pred_ml;baldwin_pct;baldwin_above_80;jrs2014_lln_ml;jrs2014_z;error;"
    "not_computed";

// The two patients of the worked LLN and z-score cases, computed in full.
inline const std::string kMale45 = "3,Low,4395.4,91.0,1,4357.0,91.8,1,3840.3,104.2,1,3638.8,-0.83,";
// The man of 45 as the output of a ';' input writes him: ';' between the cells, decimal commas.
inline const std::string kSemicolonMale45 =
    "3;Low;4395,4;91,0;1;4357,0;91,8;1;3840,3;104,2;1;3638,8;-0,83;";
inline const std::string kFemale70 =
    "0,Low,2675.4,74.8,0,2522.0,79.3,0,2280.1,87.7,1,2164.6,-2.25,";

// UTF-8 of the window's texts used below.
// The field's messages, each after its column's name.
inline const std::string kAgeMessage =
    "age: 17-95\xE6\x89\x8D\xE3\x81\xA7\xE3\x81\x99";  // 17-95才です
inline const std::string kHeightMessage =
    "height: 100-272cm\xE3\x81\xA7\xE3\x81\x99";                                  // 100-272cmです
inline const std::string kVcMessage = "vc: 1000-15000 \xE3\x81\xA7\xE3\x81\x99";  // 1000-15000 です

}  // namespace quindo
