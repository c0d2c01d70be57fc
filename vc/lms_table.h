// The published L and S parts of the JRS2014 LMS equations for VC: the S-spline of each year of
// age (men 17 to 90, women 17 to 93) and the coefficients. Data only; vc/lln.h does the arithmetic.
#pragma once

#include <array>

namespace quindo {

inline constexpr int kJrs2014LmsFirstAge = 17;
inline constexpr int kJrs2014LmsMaleLastAge = 90;
inline constexpr int kJrs2014LmsFemaleLastAge = 93;

// From the same publication as the rows (named in lms_table.cpp).
// S = exp(intercept + ageSlope * ln(age) + S-spline of the whole year of age); L is a constant.
struct Jrs2014LmsCoefficients {
  double l;
  double sIntercept;
  double sAgeSlope;
};

inline constexpr Jrs2014LmsCoefficients kJrs2014MaleLms{0.3464, -2.3730, 0.0450};
inline constexpr Jrs2014LmsCoefficients kJrs2014FemaleLms{0.1268, -2.7071, 0.1447};

// Entry i is the S-spline of age 17 + i.
extern const std::array<double, kJrs2014LmsMaleLastAge - kJrs2014LmsFirstAge + 1>
    kJrs2014MaleSSpline;
extern const std::array<double, kJrs2014LmsFemaleLastAge - kJrs2014LmsFirstAge + 1>
    kJrs2014FemaleSSpline;

}  // namespace quindo
