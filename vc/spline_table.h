// The age-indexed spline term of the JRS2014 equation: the 79 built-in row texts (ages 17 to 95),
// the 96 x 7 table of cell texts they load into, and the read of a cell through TextToNumber.
// It does not compute any prediction (vc_predictions.h does), and it never validates a row.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace quindo {

inline constexpr int kSplineRowCount = 96;    // rows 0..95, the row number is the age in years
inline constexpr int kSplineColumnCount = 7;  // column 0 is never filled
inline constexpr int kSplineMaleColumn = 5;
inline constexpr int kSplineFemaleColumn = 6;

struct SplineTable {
  std::array<std::array<std::string, kSplineColumnCount>, kSplineRowCount> cells;
};

// "17;-1300.4307;...;-1304.1073" up to "95;-1510.0745;0;-1773.7764;0;0;0", ascending.
extern const std::array<std::string_view, 79> SplineRowTexts;

// Writes cells 1..6 of the row named by the text before the first ';' (the integer part of its
// number, truncated toward zero: "20.9" and "-0.5" name rows 20 and 0). Each cell gets the text up
// to the next ';' unchanged; a row with fewer fields repeats its last field into the remaining
// cells, and fields after the sixth are ignored. A text without ';', or naming a row outside
// 0..95, changes nothing.
void ParseSplineRow(SplineTable& table, std::string_view rowText);

// Parses every built-in row text, in ascending order.
void LoadSplineTable(SplineTable& table);

// TextToNumber of the cell's text; 0 for an empty cell or a row/column outside the table.
double SplineCell(const SplineTable& table, int row, int column);

}  // namespace quindo
