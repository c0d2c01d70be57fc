#include "vc/vc_predictions.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quindo {
namespace {

constexpr double kTwoTo53 = 9007199254740992.0;  // every whole number up to 2^53 is a double

}  // namespace

bool HasAllMeasurements(const Measurements& m) {
  const double product = (m.age * m.height) * m.vc;
  return product != 0 && !std::isnan(product);
}

VcPredictions ComputeVcPredictions(const Measurements& m, int sexChoice, const SplineTable& table) {
  const bool male = sexChoice == 1;
  VcPredictions p;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const ReferenceEquation& equation = kVcEquations[e];
    if (!CoversAge(equation.coverage, male, m.age)) continue;
    p.model[e] = equation.model(male, m.age, m.height, table);
    p.held[e] = RoundToTenth(p.model[e]);
  }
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
