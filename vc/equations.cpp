#include "vc/equations.h"

#include <cmath>
#include <cstddef>

namespace quindo {
namespace {

// The natural logarithm, with 0 for an argument of 0 or less.
double Ln(double x) { return x <= 0 ? 0 : std::log(x); }

// The spline row of an age (its whole years) and column of a sex, or -1 when the table has no
// value there: an age the table does not cover has no JRS2014 prediction rather than a spline
// term of 0.
int SplineRowOf(double age, int column, const SplineTable& table) {
  if (!(age >= 0 && age < kSplineRowCount)) return -1;  // also keeps the truncation inside int
  const int row = static_cast<int>(age);
  if (table.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].empty())
    return -1;
  return row;
}

}  // namespace

// The same digits on Linux and Windows: glibc's and mingw-w64's exp and log are not the same
// functions (over these ranges they differ in the last bit on about 1 input in 1 100 and 1 in
// 4 000), but every prediction is held only after RoundToTenth. A last-bit difference of a
// prediction near 5 000 mL is about 1e-12 mL; it changes the held value only where the exact
// result lies within that distance of a rounding edge (a hundredths digit turning from 4 to 5),
// which edges 0.1 mL apart make a chance of about 1e-11 per prediction. The arithmetic around
// exp and log is IEEE double without fused operations on both, so it agrees exactly.
double Jrs2014Model(bool male, double age, double height, const SplineTable& table) {
  const int column = male ? kSplineMaleColumn : kSplineFemaleColumn;
  const int row = SplineRowOf(age, column, table);
  if (row < 0) return 0;
  const double s = SplineCell(table, row, column);
  if (male)
    return 1000 * std::exp(((-8.8317 + 2.1043 * Ln(height)) - 0.1382 * Ln(age)) + s / 10000);
  return 1000 * std::exp(((-8.0707 + 1.9399 * Ln(height)) - 0.1678 * Ln(age)) + s / 10000);
}

double Jrs2001Model(bool male, double age, double height, const SplineTable&) {
  if (male) return 1000 * (((0.045 * height) - (0.023 * age)) - 2.258);
  return 1000 * (((0.032 * height) - (0.018 * age)) - 1.178);
}

double BaldwinModel(bool male, double age, double height, const SplineTable&) {
  if (male) return (27.63 - 0.112 * age) * height;
  return (21.78 - 0.101 * age) * height;
}

}  // namespace quindo
