#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <limits>

#include "tests/built_in_spline_table.h"
#include "vc/spline_table.h"
#include "vc/vc_predictions.h"

namespace quindo {
namespace {

constexpr int kFemale = 0;
constexpr int kMale = 1;
constexpr std::size_t kJrs2001 = VcEquationIndex("JRS2001");
constexpr std::size_t kBaldwin = VcEquationIndex("Baldwin");

VcPredictions Predict(int sex, double age, double height) {
  return ComputeVcPredictions({age, height, 0}, sex, BuiltInSplineTable());
}

// Stored predictions are exactly the doubles nearest to the one-decimal values.
TEST(ComputeVcPredictions, StoredPredictionsForTypicalAndLimitAges) {
  struct Case {
    int sex;
    double age;
    double height;
    std::array<double, kVcEquationCount> held;  // JRS2014, JRS2001, Baldwin
  };
  const Case cases[] = {
      {kMale, 45, 170, {4395.4, 4357.0, 3840.3}},
      {kFemale, 60, 155, {2841.7, 2702.0, 2436.6}},
      {kMale, 30, 180, {5116.9, 5152.0, 4368.6}},
      {kFemale, 50, 160, {3152.4, 3042.0, 2676.8}},
      {kMale, 92, 165, {0, 3051.0, 2858.8}},         // over the male JRS2014 limit
      {kFemale, 17, 160, {3218.1, 0, 3210.1}},       // 17 is not above 17 for JRS2001
      {kMale, 90.5, 170, {3294.5, 3310.5, 2974.0}},  // reads row 90
      {kMale, 91, 170, {0, 3299.0, 2964.5}},
      {kFemale, 93, 150, {1994.6, 1948.0, 1858.1}},  // reads row 93
      {kFemale, 94, 150, {0, 1930.0, 1842.9}},
      {kMale, 95, 100, {0, 57.0, 1699.0}},
      {kFemale, 92, 150, {2014.1, 1966.0, 1873.2}},  // at 92 the female JRS2014 still applies
      // Between 16 and 17 the table has no row: no JRS2014 prediction, as past its end.
      {kFemale, 16.5, 160, {0, 0, 3218.2}},
      {kMale, 16.5, 170, {0, 0, 4382.9}},
      // Whose hundredfold rounds differently from their tenfold (3858.8999999999996,
      // 2550.2 and 2068.2 before rounding): the tenths come from the hundredfold too.
      {kMale, 17, 150, {3379.2, 0, 3858.9}},
      {kMale, 19, 100, {1478.1, 1805.0, 2550.2}},
      {kFemale, 45, 120, {1854.9, 1852.0, 2068.2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.sex == kMale ? "male " : "female ") << c.age << " y " << c.height << " cm");
    const VcPredictions p = Predict(c.sex, c.age, c.height);
    EXPECT_EQ(p.held, c.held);
  }
}

// Near a rounding boundary the order of the operations decides the tenth.
TEST(ComputeVcPredictions, OperationOrderDecidesTheTenthNearABoundary) {
  // 1000 x (((0.045 x 150.31) - (0.023 x 45)) - 2.258) is 3470.9499999999994; scaling each term
  // by 1000 first would give 3470.95 and so 3471.0.
  EXPECT_EQ(Predict(kMale, 45, 150.31).held[kJrs2001], 3470.9);
  // Adding 2.258 to 0.023 x 70 before the subtraction would give 2887.85 and so 2887.9.
  EXPECT_EQ(Predict(kMale, 70, 150.13).held[kJrs2001], 2887.8);
  // (27.63 - 0.112 x 60) x 165 is 3450.15; 27.63 x 165 - 0.112 x 60 x 165 is 3450.1499999999996.
  EXPECT_EQ(Predict(kMale, 60, 165).held[kBaldwin], 3450.2);
  // (21.78 - 0.101 x 60) x 166.25 is 2613.4500000000003; distributed it is 2613.45.
  EXPECT_EQ(Predict(kFemale, 60, 166.25).held[kBaldwin], 2613.5);
}

TEST(ComputeVcPredictions, EveryChoiceOtherThanOneIsFemale) {
  const VcPredictions female = Predict(kFemale, 60, 155);
  for (int choice : {2, -1, 255}) {
    const VcPredictions p = Predict(choice, 60, 155);
    EXPECT_EQ(p.held, female.held) << choice;
    EXPECT_EQ(p.model, female.model) << choice;
  }
  EXPECT_NE(Predict(kMale, 60, 155).held[kJrs2014], female.held[kJrs2014]);
}

// Every limit is strict at both ends; just inside a limit the equation is computed, except that
// JRS2014 needs a row of the table, which starts at 17.
TEST(ComputeVcPredictions, AgeLimitsAreStrict) {
  struct Case {
    int sex;
    double age;
    bool jrs2014;
    bool jrs2001;
  };
  const Case cases[] = {
      {kMale, 16, false, false},      {kMale, 16.001, false, false}, {kMale, 16.999, false, false},
      {kMale, 17, true, false},       {kMale, 17.001, true, true},   {kMale, 90.999, true, true},
      {kMale, 91, false, true},       {kFemale, 16, false, false},   {kFemale, 16.5, false, false},
      {kFemale, 17, true, false},     {kFemale, 93.999, true, true}, {kFemale, 94, false, true},
      {kFemale, 95.999, false, true}, {kFemale, 96, false, false},   {kMale, 96, false, false},
      {kMale, 0, false, false},       {kMale, -20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.sex == kMale ? "male " : "female ") << c.age);
    const VcPredictions p = Predict(c.sex, c.age, 170);
    EXPECT_EQ(p.held[kJrs2014] != 0, c.jrs2014);
    EXPECT_EQ(p.held[kJrs2001] != 0, c.jrs2001);
    EXPECT_GT(p.held[kBaldwin], 0);  // Baldwin at every age
  }
}

// Each equation holds its model's value and that value rounded; one it does not compute holds 0
// for both.
TEST(ComputeVcPredictions, HoldsTheModelValueAndItsRounding) {
  const VcPredictions p = Predict(kMale, 45, 170.37);
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    SCOPED_TRACE(kVcEquations[e].name);
    EXPECT_NE(p.model[e], p.held[e]);
    EXPECT_EQ(p.held[e], RoundToTenth(p.model[e]));
  }
  const VcPredictions old = Predict(kMale, 96, 170);
  EXPECT_EQ(old.model[kJrs2014], 0);
  EXPECT_EQ(old.model[kJrs2001], 0);
  EXPECT_EQ(old.held[kBaldwin], RoundToTenth(old.model[kBaldwin]));
}

