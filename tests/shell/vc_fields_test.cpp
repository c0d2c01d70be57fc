// The measurement fields, their checks and messages, and the %VC result lines they refresh.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "input/field_rules.h"
#include "shell_fixture.h"
#include "vc/vc_text.h"

namespace quindo::testing {
namespace {

const std::string kAgeMessage = "17-95\x8D\xCB\x82\xC5\x82\xB7";  // 17-95才です
const std::string kAgeCaption = "\x94\x4E\x97\xEE";               // 年齢
const std::string kHeightMessage = "100-272cm\x82\xC5\x82\xB7";   // 100-272cmです
const std::string kHeightCaption = "\x90\x67\x92\xB7";            // 身長
const std::string kVcMessage = "1000-15000 \x82\xC5\x82\xB7";     // 1000-15000 です

// Moves the focus out of the fields without pressing anything that computes: another field
// gains it (which only reads that field) and then the focus leaves for another window.
void LeaveFields(headless::HeadlessBackend& ui) { ui.FocusNothing(); }

TEST_F(ShellTest, TheRoadOfOneEditEndsInTheThreeResultLines) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().FocusField(IDC_AGE_EDIT);
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "") << "the asterisks go when the field gains the focus";
  EXPECT_EQ(appState.measurements.age, 0);
  ui().TypeText(IDC_AGE_EDIT, "45");
  ui().FocusField(IDC_HEIGHT_EDIT);
  EXPECT_EQ(appState.measurements.age, 45);
  EXPECT_EQ(TextAt(220, 380), "") << "height and VC are still 0";
  ui().TypeText(IDC_HEIGHT_EDIT, "170");
  ui().FocusField(IDC_VC_EDIT);
  ui().TypeText(IDC_VC_EDIT, "4000");
  LeaveFields(ui());
  EXPECT_EQ(TextAt(220, 380), "  91.0 %  ");
  EXPECT_EQ(ColourOfTextAt(220, 380), kBlue);
  EXPECT_EQ(TextAt(280, 380), "4395 : JRS2014");
  EXPECT_EQ(ColourOfTextAt(280, 380), kBlack);
  EXPECT_EQ(TextAt(220, 410), "  91.8 %  ");
  EXPECT_EQ(TextAt(280, 410), "4357 : JRS2001");
  EXPECT_EQ(TextAt(220, 440), " 104.2 %  ");
  EXPECT_EQ(TextAt(280, 440), "3840 : Baldwin");
  EXPECT_TRUE(ui().MessageBoxes().empty());
}

TEST_F(ShellTest, TypingRefusesNonDigitsButPastedTextIsCleanedOnLeaving) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().FocusField(IDC_AGE_EDIT);
  ui().TypeText(IDC_AGE_EDIT, "4a5");
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "45");
  ui().FocusField(IDC_HEIGHT_EDIT);
  ui().PasteText(IDC_HEIGHT_EDIT, "170cm");
  EXPECT_EQ(FieldText(IDC_HEIGHT_EDIT), "170cm") << "a paste is not filtered";
  LeaveFields(ui());
  EXPECT_EQ(FieldText(IDC_HEIGHT_EDIT), "170");
  EXPECT_EQ(appState.measurements.height, 170);
  EXPECT_TRUE(ui().MessageBoxes().empty());
}

