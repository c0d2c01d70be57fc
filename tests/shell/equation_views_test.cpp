// Every place that shows the reference equations shows each row of vc/equations.h, in its
// order, with that equation's own prediction: the window's lines, the chart record, the JSON
// report and the help. A view that keeps a list of its own misses an equation added to the table.
#include <gtest/gtest.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "app/report.h"
#include "app/usage.h"
#include "shell/shown_window.h"
#include "tests/built_in_spline_table.h"
#include "tests/shell/shell_fixture.h"
#include "vc/equations.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

constexpr const char* kKeys = "/Sex=M /Age=45 /Setake=170 /VC=4000";
const Measurements kPatient{45, 170, 4000};
constexpr int kMale = 1;

// The whole-mL volume text of an equation's line: "4395 : JRS2014".
std::string VolumeText(std::size_t e, const VcPredictions& p) {
  return FormatFixed(p.held[e], 0) + " : " + std::string(kVcEquations[e].name);
}

class EquationViews : public testing::ShellTest {
 protected:
  const VcPredictions predictions_ = ComputeVcPredictions(kPatient, kMale, BuiltInSplineTable());
};

TEST_F(EquationViews, TheWorkedExampleHasAPredictionByEveryEquation) {
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    EXPECT_GT(predictions_.held[e], 0) << kVcEquations[e].name;
  }
}

TEST_F(EquationViews, TheWindowAndTheRecordShowALineForEachEquation) {
  ASSERT_EQ(StartWithKeys(kKeys), StartOutcome::Running);
  const std::string record = ResultRecordText(SYSTEMTIME{});
  std::size_t after = 0;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    SCOPED_TRACE(kVcEquations[e].name);
    EXPECT_EQ(TextAt(kVcVolumeX, kVcLineY[e]), VolumeText(e, predictions_));
    const std::size_t at = record.find(VolumeText(e, predictions_) + "  ", after);
    ASSERT_NE(at, std::string::npos) << record;
    after = at;
  }
}

TEST_F(EquationViews, TheJsonReportHasAPredictionAndALineForEachEquation) {
  const nlohmann::ordered_json report = nlohmann::ordered_json::parse(
      RunReport(ReportFormat::Json, std::string("/usr/bin/quindo ") + kKeys));
  nlohmann::ordered_json predictions = nlohmann::ordered_json::object();
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    predictions[std::string(kVcEquations[e].columnPrefix)] = predictions_.held[e];
  }
  EXPECT_EQ(report["predictions"], predictions);
  ASSERT_EQ(report["lines"].size(), kVcEquationCount);
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    EXPECT_EQ(report["lines"][e]["equation"], kVcEquations[e].name);
    EXPECT_EQ(report["lines"][e]["volume"], VolumeText(e, predictions_));
  }
}

TEST_F(EquationViews, TheHelpNamesEachEquationInItsSentence) {
  const std::string help = UsageText();
  const std::string start = "and computes %VC by the ";
  const std::size_t begin = help.find(start);
  ASSERT_NE(begin, std::string::npos) << help;
  const std::size_t end = help.find(" equations.\n", begin);
  ASSERT_NE(end, std::string::npos) << help;
  std::string rest = help.substr(begin + start.size(), end - begin - start.size());
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const std::size_t at = rest.find(kVcEquations[e].name);
    ASSERT_NE(at, std::string::npos) << kVcEquations[e].name << " in '" << rest << "'";
    rest.erase(0, at + kVcEquations[e].name.size());
  }
}

}  // namespace
}  // namespace quindo
