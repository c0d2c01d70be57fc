#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "numtext/numtext.h"
#include "risk/risk_model.h"
#include "tests/core_printers.h"

namespace quindo {
namespace {

constexpr std::array<unsigned, kFactorCount> kPoints = {3, 3, 5, 1, 4, 2, 4};

const RiskFactor& Factor(const RiskFactorTable& table, int n) {
  return table.factors[static_cast<std::size_t>(n - 1)];
}

std::array<int, kFactorCount> Choices(const RiskFactorTable& table) {
  std::array<int, kFactorCount> choices{};
  for (std::size_t i = 0; i < choices.size(); ++i) choices[i] = table.factors[i].choice;
  return choices;
}

RiskFactorTable AllOnOption(int option) {
  RiskFactorTable table = MakeRiskFactorTable();
  for (int n = 1; n <= kFactorCount; ++n) SetChoice(table, n, option);
  return table;
}

TEST(RiskFactorTable, StartsMaleWithEveryOtherFactorOnOptionZero) {
  const RiskFactorTable table = MakeRiskFactorTable();
  EXPECT_EQ(Choices(table), (std::array<int, kFactorCount>{1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(TotalScore(table), 3);
  EXPECT_EQ(ClassifyScore(TotalScore(table)), ScoreBand::Low);
}

// Each label opens with the points of its option, so a label and the points it shows cannot
// disagree; option 0 is always the 0-point one. The bytes themselves are checked in
// cp932_literals_test.cpp.
TEST(RiskFactorTable, PointsMatchTheirLabels) {
  const RiskFactorTable table = MakeRiskFactorTable();
  for (int n = 1; n <= kFactorCount; ++n) {
    const RiskFactor& factor = Factor(table, n);
    SCOPED_TRACE(n);
    EXPECT_EQ(factor.points, kPoints[static_cast<std::size_t>(n - 1)]);
    EXPECT_TRUE(factor.optionLabel[0].starts_with("0 : "));
    EXPECT_TRUE(factor.optionLabel[1].starts_with(NumberToText(factor.points) + " : "));
    EXPECT_FALSE(factor.caption.empty());
  }
}

// Starting from all factors on option 0, switching one factor on adds exactly its own points:
// a points value attached to the wrong factor shows here.
TEST(TotalScore, EachFactorAddsOnlyItsOwnPoints) {
  for (int n = 1; n <= kFactorCount; ++n) {
    RiskFactorTable table = AllOnOption(0);
    SetChoice(table, n, 1);
    EXPECT_EQ(TotalScore(table), static_cast<int>(kPoints[static_cast<std::size_t>(n - 1)]))
        << "factor " << n;
  }
}

TEST(TotalScore, RunsFromZeroToTwentyTwo) {
  const RiskFactorTable none = AllOnOption(0);
  EXPECT_EQ(TotalScore(none), 0);
  EXPECT_EQ(ClassifyScore(TotalScore(none)), ScoreBand::Low);
  const RiskFactorTable all = AllOnOption(1);
  EXPECT_EQ(TotalScore(all), 22);
  EXPECT_EQ(ClassifyScore(TotalScore(all)), ScoreBand::High);
}

// From the start-up choices, the buttons of acute exacerbation (3), UIP/IPF (5), the procedure
// (7) and then the sex (1), with the total and its band after each press.
TEST(TotalScore, FollowsASequenceOfFlips) {
  RiskFactorTable table = MakeRiskFactorTable();
  struct Step {
    int factor;
    int newChoice;
    int total;
    ScoreBand band;
  };
  const Step steps[] = {
      {3, 1, 8, ScoreBand::Low},
      {5, 1, 12, ScoreBand::Mid},
      {7, 1, 16, ScoreBand::High},
      {1, 0, 13, ScoreBand::Mid},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(FlipChoice(table, step.factor), step.newChoice) << "factor " << step.factor;
    EXPECT_EQ(TotalScore(table), step.total) << "after factor " << step.factor;
    EXPECT_EQ(ClassifyScore(TotalScore(table)), step.band) << "after factor " << step.factor;
  }
}

// The published bands: up to 10 Low, 11 to 15 Mid, 16 and more High; a total outside 0..22 (which
// no choice gives) takes the band at its end.
TEST(ClassifyScore, BoundsAreStrict) {
  struct Case {
    int total;
    ScoreBand band;
    std::string_view name;
  };
  const Case cases[] = {
      {-1, ScoreBand::Low, "Low"},   {0, ScoreBand::Low, "Low"},    {3, ScoreBand::Low, "Low"},
      {10, ScoreBand::Low, "Low"},   {11, ScoreBand::Mid, "Mid"},   {15, ScoreBand::Mid, "Mid"},
      {16, ScoreBand::High, "High"}, {22, ScoreBand::High, "High"}, {23, ScoreBand::High, "High"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyScore(c.total), c.band) << c.total;
    EXPECT_EQ(ScoreBandName(ClassifyScore(c.total)), c.name) << c.total;
  }
  EXPECT_EQ(kHighestScore, 22);
  EXPECT_EQ(ScoreBandName(static_cast<ScoreBand>(7)), "Low") << "a value that names no band";
}

TEST(FlipChoice, TwoFlipsGiveBackTheTableAndReturnEachNewChoice) {
  for (int n = 1; n <= kFactorCount; ++n) {
    RiskFactorTable table = MakeRiskFactorTable();
    const std::array<int, kFactorCount> before = Choices(table);
    const int first = Factor(table, n).choice;
    EXPECT_EQ(FlipChoice(table, n), 1 - first) << "factor " << n;
    EXPECT_EQ(Factor(table, n).choice, 1 - first) << "factor " << n;
    for (int other = 1; other <= kFactorCount; ++other) {
      if (other != n) {
        EXPECT_EQ(Factor(table, other).choice, before[static_cast<std::size_t>(other - 1)])
            << "factor " << n << " flipped factor " << other;
      }
    }
    EXPECT_EQ(FlipChoice(table, n), first) << "factor " << n;
    EXPECT_EQ(Choices(table), before) << "factor " << n;
  }
}

TEST(SetChoice, SetsTheSexBothWays) {
  RiskFactorTable table = MakeRiskFactorTable();
  SetChoice(table, 1, 0);
  EXPECT_EQ(Factor(table, 1).choice, 0);
  EXPECT_EQ(TotalScore(table), 0);
  SetChoice(table, 1, 0);
  EXPECT_EQ(Factor(table, 1).choice, 0) << "setting the current option keeps it";
  SetChoice(table, 1, 1);
  EXPECT_EQ(Factor(table, 1).choice, 1);
  EXPECT_EQ(TotalScore(table), 3);
}

TEST(SetChoice, AnyOptionOtherThanZeroIsOptionOne) {
  for (const int option : {2, -1, 255}) {
    RiskFactorTable table = AllOnOption(0);
    SetChoice(table, 6, option);
    EXPECT_EQ(Factor(table, 6).choice, 1) << option;
    EXPECT_EQ(TotalScore(table), 2) << option;
  }
}

TEST(RiskFactorTable, NumbersOutsideOneToSevenNameNoFactor) {
  for (const int n : {0, 8, -1, 1007}) {
    RiskFactorTable table = MakeRiskFactorTable();
    const std::array<int, kFactorCount> before = Choices(table);
    SetChoice(table, n, 0);
    SetChoice(table, n, 1);
    EXPECT_EQ(FlipChoice(table, n), 0) << n;
    EXPECT_EQ(Choices(table), before) << n;
  }
}

}  // namespace
}  // namespace quindo
