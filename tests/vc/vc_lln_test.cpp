#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/built_in_spline_table.h"
#include "vc/lln.h"
#include "vc/lms_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

constexpr int kFemale = 0;
constexpr int kMale = 1;

Jrs2014Limits LimitsFor(int sex, double age, double height, double vc) {
  const Measurements m{age, height, vc};
  return ComputeJrs2014Limits(m, sex,
                              ComputeVcPredictions(m, sex, BuiltInSplineTable()).held[kJrs2014]);
}

// Worked by hand with python3's mpmath at 50 significant digits from the formulas, with M the
// program's held prediction (its own M-spline cell / 10000, rounded half up to 0.1 mL), S from the
// published S-spline, then LLN and z rounded half up (LLN to 0.1 mL, z to 0.01):
//   sex age   height VC    M (exact)      M held  S               LLN (exact)    z (exact)
//   M   45    170    4000  4395.44978033  4395.4  0.111163384834  3638.77210222  -0.834283558943
//   M   45    170    5000  (as above)                                            1.18563769533
//   M   30    182    6800  5237.23304212  5237.2  0.109332827368  4349.61736305   2.49980506199
//   F   70    155    2000  2675.35837328  2675.4  0.127058529294  2164.67019997  -2.24817747725
//   F   62.5  148.5  1800  2594.0363328   2594.0  0.11698916962   2134.78707834  -3.05223138326
//   M   90.5  165    3000  3093.9305071   3093.9  0.113540931044  2550.63308945  -0.270001369149
// and at the ends of the table:
//   M   17    175    4500  4673.98534545  4674.0  0.104500941321  3914.86262437  -0.360663205983
//   M   90    160    2500  2902.159581    2902.2  0.113512627897  2392.71335439  -1.28082189185
//   F   17    160    3000  3218.14708678  3218.1  0.099797332063  2726.1537977   -0.700093960012
//   F   93    150    1500  1994.60341691  1994.6  0.16468969564   1514.01697654  -1.69950522479
TEST(ComputeJrs2014Limits, CasesWorkedByHandAndTheEndsOfTheTable) {
  struct Case {
    int sex;
    double age, height, vc;
    double lln, z;
  };
  const Case cases[] = {
      {kMale, 45, 170, 4000, 3638.8, -0.83},       {kMale, 45, 170, 5000, 3638.8, 1.19},
      {kMale, 30, 182, 6800, 4349.6, 2.5},         {kFemale, 70, 155, 2000, 2164.7, -2.25},
      {kFemale, 62.5, 148.5, 1800, 2134.8, -3.05}, {kMale, 90.5, 165, 3000, 2550.6, -0.27},
      {kMale, 17, 175, 4500, 3914.9, -0.36},       {kMale, 90, 160, 2500, 2392.7, -1.28},
      {kFemale, 17, 160, 3000, 2726.2, -0.7},      {kFemale, 93, 150, 1500, 1514.0, -1.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sex " << c.sex << " age " << c.age << " height " << c.height
                                    << " VC " << c.vc);
    const Jrs2014Limits limits = LimitsFor(c.sex, c.age, c.height, c.vc);
    ASSERT_TRUE(limits.lln.has_value());
    ASSERT_TRUE(limits.z.has_value());
    // The held values are exactly the doubles nearest to the rounded decimals.
    EXPECT_EQ(*limits.lln, c.lln);
    EXPECT_EQ(*limits.z, c.z);
    EXPECT_EQ(FormatFixed(*limits.z, 2), FormatFixed(c.z, 2));
  }
}

// The LLN and z of the published model come from its unrounded M. Worked by hand as above
// (mpmath, 50 digits): a woman of 20, 153 cm, VC 2080 mL has M 3065.34298906884 mL, held as
// 3065.3, and S 0.104388877799:
//   from M:       LLN 2576.78541207101 -> 2576.8   z -3.62501939315818 -> -3.63
//   from M held:  LLN 2576.74927464500 -> 2576.7   z -3.62489149242058 -> -3.62
// so the held prediction would miss both by one in the last held place.
TEST(ComputeJrs2014Limits, TheUnroundedModelValueGivesThePublishedLimits) {
  const Measurements m{20, 153, 2080};
  const VcPredictions p = ComputeVcPredictions(m, kFemale, BuiltInSplineTable());
  EXPECT_EQ(p.held[kJrs2014], 3065.3);
  EXPECT_NEAR(p.model[kJrs2014], 3065.34298906884, 1e-9);
  EXPECT_EQ(RoundToTenth(p.model[kJrs2014]), p.held[kJrs2014]);
  const Jrs2014Limits model = ComputeJrs2014Limits(m, kFemale, p.model[kJrs2014]);
  ASSERT_TRUE(model.lln && model.z);
  EXPECT_EQ(*model.lln, 2576.8);
  EXPECT_EQ(*model.z, -3.63);
  const Jrs2014Limits held = ComputeJrs2014Limits(m, kFemale, p.held[kJrs2014]);
  ASSERT_TRUE(held.lln && held.z);
  EXPECT_EQ(*held.lln, 2576.7);
  EXPECT_EQ(*held.z, -3.62);
  // No prediction, no model value.
  EXPECT_EQ(ComputeVcPredictions({95, 153, 2080}, kFemale, BuiltInSplineTable()).model[kJrs2014],
            0);
}

