#include "batch/header.h"

#include <cstddef>
#include <string_view>

#include "numtext/numtext.h"
#include "platform/text_encoding.h"

namespace quindo {
namespace {

// The column a header cell names, or -1.
int NamedColumn(const BatchRun& run, const Cell& cell) {
  const std::string folded = FoldHeader(cell.utf8);
  for (std::size_t i = 0; i < run.columnWords.size(); ++i) {
    for (const std::string& word : run.columnWords[i]) {
      if (folded == word) return static_cast<int>(i);
    }
  }
  return -1;
}

// What the header looked like: its number of columns and the first six, cut at 24 bytes.
std::string DescribeHeader(const BatchRun& run, const CsvRecord& record) {
  std::string shown;
  constexpr std::size_t kShownColumns = 6;
  constexpr std::size_t kShownBytes = 24;
  Cell cell;
  for (std::size_t i = 0; i < record.fields.size() && i < kShownColumns; ++i) {
    Decode(run.encoding, record.fields[i], cell);
    std::string text(cell.utf8.substr(0, kShownBytes));
    while (!text.empty() && !IsValidUtf8(text)) text.pop_back();  // no character cut in two
    shown += (i > 0 ? ", '" : "'") + text + (cell.utf8.size() > kShownBytes ? "...'" : "'");
  }
  if (record.fields.size() > kShownColumns) shown += ", ...";
  return "the header has " + NumberToText(static_cast<double>(record.fields.size())) +
         (record.fields.size() == 1 ? " column: " : " columns: ") + shown;
}

}  // namespace

void PrepareColumnWords(BatchRun& run) {
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    std::vector<std::string>& words = run.columnWords[i];
    const std::string_view caption = i < kMeasurementCount
                                         ? kColumnNames[i].caption
                                         : run.startTable.factors[i - kMeasurementCount].caption;
    words = {std::string(kColumnNames[i].name), FoldHeader(Cp932ToUtf8(caption))};
    if (i == kMeasurementCount) words.emplace_back("gender");
  }
}

std::string MissingMeasurementColumns(const BatchRun& run, const CsvRecord& record) {
  std::string missing;
  for (std::size_t i = 0; i < kMeasurementCount; ++i) {
    if (run.columnOf[i] >= 0) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(kColumnNames[i].name);
  }
  if (missing.empty()) return {};
  return "no column for " + missing + " (" + DescribeHeader(run, record) +
         "): not given in any row";
}

std::string ReadHeader(BatchRun& run, const CsvRecord& record) {
  if (record.blank) return "the first line (the header) is empty";
  if (record.problem != CsvProblem::None) return "the header row is not well-formed CSV";
  run.columnOf.fill(-1);
  run.width = record.fields.size();
  Cell cell;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    Decode(run.encoding, record.fields[i], cell);
    const int named = NamedColumn(run, cell);
    if (named < 0) continue;
    int& column = run.columnOf[static_cast<std::size_t>(named)];
    if (column >= 0) {
      return "the column '" + std::string(kColumnNames[static_cast<std::size_t>(named)].name) +
             "' is given twice (columns " + NumberToText(column + 1) + " and " +
             NumberToText(static_cast<double>(i) + 1) + ")";
    }
    column = static_cast<int>(i);
  }
  if (run.columnOf[kMeasurementCount] < 0) {
    // 性別; what the header looked like, so that a file of another kind can be told at a glance.
    return "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex; read with "
           "commas (tabs and semicolons give none either), " +
           DescribeHeader(run, record);
  }
  return {};
}

}  // namespace quindo
