// The JRS2014 lower limit of normal (the 5th centile) of the VC and the z-score of a measured VC,
// from the LMS parameters of vc/lms_table.h and the program's JRS2014 prediction as M.
#pragma once

#include <optional>

#include "vc/vc_predictions.h"

namespace quindo {

struct Jrs2014Limits {
  std::optional<double> lln;  // mL, rounded by RoundToTenth as the predictions are
  std::optional<double> z;    // rounded half up to two decimals by RoundHalfUp
};

// With M the JRS2014 prediction in mL (the window, the report and the batch pass the unrounded
// model value, VcPredictions::model[kJrs2014], as the published model does; the held, rounded one
// differs from it by up to 0.05 mL, which moves the LLN by up to 0.09 mL and the z by up to
// 0.005), L and S those of the sex at m.age (S-spline of the whole year of age):
// LLN = M (1 - 1.645 L S)^(1/L) and z = ((vc / M)^L - 1) / (L S).
// Neither is computed for an age outside the table (men 17 to 90, women 17 to 93, whole years
// of a decimal age included: 90.5 is 90), a prediction of 0 or less, or a result that is not a
// finite number; z also needs a VC above 0. sexChoice 1 is male, anything else female.
Jrs2014Limits ComputeJrs2014Limits(const Measurements& m, int sexChoice, double prediction);

}  // namespace quindo
