// The predicted vital capacity of the patient by three reference equations (JRS2014, JRS2001,
// Baldwin) from age, height and sex, each rounded to one decimal. Pure arithmetic on the records
// below; drawing the results is shell/vc_display.h's.
#pragma once

#include "vc/spline_table.h"

namespace quindo {

// Age in years, height in cm, measured VC in mL. 0 means not given or rejected.
struct Measurements {
  double age = 0;
  double height = 0;
  double vc = 0;
};

// Predicted VC in mL after RoundToTenth, 0 where the equation is not computed.
struct VcPredictions {
  double jrs2014 = 0;
  double jrs2001 = 0;
  double baldwin = 0;
  // The JRS2014 model's M before rounding (jrs2014 is its RoundToTenth), 0 where jrs2014 is: the
  // M of the LLN and the z-score, so that they agree with the published model to the held digit.
  // Last, so that {jrs2014, jrs2001, baldwin} still initialises the three held predictions.
  double jrs2014Model = 0;
};

// Whether there is something to compute: (age x height) x VC is a number other than 0. An
// infinite measurement times a 0 one gives NaN, which means a measurement is missing.
bool HasAllMeasurements(const Measurements& m);

// sexChoice is factor 1's choice: 1 selects the male equations, anything else the female ones.
// JRS2014 for 16 < age < 91 (male) or 16 < age < 94 (female), reading the spline cell of row
// trunc(age), and only where that row has a cell (ages 17 and above: between 16 and 17 there is
// no row, and no prediction); JRS2001 for 17 < age < 96; Baldwin at every age. ln of 0 or less
// counts as 0. Any input is accepted; a result may be 0, negative or infinite and is stored as it
// comes.
VcPredictions ComputeVcPredictions(const Measurements& m, int sexChoice, const SplineTable& table);

// Half up at the hundredths digit: both the digit and the tenths come from n = floor(v x 100),
// giving (floor(n / 10) + carry) / 10; for negative v the digit is that of |n| (-2.36 gives
// -2.3). Whole-number steps are done in double precision, exact while |n| < 2^53; a value whose
// hundredfold reaches 2^53 has no hundredths digit to look at and, like a non-finite value,
// comes back unchanged.
double RoundToTenth(double v);

}  // namespace quindo