TEST_F(ShellTest, LeavingAFieldChecksItsRangeWithItsMessage) {
  struct Case {
    int id;
    std::string pasted;
    double expected;               // the measurement after leaving
    std::string message, caption;  // "" for no message
    std::string shown;             // the field's text after leaving
  };
  const std::vector<Case> cases = {
      {IDC_AGE_EDIT, "17", 17, "", "", "17"},
      {IDC_AGE_EDIT, "95", 95, "", "", "95"},
      {IDC_AGE_EDIT, "16", 0, kAgeMessage, kAgeCaption, "16"},
      {IDC_AGE_EDIT, "96", 0, kAgeMessage, kAgeCaption, "96"},
      {IDC_AGE_EDIT, "0.5", 0, "", "", "0.5"},
      {IDC_AGE_EDIT, "95.5", 0, kAgeMessage, kAgeCaption, "95.5"},
      {IDC_AGE_EDIT, "", 0, "", "", ""},
      {IDC_AGE_EDIT, "0", 0, "", "", "0"},
      {IDC_HEIGHT_EDIT, "100", 100, "", "", "100"},
      {IDC_HEIGHT_EDIT, "272", 272, "", "", "272"},
      {IDC_HEIGHT_EDIT, "99", 0, kHeightMessage, kHeightCaption, "99"},
      {IDC_HEIGHT_EDIT, "273", 0, kHeightMessage, kHeightCaption, "273"},
      {IDC_HEIGHT_EDIT, "170.5.2", 170.5, "", "", "170.5.2"},
      {IDC_VC_EDIT, "1000", 1000, "", "", "1000"},
      {IDC_VC_EDIT, "15000", 15000, "", "", "15000"},
      {IDC_VC_EDIT, "999", 0, kVcMessage, "VC", "999"},
      {IDC_VC_EDIT, "15001", 0, kVcMessage, "VC", "15001"},
      {IDC_VC_EDIT, "1.2.3", 0, kVcMessage, "VC", "1.2.3"},
      {IDC_VC_EDIT, "\x82\x50\x82\x4F\x82\x4F\x82\x4F", 0, "", "", ""},  // １０００ in full width
      {IDC_VC_EDIT, std::string(400, '9'), 0, kVcMessage, "VC", std::string(400, '9')},
      {IDC_VC_EDIT, std::string(310, '0'), 0, "", "", std::string(310, '0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    SCOPED_TRACE(c.pasted.substr(0, 20));
    ASSERT_EQ(Start(), StartOutcome::Running);
    ui().FocusField(c.id);
    ui().PasteText(c.id, c.pasted);
    LeaveFields(ui());
    const double value = c.id == IDC_AGE_EDIT      ? appState.measurements.age
                         : c.id == IDC_HEIGHT_EDIT ? appState.measurements.height
                                                   : appState.measurements.vc;
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(FieldText(c.id), c.shown);
    if (c.message.empty()) {
      EXPECT_TRUE(ui().MessageBoxes().empty());
    } else {
      ASSERT_EQ(ui().MessageBoxes().size(), 1u);
      const headless::MessageBoxRecord& box = ui().MessageBoxes()[0];
      EXPECT_EQ(box.text, c.message);
      EXPECT_EQ(box.caption, c.caption);
      EXPECT_EQ(box.style, MB_OK);
      EXPECT_EQ(box.owner, appState.mainWindow);
    }
  }
}

TEST_F(ShellTest, ComingBackToAFieldReadsItsNormalisedTextUnchecked) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().FocusField(IDC_HEIGHT_EDIT);
  ui().PasteText(IDC_HEIGHT_EDIT, "170.5.2");
  LeaveFields(ui());
  EXPECT_EQ(appState.measurements.height, 170.5);
  ui().FocusField(IDC_HEIGHT_EDIT);
  EXPECT_EQ(FieldText(IDC_HEIGHT_EDIT), "170.52");
  EXPECT_EQ(appState.measurements.height, 170.52);
  // A rejected value stays in the field; gaining the focus again reads it without a check.
  ui().FocusField(IDC_AGE_EDIT);
  ui().PasteText(IDC_AGE_EDIT, "300");
  ui().FocusField(IDC_VC_EDIT);
  ASSERT_EQ(ui().MessageBoxes().size(), 1u);
  EXPECT_EQ(appState.measurements.age, 0);
  ui().FocusField(IDC_AGE_EDIT);
  EXPECT_EQ(appState.measurements.age, 300);
  EXPECT_EQ(ui().MessageBoxes().size(), 1u);
}

TEST_F(ShellTest, TheButtonChecksTheThreeFieldsInOrderThenComputes) {
  ASSERT_EQ(StartWithKeys("/Age=10 /Setake=50 /VC=100"), StartOutcome::Running);
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  const auto& boxes = ui().MessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, kAgeCaption);
  EXPECT_EQ(boxes[1].caption, kHeightCaption);
  EXPECT_EQ(boxes[2].caption, "VC");
  EXPECT_EQ(appState.measurements.age, 0);
  EXPECT_EQ(appState.measurements.height, 0);
  EXPECT_EQ(appState.measurements.vc, 0);
  EXPECT_EQ(TextAt(220, 380), "");
}

TEST_F(ShellTest, TheButtonWithEmptyFieldsShowsNothingAndComputesNothing) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  EXPECT_TRUE(ui().MessageBoxes().empty());
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "") << "the checks clean the asterisks away";
  for (const int y : kVcLineY) EXPECT_EQ(TextAt(220, y), "");
}

