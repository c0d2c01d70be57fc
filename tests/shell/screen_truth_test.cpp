// The result lines belong to what the fields show: they are drawn only from values that the
// fields' own checks accepted, and only while the fields still show the texts those values were
// read from. And the window's record, which the reports and the chart record read, is what the
// surface shows.
#include <array>
#include <random>
#include <string>

#include "shell/window_display.h"
#include "input/field_rules.h"
#include "shell_fixture.h"
#include "vc/vc_text.h"

namespace quindo::testing {
namespace {

class ScreenTruthTest : public ShellTest {
 protected:
  bool NoLines() {
    for (const int y : kVcLineY) {
      if (ui().TextAt(220, y) || ui().TextAt(280, y)) return false;
    }
    return true;
  }

  // The lines of these values with the sex the program holds now.
  void ExpectLinesOf(double age, double height, double vc) {
    const Measurements m{age, height, vc};
    const auto lines = VcResultLines(
        m, ComputeVcPredictions(m, appState.riskFactors.factors[0].choice, appState.splineTable));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const VcLineText& line = lines[i];
      const int y = kVcLineY[i];
      SCOPED_TRACE(y);
      if (line.computed) {
        EXPECT_EQ(TextAt(220, y), line.percentText);
        EXPECT_EQ(TextAt(280, y), line.volumeText);
      } else {
        EXPECT_EQ(TextAt(220, y), line.markText);
      }
    }
  }

  void EnterAndLeave(int id, const std::string& typed) {
    Enter(id, typed);
    ui().FocusNothing();
  }
};

TEST_F(ScreenTruthTest, EditingAFieldClearsTheLinesUntilItIsCheckedAgain) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  EnterAndLeave(IDC_AGE_EDIT, "70");
  EnterAndLeave(IDC_HEIGHT_EDIT, "165");
  EnterAndLeave(IDC_VC_EDIT, "2800");
  ExpectLinesOf(70, 165, 2800);

  // A new age typed but not yet left: the lines go at once, and neither a press on the sex row
  // (which does not move the focus) nor a repaint brings back the lines of age 70.
  Enter(IDC_AGE_EDIT, "40");
  EXPECT_TRUE(NoLines());
  ui().PressAt(300, 45);
  EXPECT_EQ(appState.riskFactors.factors[0].choice, 0);
  EXPECT_TRUE(NoLines());
  ui().Expose();
  EXPECT_TRUE(NoLines());
  EXPECT_TRUE(ui().MessageBoxes().empty()) << "typing raises no message";

  // Once the field is left, the lines are those of the 40 it shows, for the female now chosen.
  ui().FocusNothing();
  ExpectLinesOf(40, 165, 2800);

  // Deleting and pasting are edits too.
  ui().FocusField(IDC_VC_EDIT);
  ui().ReplaceText(IDC_VC_EDIT, "", /*typed=*/false);
  EXPECT_TRUE(NoLines());
  ui().PasteText(IDC_VC_EDIT, "3000");
  ui().Expose();
  EXPECT_TRUE(NoLines());
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  ExpectLinesOf(40, 165, 3000);
}

