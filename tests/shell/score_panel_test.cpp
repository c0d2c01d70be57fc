// The factor buttons, presses on the panel's rows and the drawing of rows and the score box.
#include <string>

#include "shell/panel.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

TEST(FactorForButton, MapsTheSevenButtonIds) {
  EXPECT_EQ(FactorForButton(1006), 0);
  for (int n = 1; n <= kFactorCount; ++n) EXPECT_EQ(FactorForButton(1006 + n), n);
  EXPECT_EQ(FactorForButton(1014), 0);
  EXPECT_EQ(FactorForButton(0), 0);
}

std::string RowText(int n, int choice) {
  const RiskFactorTable table = MakeRiskFactorTable();
  return std::string(table.factors[n - 1].optionLabel[choice]) + "           ";
}

TEST_F(ShellTest, FactorButtonsFollowTheWorkedExampleOfTheScore) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  struct Step {
    int button;
    int factor;
    const char* total;
    COLORREF box;
    COLORREF text;
  };
  for (const Step step : {Step{1009, 3, "8", kCyan, kBlack}, Step{1011, 5, "12", kYellow, kBlue},
                          Step{1013, 7, "16", kRed, kWhite}, Step{1007, 1, "13", kYellow, kBlue}}) {
    SCOPED_TRACE(step.button);
    ui().ClickButton(step.button);
    EXPECT_EQ(TextAt(250, 320), step.total);
    EXPECT_EQ(ScoreBoxColour(), step.box);
    EXPECT_EQ(ColourOfTextAt(250, 320), step.text);
    const int choice = appState.riskFactors.factors[step.factor - 1].choice;
    EXPECT_EQ(TextAt(250, 40 * step.factor), RowText(step.factor, choice));
    EXPECT_EQ(ColourOfTextAt(250, 40 * step.factor), choice == 1 ? kRed : kBlue);
  }
}

TEST_F(ShellTest, AFactorButtonRedrawsOnlyItsRowAndTheTotal) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().ClearSurfaceOps();
  ui().ClickButton(FactorButtonId(6));  // KL-6
  int texts = 0;
  for (const auto& op : ui().SurfaceOps()) {
    if (op.kind != headless::SurfaceOpKind::TextOut) continue;
    ++texts;
    EXPECT_TRUE((op.x == 250 && op.y == 240) || (op.x == 250 && op.y == 320)) << op.y;
  }
  EXPECT_EQ(texts, 2);
  ui().ClickButton(FactorButtonId(6));  // KL-6
  EXPECT_EQ(TextAt(250, 240), RowText(6, 0)) << "two clicks give the row back";
  EXPECT_EQ(TextAt(250, 320), "3");
}

TEST_F(ShellTest, EveryFactorOnGivesTheHighestTotalAndAllOffGivesZero) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  for (int id = 1008; id <= 1013; ++id) ui().ClickButton(id);
  EXPECT_EQ(TextAt(250, 320), "22");
  EXPECT_EQ(ScoreBoxColour(), kRed);
  for (int id = 1007; id <= 1013; ++id) ui().ClickButton(id);
  EXPECT_EQ(TextAt(250, 320), "0");
  EXPECT_EQ(ColourOfTextAt(250, 320), kBlack);
  EXPECT_EQ(ScoreBoxColour(), kCyan);
}

TEST(FactorRowAt, AcceptsOnlyTheUpperHalfOfEachRowBand) {
  struct Case {
    int y, factor;
  };
  for (const Case c :
       {Case{39, 0}, Case{40, 1}, Case{59, 1}, Case{60, 0}, Case{79, 0}, Case{80, 2}, Case{99, 2},
        Case{100, 0}, Case{280, 7}, Case{299, 7}, Case{300, 0}, Case{319, 0}, Case{320, 0},
        Case{440, 0}, Case{0, 0}, Case{-1, 0}, Case{-40, 0}, Case{65535, 0}, Case{65536 + 40, 1}}) {
    EXPECT_EQ(FactorRowAt(c.y), c.factor) << c.y;
  }
}

TEST_F(ShellTest, APressOnARowSwitchesThatFactorAndRedrawsRowAndTotal) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().PressAt(5, 120);
  EXPECT_EQ(appState.riskFactors.factors[2].choice, 1);
  EXPECT_EQ(TextAt(250, 120), RowText(3, 1)) << "redrawn at once";
  EXPECT_EQ(TextAt(250, 320), "8");
  ui().PressAt(300, 139);
  EXPECT_EQ(appState.riskFactors.factors[2].choice, 0) << "any x on the band";
  EXPECT_EQ(TextAt(250, 320), "3");
  for (const int y : {39, 60, 79, 300, 320, 380}) ui().PressAt(10, y);
  EXPECT_EQ(TotalScore(appState.riskFactors), 3) << "presses between and below the rows do nothing";
}

TEST_F(ShellTest, ADoubleClickOnARowCountsOnce) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().DoubleClickAt(20, 200);
  EXPECT_EQ(appState.riskFactors.factors[4].choice, 1);
  EXPECT_EQ(TextAt(250, 320), "7");
}

TEST_F(ShellTest, ARepaintChangesNoChoiceAndRedrawsTheWholePanel) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().ClickButton(FactorButtonId(7));  // the procedure
  ui().ClickButton(IDC_SEX_BUTTON);
  ui().Expose();
  EXPECT_EQ(TextAt(250, 40), RowText(1, 0));
  EXPECT_EQ(TextAt(250, 280), RowText(7, 1));
  EXPECT_EQ(TextAt(250, 320), "4");
  EXPECT_EQ(ui().FillColourAt(382, 10), 0x00F0F0F0u) << "the strip right of the panel";
  EXPECT_EQ(ui().FillColourAt(379, 10), 0x00F5F5F5u);
}

}  // namespace
}  // namespace quindo::testing