TEST_F(ShellTest, ARepaintWhileTheBoxIsOpenDrawsNoLineFromTheRejectedValue) {
  ASSERT_EQ(StartWithKeys("/Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ASSERT_EQ(TextAt(280, 380), "4395 : JRS2014");
  std::array<std::string, 3> whileOpen;
  double ageWhileOpen = 0;
  ui().SetMessageBoxHandler([&](const headless::MessageBoxRecord&) {
    ui().Expose();
    ui().PressAt(10, 45);  // the sex row: a refresh of its own
    ui().PressAt(10, 45);
    for (std::size_t i = 0; i < whileOpen.size(); ++i) {
      whileOpen[i] = TextAt(220, kVcLineY[i]) + TextAt(280, kVcLineY[i]);
    }
    ageWhileOpen = appState.measurements.age;
  });
  ui().FocusField(IDC_AGE_EDIT);
  ui().ReplaceText(IDC_AGE_EDIT, "16", /*typed=*/true);
  LeaveFields(ui());
  ASSERT_EQ(ui().MessageBoxes().size(), 1u);
  // The rejected 16 is still held while the box is open, but no line comes from it (Baldwin,
  // which covers every age, would otherwise show).
  EXPECT_EQ(ageWhileOpen, 16);
  for (const std::string& line : whileOpen) EXPECT_EQ(line, "");
  // Once the box is closed the age is 0 and no result stays on screen.
  EXPECT_EQ(appState.measurements.age, 0);
  for (const int y : kVcLineY) {
    EXPECT_EQ(TextAt(220, y), "");
    EXPECT_EQ(TextAt(280, y), "");
  }
}

TEST_F(ShellTest, AnEquationPastItsAgeLimitShowsItsMarkInsteadOfAnOldResult) {
  ASSERT_EQ(StartWithKeys("/Age=45 /Setake=165 /VC=3000"), StartOutcome::Running);
  ASSERT_NE(TextAt(280, 380), "");
  ui().FocusField(IDC_AGE_EDIT);
  ui().ReplaceText(IDC_AGE_EDIT, "92", /*typed=*/true);
  LeaveFields(ui());
  EXPECT_EQ(TextAt(220, 380), "  *** (JRS2014)");
  EXPECT_EQ(ColourOfTextAt(220, 380), kBlack);
  EXPECT_EQ(TextAt(280, 380), "") << "the old volume text is cleared";
  EXPECT_EQ(TextAt(220, 410), "  98.3 %  ");
  EXPECT_EQ(TextAt(280, 410), "3051 : JRS2001");
  EXPECT_EQ(TextAt(220, 440), " 104.9 %  ");
  EXPECT_EQ(TextAt(280, 440), "2858 : Baldwin");
  // The same age for a female still has a JRS2014 result.
  ui().ClickButton(IDC_SEX_BUTTON);
  EXPECT_NE(TextAt(280, 380), "");
  EXPECT_EQ(TextAt(280, 380).substr(TextAt(280, 380).size() - 7), "JRS2014");
}

TEST_F(ShellTest, TheSexButtonRecomputesOnlyWhenAllThreeAreSet) {
  ASSERT_EQ(StartWithKeys("/Age=70 /Setake=150 /VC=1500"), StartOutcome::Running);
  ui().ClickButton(IDC_SEX_BUTTON);
  EXPECT_EQ(TextAt(220, 380), "  59.7 %  ");
  EXPECT_EQ(ColourOfTextAt(220, 380), kRed);
  EXPECT_EQ(TextAt(280, 380), "2510 : JRS2014");
  EXPECT_EQ(TextAt(280, 410), "2362 : JRS2001");
  EXPECT_EQ(TextAt(280, 440), "2206 : Baldwin");
  // With a measurement 0 the sex button changes the row and the total only, and the lines are
  // cleared rather than left beside inputs that no longer give them.
  ui().FocusField(IDC_VC_EDIT);
  ui().ReplaceText(IDC_VC_EDIT, "", /*typed=*/true);
  LeaveFields(ui());
  ui().ClickButton(IDC_SEX_BUTTON);
  EXPECT_EQ(appState.riskFactors.factors[0].choice, 1);
  EXPECT_EQ(TextAt(250, 320), "3");
  for (const int y : kVcLineY) EXPECT_EQ(TextAt(220, y), "");
}

TEST_F(ShellTest, APressOnTheSexRowRefreshesTheLinesForTheOtherSex) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ui().PressAt(10, 45);
  EXPECT_EQ(appState.riskFactors.factors[0].choice, 0);
  const auto lines = VcResultLines(
      appState.measurements, ComputeVcPredictions(appState.measurements, 0, appState.splineTable));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(TextAt(280, kVcLineY[i]), lines[i].volumeText);
    EXPECT_EQ(TextAt(220, kVcLineY[i]), lines[i].percentText);
  }
  EXPECT_NE(TextAt(280, 380), "4395 : JRS2014");
}

}  // namespace
}  // namespace quindo::testing

namespace quindo::testing {
namespace {

// An infinite VC (400 digits on the command line) times a missing age is NaN, not 0: there is
// still nothing to compute, and no line may stand beside the empty age field.
TEST_F(ShellTest, AnInfiniteValueBesideAMissingOneComputesNothing) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Setake=170 /VC=" + std::string(400, '1')),
            StartOutcome::Running);
  EXPECT_TRUE(std::isinf(appState.measurements.vc));
  for (const int y : kVcLineY) EXPECT_EQ(TextAt(220, y), "") << y;
  ui().PressAt(10, 45);
  ui().Expose();
  for (const int y : kVcLineY) EXPECT_EQ(TextAt(220, y), "") << y;
  EXPECT_EQ(appState.predictions.held, VcPredictions{}.held) << "nothing was computed";
}

}  // namespace
}  // namespace quindo::testing
