#include "vc/lln.h"

#include <cmath>
#include <cstddef>

#include "vc/lms_table.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

constexpr double kFifthCentileZ = 1.645;

// The S-spline of the whole year of `age`, or nothing outside the sex's rows. The age is checked
// as a double, so no value reaches the conversion to an index unless it lies inside the table.
std::optional<double> SSpline(bool male, double age) {
  const int last = male ? kJrs2014LmsMaleLastAge : kJrs2014LmsFemaleLastAge;
  const double year = std::trunc(age);
  if (!(year >= kJrs2014LmsFirstAge && year <= last)) return std::nullopt;
  const auto i = static_cast<std::size_t>(year - kJrs2014LmsFirstAge);
  return male ? kJrs2014MaleSSpline[i] : kJrs2014FemaleSSpline[i];
}

std::optional<double> Finite(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

Jrs2014Limits ComputeJrs2014Limits(const Measurements& m, int sexChoice, double prediction) {
  const bool male = sexChoice == 1;
  const std::optional<double> spline = SSpline(male, m.age);
  if (!spline || !(prediction > 0) || !std::isfinite(prediction)) return {};
  const Jrs2014LmsCoefficients& c = male ? kJrs2014MaleLms : kJrs2014FemaleLms;
  const double s = std::exp((c.sIntercept + c.sAgeSlope * std::log(m.age)) + *spline);
  const double ls = c.l * s;

  Jrs2014Limits limits;
  const double base = 1 - kFifthCentileZ * ls;
  if (base > 0) {
    const std::optional<double> lln = Finite(prediction * std::pow(base, 1 / c.l));
    if (lln) limits.lln = RoundToTenth(*lln);
  }
  if (m.vc > 0 && std::isfinite(m.vc)) {
    const std::optional<double> z = Finite((std::pow(m.vc / prediction, c.l) - 1) / ls);
    if (z) limits.z = RoundHalfUp(*z, 2);
  }
  return limits;
}

}  // namespace quindo