TEST(ComputeVcPredictions, ReadsTheRowOfTheWholeYearsOfAge) {
  const SplineTable& builtIn = BuiltInSplineTable();
  SplineTable table = builtIn;
  table.cells[45][kSplineMaleColumn] = std::string(1, '0');
  table.cells[45][kSplineFemaleColumn] = std::string(1, '0');
  for (double age : {45.0, 45.5, 45.999}) {
    for (int sex : {kMale, kFemale}) {
      const Measurements m{age, 170, 0};
      EXPECT_NE(ComputeVcPredictions(m, sex, table).held[kJrs2014],
                ComputeVcPredictions(m, sex, builtIn).held[kJrs2014])
          << age << " sex " << sex;
    }
  }
  const Measurements at46{46, 170, 0};
  EXPECT_EQ(ComputeVcPredictions(at46, kMale, table).held[kJrs2014],
            ComputeVcPredictions(at46, kMale, builtIn).held[kJrs2014]);
}

TEST(ComputeVcPredictions, HeightOfZeroOrLessCountsAsLogarithmZero) {
  const VcPredictions zero = Predict(kMale, 45, 0);
  const VcPredictions negative = Predict(kMale, 45, -5);
  // 1000 x exp((-8.8317 - 0.1382 x ln 45) + 0.03108997) is 0.089016...
  EXPECT_EQ(zero.held[kJrs2014], 0.1);
  EXPECT_EQ(negative.held[kJrs2014], 0.1);
  EXPECT_EQ(zero.held[kBaldwin], 0);
  EXPECT_EQ(negative.held[kBaldwin], -112.9);  // from -112.95
  EXPECT_LT(negative.held[kJrs2001], zero.held[kJrs2001]);
}

