// ParseSplineRow on any text, into the loaded table and into an empty one: only cells 1 to 6 of
// the row the text names can change, and they then hold the text's fields as written.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/numtext.h"
#include "tests/fuzz/fuzz_check.h"
#include "vc/spline_table.h"

namespace quindo {
namespace {

// The row named by the text before the first ';', or -1 when the text names none of 0..95.
int NamedRow(std::string_view rowText) {
  const std::size_t separator = rowText.find(';');
  if (separator == std::string_view::npos) return -1;
  const double number = std::trunc(TextToNumber(rowText.substr(0, separator)));
  return number >= 0 && number < kSplineRowCount ? static_cast<int>(number) : -1;
}

void CheckInto(const SplineTable& start, std::string_view rowText, const std::string& shown) {
  SplineTable table = start;
  ParseSplineRow(table, rowText);
  const int named = NamedRow(rowText);

  for (int r = 0; r < kSplineRowCount; ++r) {
    for (int c = 0; c < kSplineColumnCount; ++c) {
      if (r == named && c != 0) continue;
      QUINDO_FUZZ_CHECK(table.cells[r][c] == start.cells[r][c], shown);
    }
  }
  if (named < 0) return;

  const auto& cells = table.cells[named];
  const std::string_view fields = rowText.substr(rowText.find(';') + 1);
  // Cells 1..6 hold the fields after the first ';' one by one, as written; a text with fewer
  // than six fields repeats its last one into the cells after it, and fields after the sixth are
  // dropped.
  const auto separators = static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ';'));
  const std::size_t last = std::min<std::size_t>(separators + 1, kSplineColumnCount - 1);
  std::string joined = cells[1];
  for (std::size_t c = 2; c <= last; ++c) joined += ";" + cells[c];
  if (separators + 1 <= last) {
    QUINDO_FUZZ_CHECK(joined == fields, shown);
  } else {
    QUINDO_FUZZ_CHECK(fields.starts_with(joined + ";"), shown);
  }
  for (std::size_t c = 1; c <= last; ++c) {
    QUINDO_FUZZ_CHECK(cells[c].find(';') == std::string::npos, shown);
  }
  for (std::size_t c = last + 1; c < kSplineColumnCount; ++c) {
    QUINDO_FUZZ_CHECK(cells[c] == cells[last], shown);
  }
  for (int c = 0; c < kSplineColumnCount; ++c) {
    QUINDO_FUZZ_CHECK(!std::isnan(SplineCell(table, named, c)), shown);
  }
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const quindo::SplineTable loaded = [] {
    quindo::SplineTable table;
    quindo::LoadSplineTable(table);
    return table;
  }();
  static const quindo::SplineTable empty = [] {
    quindo::SplineTable table;  // every cell empty
    return table;
  }();
  const std::string_view rowText(reinterpret_cast<const char*>(data), size);
  const std::string shown = quindo::fuzz::Printable(rowText);
  quindo::CheckInto(loaded, rowText, shown);
  quindo::CheckInto(empty, rowText, shown);
  return 0;
}
