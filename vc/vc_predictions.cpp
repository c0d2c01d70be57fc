#include "vc/vc_predictions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quindo {
namespace {

constexpr double kTwoTo53 = 9007199254740992.0;  // every whole number up to 2^53 is a double

// The natural logarithm, with 0 for an argument of 0 or less.
double Ln(double x) { return x <= 0 ? 0 : std::log(x); }

// The spline row of an age (its whole years) and column of a sex, or -1 when the table has no
// value there: an age the table does not cover has no JRS2014 prediction rather than a spline
// term of 0. The caller has checked 16 < age < 94, so the truncation stays inside int.
int SplineRowOf(double age, int column, const SplineTable& table) {
  const int row = static_cast<int>(age);
  if (row < 0 || row >= kSplineRowCount) return -1;
  if (table.cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)].empty())
    return -1;
  return row;
}

// The same digits on Linux and Windows: glibc's and mingw-w64's exp and log are not the same
// functions (over these ranges they differ in the last bit on about 1 input in 1 100 and 1 in
// 4 000), but every prediction is held only after RoundToTenth. A last-bit difference of a
// prediction near 5 000 mL is about 1e-12 mL; it changes the held value only where the exact
// result lies within that distance of a rounding edge (a hundredths digit turning from 4 to 5),
// which edges 0.1 mL apart make a chance of about 1e-11 per prediction. The arithmetic around
// exp and log is IEEE double without fused operations on both, so it agrees exactly.
double Jrs2014(bool male, double age, double height, double s) {
  if (male)
    return 1000 * std::exp(((-8.8317 + 2.1043 * Ln(height)) - 0.1382 * Ln(age)) + s / 10000);
  return 1000 * std::exp(((-8.0707 + 1.9399 * Ln(height)) - 0.1678 * Ln(age)) + s / 10000);
}

double Jrs2001(bool male, double age, double height) {
  if (male) return 1000 * (((0.045 * height) - (0.023 * age)) - 2.258);
  return 1000 * (((0.032 * height) - (0.018 * age)) - 1.178);
}

double Baldwin(bool male, double age, double height) {
  if (male) return (27.63 - 0.112 * age) * height;
  return (21.78 - 0.101 * age) * height;
}

}  // namespace

bool HasAllMeasurements(const Measurements& m) {
  const double product = (m.age * m.height) * m.vc;
  return product != 0 && !std::isnan(product);
}

VcPredictions ComputeVcPredictions(const Measurements& m, int sexChoice, const SplineTable& table) {
  const bool male = sexChoice == 1;
  const double a = m.age;
  const double h = m.height;
  VcPredictions p;
  if (a > 16 && a < (male ? 91 : 94)) {
    const int column = male ? kSplineMaleColumn : kSplineFemaleColumn;
    const int row = SplineRowOf(a, column, table);
    if (row >= 0) {
      p.jrs2014Model = Jrs2014(male, a, h, SplineCell(table, row, column));
      p.jrs2014 = RoundToTenth(p.jrs2014Model);
    }
  }
  if (a > 17 && a < 96) p.jrs2001 = RoundToTenth(Jrs2001(male, a, h));
  p.baldwin = RoundToTenth(Baldwin(male, a, h));
  return p;
}

double RoundToTenth(double v) {
  if (!std::isfinite(v)) return v;
  const double n = std::floor(v * 100);
  // A hundredfold this large has no hundredths digit left in it: the value is kept as it is.
  if (!(std::fabs(n) < kTwoTo53)) return v;
  // n % 10 with the sign of n (as fmod gives it, -0 included), from n as a whole number: exact
  // below 2^53, and a division instead of the C library's fmod loop.
  const double lastDigit = std::copysign(static_cast<double>(static_cast<std::int64_t>(n) % 10), n);
  double tenths = (n - lastDigit) / 10;  // exact: n truncated to a multiple of ten
  if (lastDigit < 0) tenths -= 1;        // floor, not truncation, for negative n
  const double carry = std::fabs(lastDigit) >= 5 ? 1 : 0;
  return (tenths + carry) / 10;
}

}  // namespace quindo
