#include "vc/spline_table.h"

#include <cmath>

#include "numtext/numtext.h"

namespace quindo {

void ParseSplineRow(SplineTable& table, std::string_view rowText) {
  const std::size_t firstSeparator = rowText.find(';');
  if (firstSeparator == std::string_view::npos) return;

  // The integer part is checked as a double, so a huge or undefined first field cannot reach the
  // conversion to int; -0.5 names row 0 like 0.5 does.
  const double rowNumber = std::trunc(TextToNumber(rowText.substr(0, firstSeparator)));
  if (!(rowNumber >= 0 && rowNumber < kSplineRowCount)) return;
  auto& row = table.cells[static_cast<std::size_t>(rowNumber)];

  std::string_view remainder = rowText.substr(firstSeparator + 1);
  for (int column = 1; column < kSplineColumnCount; ++column) {
    const std::size_t separator = remainder.find(';');
    if (separator == std::string_view::npos) {
      row[column] = std::string(remainder);  // the remainder stays, so it fills every later cell
    } else {
      row[column] = std::string(remainder.substr(0, separator));
      remainder = remainder.substr(separator + 1);
    }
  }
}

void LoadSplineTable(SplineTable& table) {
  for (std::string_view rowText : SplineRowTexts) ParseSplineRow(table, rowText);
}

double SplineCell(const SplineTable& table, int row, int column) {
  if (row < 0 || row >= kSplineRowCount || column < 0 || column >= kSplineColumnCount) return 0;
  return TextToNumber(table.cells[row][column]);
}

}  // namespace quindo
