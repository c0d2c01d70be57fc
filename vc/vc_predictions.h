// The predicted vital capacity of the patient by each reference equation of vc/equations.h from
// age, height and sex, each rounded to one decimal. Pure arithmetic on the records below; drawing
// the results is shell/vc_display.h's.
#pragma once

#include <array>

#include "vc/equations.h"
#include "vc/spline_table.h"

namespace quindo {

// Age in years, height in cm, measured VC in mL. 0 means not given or rejected.
struct Measurements {
  double age = 0;
  double height = 0;
  double vc = 0;
};

// By equation (the rows of kVcEquations), in mL: 0 where the equation is not computed.
struct VcPredictions {
  // The prediction as the program holds and shows it: the model's value after RoundToTenth.
  std::array<double, kVcEquationCount> held{};
  // The model's value before rounding. JRS2014's is the M of the LLN and the z-score, so that
  // they agree with the published model to the held digit.
  std::array<double, kVcEquationCount> model{};
};

// Whether there is something to compute: (age x height) x VC is a number other than 0. An
// infinite measurement times a 0 one gives NaN, which means a measurement is missing.
bool HasAllMeasurements(const Measurements& m);

// sexChoice is factor 1's choice: 1 selects the male equations, anything else the female ones.
// Each equation is computed where its coverage takes the age (JRS2014 for 16 < age < 91 (male)
// or 16 < age < 94 (female), reading the spline cell of row trunc(age), and only where that row
// has a cell: between 16 and 17 there is no row, and no prediction; JRS2001 for 17 < age < 96;
// Baldwin at every age). ln of 0 or less counts as 0. Any input is accepted; a result may be 0,
// negative or infinite and is stored as it comes.
VcPredictions ComputeVcPredictions(const Measurements& m, int sexChoice, const SplineTable& table);

// Half up at the hundredths digit: both the digit and the tenths come from n = floor(v x 100),
// giving (floor(n / 10) + carry) / 10; for negative v the digit is that of |n| (-2.36 gives
// -2.3). Whole-number steps are done in double precision, exact while |n| < 2^53; a value whose
// hundredfold reaches 2^53 has no hundredths digit to look at and, like a non-finite value,
// comes back unchanged.
double RoundToTenth(double v);

}  // namespace quindo
