// The right-click menu of the window's surface and the record it copies for the patient's chart:
// the same words as the text report, for what the window shows at that moment.
#include <string>

#include "app/report.h"
#include "shell/result_record.h"
#include "shell/texts.h"
#include "platform/text_encoding.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

// The report's text after its first line.
std::string ReportBody(const std::string& keys) {
  const std::string report = RunReport(ReportFormat::Text, "/usr/bin/quindo " + keys);
  return report.substr(report.find('\n') + 1);
}

class ResultRecordTest : public ShellTest {
 protected:
  // Right-clicks at the client point and picks the menu's item when `choose`.
  void RightClickAndChoose(int x, int y, bool choose = true) {
    ui().SetPopupMenuHandler([choose](const headless::PopupMenuRecord& menu) -> std::uintptr_t {
      return choose && !menu.items.empty() ? menu.items.front().first : 0;
    });
    ui().RightClickAt(x, y);
  }
  std::string ClipboardUtf8() { return Cp932ToUtf8(ui().ClipboardText().value_or("<empty>")); }
};

TEST_F(ResultRecordTest, TheMenuOfTheSurfaceCopiesTheReportOfWhatTheWindowShows) {
  const std::string keys = "/Sex=M /Age=45 /Setake=170 /VC=4000";
  const std::string body = ReportBody(keys);
  ASSERT_EQ(StartWithKeys(keys), StartOutcome::Running);
  RightClickAndChoose(250, 470);

  ASSERT_EQ(ui().PopupMenus().size(), 1u);
  const headless::PopupMenuRecord& menu = ui().PopupMenus().front();
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items.front().second, std::string(Text(TextId::CopyResultMenu)));
  EXPECT_EQ(menu.owner, appState.mainWindow);
  const POINT at = ui().ClientToScreenPoint(250, 470);
  EXPECT_EQ(menu.x, at.x);
  EXPECT_EQ(menu.y, at.y);
  EXPECT_NE(menu.flags & TPM_RETURNCMD, 0u);

  EXPECT_EQ(ClipboardUtf8(), "Quindo ver.3  2026-01-05 09:30\n" + body);
  EXPECT_NE(body.find("  91.0 %  4395 : JRS2014  blue"), std::string::npos) << body;
  EXPECT_NE(body.find("JRS2014 lower limit of normal"), std::string::npos) << body;
  EXPECT_FALSE(ui().ClipboardOpen());
  EXPECT_EQ(ui().ClipboardOwner(), appState.mainWindow);
}

TEST_F(ResultRecordTest, TheRecordHoldsOnlyResultsOfTheValuesTheFieldsShow) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  Enter(IDC_AGE_EDIT, "40");  // typed, not yet checked
  RightClickAndChoose(250, 470);
  const std::string record = ClipboardUtf8();
  EXPECT_NE(record.find("age not given (the field shows \"40\")"), std::string::npos) << record;
  EXPECT_EQ(record.find("JRS2014"), std::string::npos) << record;
  EXPECT_NE(record.find("no result"), std::string::npos) << record;

  const std::string body = ReportBody("/Sex=M /Age=70 /Setake=165 /VC=2,800");
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=70 /Setake=165 /VC=2,800"), StartOutcome::Running);
  RightClickAndChoose(250, 470);
  EXPECT_EQ(ClipboardUtf8(), "Quindo ver.3  2026-01-05 09:30\n" + body);
  EXPECT_NE(body.find("VC not given (the field shows \"2,800\")"), std::string::npos) << body;
}

TEST_F(ResultRecordTest, OnlyTheSurfaceOpensTheMenuAndADismissedMenuCopiesNothing) {
  ASSERT_EQ(StartWithKeys("/Sex=M /Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  RightClickAndChoose(250, 470, /*choose=*/false);
  EXPECT_EQ(ui().PopupMenus().size(), 1u);
  EXPECT_FALSE(ui().ClipboardText().has_value());

  ui().SetPopupMenuHandler(
      [](const headless::PopupMenuRecord& menu) { return menu.items.front().first; });
  ui().RightClickControl(IDC_SEX_BUTTON);
  ui().RightClickControl(IDC_AGE_LABEL);
  ui().RightClickControl(IDC_AGE_EDIT);
  EXPECT_EQ(ui().PopupMenus().size(), 1u) << "a control opened the surface's menu";
  EXPECT_FALSE(ui().ClipboardText().has_value());
  EXPECT_EQ(appState.riskFactors.factors[0].choice, 1) << "a right-click switched the sex";
}

// Shift+F10 or the menu key gives the point (-1, -1): the menu opens at the panel, just below the
// score box, wherever the window stands, whether the window or a button has the focus; a field
// keeps the keys for a menu of its own.
TEST_F(ResultRecordTest, TheKeyboardOpensTheMenuBelowTheScoreBox) {
  headless::Options options;
  options.commandLine = "/usr/bin/quindo /Sex=M /Age=45 /Setake=170 /VC=4000";
  options.screenWidth = 1024;
  options.screenHeight = 600;
  options.workArea = RECT{0, 40, 1024, 600};
  ASSERT_EQ(Start(options), StartOutcome::Running);
  ui().SetPopupMenuHandler(
      [](const headless::PopupMenuRecord& menu) { return menu.items.front().first; });

  ui().PressContextMenuKey();
  ASSERT_EQ(ui().PopupMenus().size(), 1u);
  const POINT below = ui().ClientToScreenPoint(210, 340);
  EXPECT_EQ(ui().PopupMenus()[0].x, below.x);
  EXPECT_EQ(ui().PopupMenus()[0].y, below.y);
  EXPECT_EQ(below.x, 112 + kFixedFrameLeft + 210) << "the window stands at (112, 40)";
  EXPECT_EQ(below.y, 40 + kFixedFrameTop + 340);
  EXPECT_NE(ClipboardUtf8().find("  91.0 %  4395 : JRS2014  blue"), std::string::npos);

  ui().ClickButton(FactorButtonId(2));  // the steroid history
  ui().PressContextMenuKey();
  ASSERT_EQ(ui().PopupMenus().size(), 2u) << "a focused button passes the keys on";
  EXPECT_EQ(ui().PopupMenus()[1].x, below.x);
  EXPECT_EQ(ui().PopupMenus()[1].y, below.y);

  ui().FocusField(IDC_AGE_EDIT);
  ui().PressContextMenuKey();
  EXPECT_EQ(ui().PopupMenus().size(), 2u) << "a field opened the window's menu";
}

// A clipboard that another program keeps is not written over in silence: the user is told, and
// what was there (perhaps another patient's record) is not taken for this one.
TEST_F(ResultRecordTest, ACopyThatCannotBeMadeIsSaid) {
  headless::Options options;
  options.commandLine = "/usr/bin/quindo /Sex=M /Age=45 /Setake=170 /VC=4000";
  options.clipboardHeldElsewhere = true;
  ASSERT_EQ(Start(options), StartOutcome::Running);
  RightClickAndChoose(250, 470);
  EXPECT_FALSE(ui().ClipboardText().has_value());
  ASSERT_EQ(ui().MessageBoxes().size(), 1u);
  EXPECT_EQ(ui().MessageBoxes()[0].text, std::string(Text(TextId::CopyFailed)));
  EXPECT_EQ(ui().MessageBoxes()[0].caption, std::string(Text(TextId::CopyResultMenu)));
  EXPECT_EQ(ui().MessageBoxes()[0].owner, appState.mainWindow);
}

}  // namespace
}  // namespace quindo::testing