// Beyond the published rows there is no value, even when a prediction is handed in: men above 90,
// women above 93, anyone below 17 (an age of 16.5 reads the empty row 16 of the M-spline table).
TEST(ComputeJrs2014Limits, NoValueForAnAgeOutsideTheTable) {
  struct Case {
    int sex;
    double age;
  };
  const Case cases[] = {{kMale, 91},
                        {kMale, 93},
                        {kFemale, 94},
                        {kFemale, 95},
                        {kMale, 16.5},
                        {kFemale, 16.99},
                        {kMale, 0},
                        {kMale, -45},
                        {kMale, std::numeric_limits<double>::quiet_NaN()},
                        {kFemale, std::numeric_limits<double>::infinity()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sex " << c.sex << " age " << c.age);
    const Jrs2014Limits limits = ComputeJrs2014Limits({c.age, 165, 3000}, c.sex, 3000);
    EXPECT_FALSE(limits.lln.has_value());
    EXPECT_FALSE(limits.z.has_value());
  }
  // The last rows themselves, a woman's 91 to 93 included, do give a value.
  EXPECT_TRUE(ComputeJrs2014Limits({90.99, 165, 3000}, kMale, 3000).lln.has_value());
  EXPECT_TRUE(ComputeJrs2014Limits({91, 165, 3000}, kFemale, 3000).lln.has_value());
  EXPECT_TRUE(ComputeJrs2014Limits({93.99, 165, 3000}, kFemale, 3000).lln.has_value());
}

// The LLN needs a prediction only; the z-score also needs a measured VC.
TEST(ComputeJrs2014Limits, NoPredictionNoValueAndNoVcNoZScore) {
  for (const double prediction : {0.0, -1.0, std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()}) {
    const Jrs2014Limits limits = ComputeJrs2014Limits({45, 170, 4000}, kMale, prediction);
    EXPECT_FALSE(limits.lln.has_value()) << prediction;
    EXPECT_FALSE(limits.z.has_value()) << prediction;
  }
  const Jrs2014Limits noVc = LimitsFor(kMale, 45, 170, 0);
  ASSERT_TRUE(noVc.lln.has_value());
  EXPECT_EQ(*noVc.lln, 3638.8);
  EXPECT_FALSE(noVc.z.has_value());
}

// The sex choice follows the prediction's rule: 1 is male, anything else female.
TEST(ComputeJrs2014Limits, AnyChoiceOtherThanOneIsFemale) {
  const Jrs2014Limits female = ComputeJrs2014Limits({70, 155, 2000}, kFemale, 2675.4);
  const Jrs2014Limits other = ComputeJrs2014Limits({70, 155, 2000}, 7, 2675.4);
  ASSERT_TRUE(female.lln && other.lln);
  EXPECT_EQ(*female.lln, 2164.7);
  EXPECT_EQ(*other.lln, *female.lln);
  EXPECT_EQ(*other.z, *female.z);
}

TEST(Jrs2014LmsTable, RowsMatchThePublishedEnds) {
  EXPECT_EQ(kJrs2014MaleSSpline.size(), 74u);    // 17 to 90
  EXPECT_EQ(kJrs2014FemaleSSpline.size(), 77u);  // 17 to 93
  EXPECT_EQ(kJrs2014MaleSSpline.front(), -0.0130538002397165);
  EXPECT_EQ(kJrs2014MaleSSpline.back(), -0.00533262441432614);
  EXPECT_EQ(kJrs2014FemaleSSpline.front(), -0.00747979974263346);
  EXPECT_EQ(kJrs2014FemaleSSpline.back(), 0.247540645162431);
}

// The rounding of the z-score: half up at the third decimal, ties toward +infinity.
TEST(RoundHalfUp, TwoDecimals) {
  struct Case {
    double v, rounded;
  };
  const Case cases[] = {{1.234, 1.23}, {1.2351, 1.24}, {-1.234, -1.23}, {-1.2351, -1.24},
                        {-0.004, 0},   {2.4999, 2.5},  {0, 0},          {-2.998, -3}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfUp(c.v, 2), c.rounded) << c.v;
  EXPECT_FALSE(std::signbit(RoundHalfUp(-0.004, 2)));
}

}  // namespace
}  // namespace quindo
