#include "batch/header.h"

#include <cstddef>
#include <string_view>

#include "numtext/numtext.h"
#include "platform/text_encoding.h"

namespace quindo {
namespace {

// The column a header cell names, or -1.
int NamedColumn(const BatchRun& run, const Cell& cell) {
  const std::string_view trimmed = TrimBlanks(cell.cp932);
  const std::string lower = LowerAscii(trimmed);
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    std::string_view caption = kColumnNames[i].caption;
    if (i >= kMeasurementCount) caption = run.startTable.factors[i - kMeasurementCount].caption;
    if (lower == kColumnNames[i].name || trimmed == caption) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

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
    std::string shown;
    constexpr std::size_t kShownColumns = 6;
    constexpr std::size_t kShownBytes = 24;
    for (std::size_t i = 0; i < record.fields.size() && i < kShownColumns; ++i) {
      Decode(run.encoding, record.fields[i], cell);
      std::string text(cell.utf8.substr(0, kShownBytes));
      while (!text.empty() && !IsValidUtf8(text)) text.pop_back();  // no character cut in two
      shown += (i > 0 ? ", '" : "'") + text + (cell.utf8.size() > kShownBytes ? "...'" : "'");
    }
    if (record.fields.size() > kShownColumns) shown += ", ...";
    return "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex; read with "
           "commas (tabs and semicolons give none either), the header has " +
           NumberToText(static_cast<double>(record.fields.size())) +
           (record.fields.size() == 1 ? " column: " : " columns: ") + shown;
  }
  return {};
}

}  // namespace quindo
