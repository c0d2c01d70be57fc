// A failing comparison of an enum of the core or the shell names the enumerator.
#include <gtest/gtest.h>

#include <string>

#include "shell_fixture.h"

namespace quindo::testing {
namespace {

// PrintToString yields the text GoogleTest would put in a failure message for the value, so the
// wording is checked here without making a comparison fail.
TEST(Printers, NameEveryEnumeratorOfTheCoreAndTheShell) {
  // Each row pairs the printed text with the text expected. The rows are written by hand, so a new
  // enumerator goes unchecked until it gets a row. The two casts cover values without a name: they
  // print as the type with the number in brackets, sign kept, so -1 gives "HandOver(-1)".
  const std::pair<std::string, std::string> cases[] = {
      {::testing::PrintToString(ScoreBand::Low), "Low"},
      {::testing::PrintToString(ScoreBand::Mid), "Mid"},
      {::testing::PrintToString(ScoreBand::High), "High"},
      {::testing::PrintToString(static_cast<ScoreBand>(3)), "ScoreBand(3)"},
      {::testing::PrintToString(MeasurementField::Age), "Age"},
      {::testing::PrintToString(MeasurementField::Height), "Height"},
      {::testing::PrintToString(MeasurementField::Vc), "Vc"},
      {::testing::PrintToString(RangeVerdict::Accept), "Accept"},
      {::testing::PrintToString(RangeVerdict::Clear), "Clear"},
      {::testing::PrintToString(RangeVerdict::Reject), "Reject"},
      {::testing::PrintToString(StartOutcome::Running), "Running"},
      {::testing::PrintToString(StartOutcome::Closed), "Closed"},
      {::testing::PrintToString(StartOutcome::Failed), "Failed"},
      {::testing::PrintToString(GuardOutcome::First), "First"},
      {::testing::PrintToString(GuardOutcome::Second), "Second"},
      {::testing::PrintToString(GuardOutcome::NotOurs), "NotOurs"},
      {::testing::PrintToString(GuardOutcome::Unavailable), "Unavailable"},
      {::testing::PrintToString(HandOver::Taken), "Taken"},
      {::testing::PrintToString(HandOver::Refused), "Refused"},
      {::testing::PrintToString(HandOver::NotAnswered), "NotAnswered"},
      {::testing::PrintToString(static_cast<HandOver>(-1)), "HandOver(-1)"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all wrong rows; the
  // expected name in the message tells which row it was.
  for (const auto& [printed, name] : cases) EXPECT_EQ(printed, name);
}

}  // namespace
}  // namespace quindo::testing