TEST_F(ScreenTruthTest, TheProgramsOwnWritesOfTheCleanedTextKeepTheLines) {
  ASSERT_EQ(StartWithKeys("/Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ExpectLinesOf(45, 170, 4000);
  // Gaining and losing the focus rewrites the field's text (the check always writes it back).
  ui().FocusField(IDC_HEIGHT_EDIT);
  ExpectLinesOf(45, 170, 4000);
  ui().FocusNothing();
  ExpectLinesOf(45, 170, 4000);
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  ExpectLinesOf(45, 170, 4000);
}

// The focus-time cleaning can rewrite an accepted text, and with it the value: the lines of the
// old value go at once, before the field is left.
TEST_F(ScreenTruthTest, AFocusTimeRewriteOfAnAcceptedTextClearsTheLines) {
  struct Case {
    const char* keys;
    int field;
    const char* typed;  // entered and accepted before the focus comes back, when not prefilled
    const char* shownAfter;
    bool acceptedWhenLeft;  // 1700 cm is out of range; 50.55 years is not
  };
  const Case cases[] = {
      {"/Sex=M /Age=45 /Setake=170*.0 /VC=4000", IDC_HEIGHT_EDIT, nullptr, "1700", false},
      {"/Sex=M /Setake=170 /VC=4000", IDC_AGE_EDIT, "50.5.5", "50.55", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(StartWithKeys(c.keys), StartOutcome::Running);
    if (c.typed != nullptr) {
      ui().FocusField(c.field);
      ui().ReplaceText(c.field, c.typed, /*typed=*/false);
      ui().FocusNothing();
    }
    ASSERT_FALSE(NoLines()) << "the accepted value shows its lines";
    ui().FocusField(c.field);
    EXPECT_EQ(FieldText(c.field), c.shownAfter);
    EXPECT_TRUE(NoLines()) << "lines of the old value beside " << c.shownAfter;
    ui().FocusNothing();  // checked again: the lines of what the field shows, if it is accepted
    EXPECT_EQ(NoLines(), !c.acceptedWhenLeft);
  }
}

TEST_F(ScreenTruthTest, ARejectedValueReadAgainAtFocusFeedsNoLine) {
  ASSERT_EQ(StartWithKeys("/Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ui().FocusField(IDC_VC_EDIT);
  ui().ReplaceText(IDC_VC_EDIT, "1.2.3", /*typed=*/false);
  ui().FocusNothing();
  ASSERT_EQ(ui().MessageBoxes().size(), 1u);
  EXPECT_TRUE(NoLines());
  // The focus-time read makes 1.23 of it, unchecked.
  ui().FocusField(IDC_VC_EDIT);
  EXPECT_EQ(FieldText(IDC_VC_EDIT), "1.23");
  EXPECT_EQ(appState.measurements.vc, 1.23);
  ui().PressAt(300, 45);
  EXPECT_TRUE(NoLines());
  ui().Expose();
  EXPECT_TRUE(NoLines());
}

TEST_F(ScreenTruthTest, APrefillIsUsedOnlyWhereTheFieldsCheckReadsItTheSame) {
  struct Case {
    const char* keys;
    bool lines;
  };
  const Case cases[] = {
      {"/Sex=M /Age=70 /Setake=165.5 /VC=2800", true},
      {"/Sex=M /Age=70yrs /Setake=165 /VC=2800", true},  // the check reads 70 as well
      {"/Sex=M /Age=0070 /Setake=165 /VC=2800.0", true},
      {"/Sex=M /Age=70 /Setake=165 /VC=2,800", false},  // the prefill reads 2, the check 2800
      {"/Sex=M /Age=96 /Setake=165 /VC=2800", false},   // rejected by the check
      {"/Sex=M /Age=16.5 /Setake=170 /VC=4000", false},
      {"/Sex=M /Age=70 /Setake=165 /VC=-2800", false},   // the check drops the sign
      {"/Sex=M /Age=70 /Setake=1e308 /VC=2800", false},  // 1 against 1308
      {"/Sex=M /Age=&H46 /Setake=165 /VC=2800", false},  // 70 against 46
      {"/Sex=M /Age=70 /Setake=165 /VC=", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_EQ(StartWithKeys(c.keys), StartOutcome::Running);
    if (c.lines) {
      ExpectLinesOf(appState.measurements.age, appState.measurements.height,
                    appState.measurements.vc);
      EXPECT_FALSE(NoLines());
    } else {
      EXPECT_TRUE(NoLines());
      ui().PressAt(300, 45);
      ui().PressAt(300, 45);
      EXPECT_TRUE(NoLines());
    }
  }
}

TEST_F(ScreenTruthTest, APrefillReadDifferentlyIsShownAndCheckedWhenItsFieldIsLeft) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=70 /Setake=165 /VC=2,800"), StartOutcome::Running);
  EXPECT_EQ(FieldText(IDC_VC_EDIT), "2,800") << "the field shows what came in";
  EXPECT_TRUE(NoLines());
  ui().FocusField(IDC_VC_EDIT);
  ui().FocusNothing();
  EXPECT_EQ(FieldText(IDC_VC_EDIT), "2800");
  ExpectLinesOf(70, 165, 2800);

  ASSERT_EQ(StartWithKeys("/Sex=M /Age=96 /Setake=165 /VC=2800"), StartOutcome::Running);
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  ASSERT_EQ(ui().MessageBoxes().size(), 1u);
  EXPECT_EQ(ui().MessageBoxes()[0].caption, "\x94\x4E\x97\xEE");  // 年齢
  EXPECT_TRUE(NoLines());
}

TEST_F(ScreenTruthTest, ClearingALineCoversItsRowToTheWindowsRightEdge) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ASSERT_FALSE(NoLines());
  Enter(IDC_AGE_EDIT, "0");
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  for (const int y : kVcLineY) {
    SCOPED_TRACE(y);
    EXPECT_EQ(ui().FillColourAt(220, y), kPanelColour);
    EXPECT_EQ(ui().FillColourAt(379, y + kVcLineBandHeight - 1), kPanelColour);
    // The strip right of the panel keeps the class background, to the last column a client
    // area can have.
    EXPECT_EQ(ui().FillColourAt(380, y), face);
    EXPECT_EQ(ui().FillColourAt(kMainWindowWidth - 1, y + kVcLineBandHeight - 1), face);
  }
}

TEST_F(ScreenTruthTest, TheDecimalPointCanBeTyped) {
  ASSERT_EQ(StartWithKeys("/Sex=M"), StartOutcome::Running);
  EnterAndLeave(IDC_AGE_EDIT, "45");
  EnterAndLeave(IDC_HEIGHT_EDIT, "165.5");
  EnterAndLeave(IDC_VC_EDIT, "1234.5");
  EXPECT_EQ(FieldText(IDC_HEIGHT_EDIT), "165.5");
  EXPECT_EQ(FieldText(IDC_VC_EDIT), "1234.5");
  EXPECT_TRUE(ui().MessageBoxes().empty());
  ExpectLinesOf(45, 165.5, 1234.5);
  // Any other non-digit is still refused.
  Enter(IDC_AGE_EDIT, "4-5a");
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "45");
}

// The reports read the window's record instead of the surface: after every event of seeded
// random sessions, each row, the total, the fields and the lines of the record stand on the
// surface at their places in their colours, and no line stands there when the record has none.
TEST_F(ScreenTruthTest, TheWindowsRecordIsWhatTheSurfaceShows) {
  // By field (age, height, VC): mostly values its check accepts, and some it does not.
  const std::array<std::array<const char*, 6>, 3> values = {{
      {"45", "70", "17", "95", "96", "50.5.5"},
      {"170", "165", "150", "140.5", "1e3", ""},
      {"4000", "2800", "1500", "800", "2,800", "0"},
  }};
  const int fields[] = {IDC_AGE_EDIT, IDC_HEIGHT_EDIT, IDC_VC_EDIT};
  int withLines = 0;
  std::uint32_t seed = 20261225;
  for (const char* keys :
       {"/Sex=M /Age=45 /Setake=170 /VC=4000", "/Sex=F /Age=70 /Setake=165 /VC=2800",
        "/Age=89 /Setake=150 /VC=1500", ""}) {
    ASSERT_EQ(StartWithKeys(keys), StartOutcome::Running);
    std::mt19937 random(seed++);
    for (int step = 0; step < 150; ++step) {
      const std::size_t i = random() % 3;
      const int field = fields[i];
      switch (random() % 7) {
        case 0:
          ui().ClickButton(IDC_VC_CALC_BUTTON + static_cast<int>(random() % 8));
          break;
        case 1:
          Enter(field, values[i][random() % values[i].size()]);
          if (random() % 2 == 0) ui().FocusNothing();
          break;
        case 2:
          ui().FocusField(field);
          break;
        case 3:
          ui().FocusNothing();
          break;
        case 4:
          ui().PressAt(250, static_cast<int>(random() % 320));
          break;
        case 5:
          ui().Expose();
          break;
        default:
          ui().ClickButton(IDC_VC_CALC_BUTTON);
          break;
      }
      ui().PumpPending();
      SCOPED_TRACE(std::string(keys) + ", step " + std::to_string(step));
      const WindowDisplay shown = WindowDisplayOfState();
      for (int n = 1; n <= kFactorCount; ++n) {
        const DisplayRow& row = shown.rows[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(TextAt(250, 40 * n), std::string(row.label) + "           ") << n;
        EXPECT_EQ(ColourOfTextAt(250, 40 * n), row.colour) << n;
      }
      EXPECT_EQ(TextAt(250, 320), shown.total.text);
      EXPECT_EQ(ColourOfTextAt(250, 320), shown.total.textColour);
      EXPECT_EQ(ScoreBoxColour(), shown.total.boxColour);
      for (std::size_t f = 0; f < 3; ++f) EXPECT_EQ(FieldText(fields[f]), shown.fieldTexts[f]);
      if (!shown.lines) {
        EXPECT_TRUE(NoLines());
        continue;
      }
      ++withLines;
      for (std::size_t i = 0; i < shown.lines->size(); ++i) {
        const VcLineText& line = (*shown.lines)[i];
        const int y = kVcLineY[i];
        EXPECT_EQ(TextAt(220, y), line.computed ? line.percentText : line.markText);
        EXPECT_EQ(ColourOfTextAt(220, y), line.computed ? line.percentColour : kVcBlack);
        EXPECT_EQ(TextAt(280, y), line.computed ? line.volumeText : "");
      }
    }
  }
  EXPECT_GT(withLines, 50) << "too few steps showed results to tell";
}

}  // namespace
}  // namespace quindo::testing