TEST(ComputeVcPredictions, NegativeResultsAreStoredAsComputed) {
  const VcPredictions p = Predict(kMale, 95, 50);
  EXPECT_EQ(p.held[kJrs2001], -2193.0);
  EXPECT_EQ(p.held[kBaldwin], 849.5);
}

// Values no field accepts, as a command line can give them: the results are defined.
TEST(ComputeVcPredictions, AbsurdInputsGiveDefinedResults) {
  const double inf = std::numeric_limits<double>::infinity();
  const VcPredictions tall = Predict(kMale, 45, 1e20);
  EXPECT_TRUE(std::isfinite(tall.held[kJrs2014]));
  EXPECT_GT(tall.held[kJrs2014], 1e40);
  EXPECT_EQ(tall.held[kJrs2001], 4.5e21);
  EXPECT_EQ(tall.held[kBaldwin], 2.259e21);

  const VcPredictions huge = Predict(kFemale, 50, 1e300);
  EXPECT_EQ(huge.held[kJrs2014], inf);
  EXPECT_EQ(huge.held[kJrs2001], 3.2e301);
  EXPECT_TRUE(std::isfinite(huge.held[kBaldwin]));

  const VcPredictions old = Predict(kMale, 1e300, 170);
  EXPECT_EQ(old.held[kJrs2014], 0);
  EXPECT_EQ(old.held[kJrs2001], 0);
  EXPECT_LT(old.held[kBaldwin], -1e300);

  const VcPredictions undefinedAge = Predict(kMale, std::numeric_limits<double>::quiet_NaN(), 170);
  EXPECT_EQ(undefinedAge.held[kJrs2014], 0);
  EXPECT_EQ(undefinedAge.held[kJrs2001], 0);
  EXPECT_TRUE(std::isnan(undefinedAge.held[kBaldwin]));

  EXPECT_EQ(Predict(kMale, inf, 170).held[kBaldwin], -inf);
  EXPECT_EQ(Predict(kMale, 45, inf).held[kJrs2014], inf);
  EXPECT_EQ(Predict(kMale, 45, -inf).held[kJrs2014], 0.1);
}

TEST(RoundToTenth, HalfUpAtTheHundredthsDigit) {
  struct Case {
    double value;
    double rounded;
  };
  const Case cases[] = {
      {2.349, 2.3},
      {2.35, 2.4},
      {3456.94, 3456.9},
      {3456.95, 3457.0},
      {3456.96, 3457.0},
      {1234.45, 1234.5},
      {0, 0},
      {0.05, 0.1},
      {0.049, 0},
      {4395.449780334635, 4395.4},
      {4356.999999999999, 4357.0},
      {3310.4999999999995, 3310.5},
      {2964.4599999999996, 2964.5},
      {1858.0500000000002, 1858.1},
      {56.99999999999994, 57.0},
      // floor(v x 100) is 385889 and floor(v x 10) 38589: the digit and the tenths both come
      // from 385889, not 3859.0.
      {3858.8999999999996, 3858.9},
      {2550.2, 2550.2},
      {2068.2, 2068.2},
      // Negative values take the digit of |floor(v x 100)| and floor the tenths.
      {-1.26, -1.2},
      {-2.36, -2.3},
      {-2.35, -2.3},
      {-2.349, -2.3},
      {-0.04, -0.1},
      {-2193.0, -2193.0},
      // Well beyond 32-bit hundredfolds, still below 2^53.
      {21474836.475, 21474836.5},
      {90000000000000.26, 90000000000000.3},
      {-90000000000000.26, -90000000000000.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::setprecision(17) << c.value);
    EXPECT_EQ(RoundToTenth(c.value), c.rounded);
  }
}

TEST(RoundToTenth, ValuesWithoutAHundredthsDigitAndNonFiniteValuesComeBackUnchanged) {
  const double inf = std::numeric_limits<double>::infinity();
  const double kept[] = {91000000000000.27,
                         -91000000000000.27,
                         1e15,
                         2.259e21,
                         1e300,
                         -1e300,
                         std::numeric_limits<double>::max(),
                         -std::numeric_limits<double>::max(),
                         inf,
                         -inf};
  for (double v : kept) EXPECT_EQ(RoundToTenth(v), v) << v;
  EXPECT_TRUE(std::isnan(RoundToTenth(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
}  // namespace quindo
