// Start-up, the main window with its fourteen controls, the routing of messages and shutdown.
#include <algorithm>
#include <cstring>
#include <string>
#include <optional>
#include <vector>

#include "shell/main_window.h"
#include "shell/texts.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

using headless::SurfaceOpKind;

TEST_F(ShellTest, CreatesTheFourteenControlsInOrderWithTheirStylesAndRectangles) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  struct Expected {
    int id;
    const char* className;
    std::string text;
    DWORD style;
    DWORD exStyle;
    RECT rect;
  };
  const RiskFactorTable table = MakeRiskFactorTable();
  const auto caption = [&](int n) { return std::string(table.factors[n - 1].caption); };
  const std::vector<Expected> expected = {
      {1000, "EDIT", "**", 0x50002001, 0x200, {65, 375, 110, 401}},
      {1001, "EDIT", "***", 0x50002001, 0x200, {65, 404, 110, 430}},
      {1002, "EDIT", "***", 0x50002001, 0x200, {65, 433, 110, 459}},
      {1003, "STATIC", std::string(Text(TextId::AgeLabel)), 0x50000002, 0, {10, 380, 60, 398}},
      {1004, "STATIC", std::string(Text(TextId::VcLabel)), 0x50000002, 0, {10, 438, 60, 456}},
      {1005, "STATIC", std::string(Text(TextId::HeightLabel)), 0x50000002, 0, {10, 409, 60, 427}},
      {1006,
       "BUTTON",
       std::string(Text(TextId::VcCalcButton)),
       0x50000300,
       0,
       {115, 408, 197, 431}},
      {1007, "BUTTON", caption(1), 0x50000100, 0, {60, 40, 207, 61}},
      {1008, "BUTTON", caption(2), 0x50000100, 0, {60, 80, 207, 101}},
      {1009, "BUTTON", caption(3), 0x50000100, 0, {60, 120, 207, 141}},
      {1010, "BUTTON", caption(4), 0x50000100, 0, {60, 160, 207, 181}},
      {1011, "BUTTON", caption(5), 0x50000100, 0, {60, 200, 207, 221}},
      {1012, "BUTTON", caption(6), 0x50000100, 0, {60, 240, 207, 261}},
      {1013, "BUTTON", caption(7), 0x50000100, 0, {60, 280, 207, 301}},
  };
  const auto& controls = ui().Controls();
  ASSERT_EQ(controls.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    EXPECT_EQ(controls[i].id, expected[i].id);
    EXPECT_EQ(controls[i].className, expected[i].className);
    EXPECT_EQ(controls[i].text, expected[i].text);
    EXPECT_EQ(controls[i].style, expected[i].style);
    EXPECT_EQ(controls[i].exStyle, expected[i].exStyle);
    EXPECT_EQ(controls[i].rect.left, expected[i].rect.left);
    EXPECT_EQ(controls[i].rect.top, expected[i].rect.top);
    EXPECT_EQ(controls[i].rect.right, expected[i].rect.right);
    EXPECT_EQ(controls[i].rect.bottom, expected[i].rect.bottom);
    EXPECT_EQ(controls[i].font, appState.controlFont) << "every control gets the control font";
  }
}

TEST_F(ShellTest, TheWindowHasItsTitleClassAndFonts) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  EXPECT_EQ(ui().WindowTitle(), "Quindo ver.3");
  EXPECT_EQ(ui().WindowClassName(), "NORMAL0");
  const auto& fonts = ui().Fonts();
  ASSERT_EQ(fonts.size(), 2u);
  const LOGFONTA& control = fonts[0].logFont;
  EXPECT_EQ(control.lfHeight, -12);
  EXPECT_EQ(control.lfWeight, 400);
  EXPECT_EQ(control.lfCharSet, 128);
  EXPECT_EQ(control.lfOutPrecision, 3);
  EXPECT_EQ(control.lfClipPrecision, 2);
  EXPECT_EQ(control.lfQuality, 1);
  EXPECT_EQ(control.lfPitchAndFamily, 0x20);
  EXPECT_EQ(std::string(control.lfFaceName), std::string(kControlFontFace));
  const LOGFONTA& panel = fonts[1].logFont;
  EXPECT_EQ(panel.lfHeight, 14);
  EXPECT_EQ(panel.lfCharSet, 1);
  EXPECT_EQ(panel.lfFaceName[0], '\0');
  EXPECT_EQ(ui().Surface().font, appState.panelFont);
}

// x = cx / 2 - 400 and y = cy / 2 - 300 (frame included), moved only where the 400 x 520 window
// would leave the work area; a window larger than the work area keeps its title bar inside.
TEST_F(ShellTest, PlacesTheWindowFromTheScreenSizeInsideTheWorkArea) {
  struct Case {
    const char* name;
    int width, height;
    std::optional<RECT> workArea;
    int x, y;
  };
  const Case cases[] = {
      {"1920x1080", 1920, 1080, std::nullopt, 560, 240},
      {"1365x768 with a taskbar below", 1365, 768, RECT{0, 0, 1365, 728}, 282, 84},
      {"800x600", 800, 600, std::nullopt, 0, 0},
      {"1366x768 with a taskbar above, clear of it", 1366, 768, RECT{0, 40, 1366, 768}, 283, 84},
      {"1024x576: the title bar above the screen", 1024, 576, std::nullopt, 112, 0},
      {"1024x600 with a taskbar above", 1024, 600, RECT{0, 40, 1024, 600}, 112, 40},
      {"800x600 with a taskbar at the left", 800, 600, RECT{60, 0, 800, 600}, 60, 0},
      {"639x600", 639, 600, std::nullopt, 0, 0},
      {"910x512 with a taskbar below: taller than the work area", 910, 512, RECT{0, 0, 910, 472},
       55, 0},
      {"640x480: the corner above and left of the screen", 640, 480, std::nullopt, 0, 0},
      {"800x480 with a taskbar above", 800, 480, RECT{0, 30, 800, 480}, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    options.workArea = c.workArea;
    ASSERT_EQ(Start(options), StartOutcome::Running);
    EXPECT_EQ(ui().Position().x, c.x);
    EXPECT_EQ(ui().Position().y, c.y);
    EXPECT_TRUE(ui().Position().visible);
  }
}

TEST_F(ShellTest, FirstDrawingShowsTheStartUpChoicesAndTheTotal) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  const RiskFactorTable table = MakeRiskFactorTable();
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    const int choice = n == 1 ? 1 : 0;
    EXPECT_EQ(TextAt(250, 40 * n),
              std::string(table.factors[n - 1].optionLabel[choice]) + "           ");
    EXPECT_EQ(ColourOfTextAt(250, 40 * n), n == 1 ? kRed : kBlue);
  }
  EXPECT_EQ(TextAt(250, 320), "3");
  EXPECT_EQ(ColourOfTextAt(250, 320), kBlack);
  EXPECT_EQ(ScoreBoxColour(), kCyan);
  EXPECT_EQ(ui().FillColourAt(100, 350), 0x00F5F5F5u) << "the panel";
  EXPECT_EQ(ui().FillColourAt(382, 100), 0x00F0F0F0u) << "right of the panel: the button face";
  for (const int y : {380, 410, 440}) EXPECT_EQ(TextAt(220, y), "") << "no %VC result yet";
}

// The surface operations of creation, before any paint: the panel is filled, the surface set up,
// the rows and the total drawn after the prefill and the spline table.
TEST_F(ShellTest, CreationDrawsInItsOrderAndThePrefillComesFirst) {
  headless::Options options;
  options.commandLine = "/usr/bin/quindo /Sex=F /Age=45 /Setake=170 /VC=4000";
  options.screenWidth = 1920;
  backend_ = std::make_unique<headless::HeadlessBackend>(options);
  SetActiveBackend(backend_.get());
  ResetAppState();
  ASSERT_EQ(StartUp(), StartOutcome::Running);
  const auto& ops = ui().SurfaceOps();
  ASSERT_GE(ops.size(), 6u);
  EXPECT_EQ(ops[0].kind, SurfaceOpKind::FillRect);
  EXPECT_EQ(ops[0].colour, 0x00F5F5F5u);
  EXPECT_EQ(ops[0].rect.right, 380);
  EXPECT_EQ(ops[0].rect.bottom, 520);
  EXPECT_EQ(ops[1].kind, SurfaceOpKind::SetBkMode);
  EXPECT_EQ(ops[1].mode, OPAQUE);
  EXPECT_EQ(ops[2].kind, SurfaceOpKind::SetBkColor);
  EXPECT_EQ(ops[2].colour, 0x00F5F5F5u);
  EXPECT_EQ(ops[3].kind, SurfaceOpKind::SetTextColor);
  EXPECT_EQ(ops[3].colour, 0u);
  EXPECT_EQ(ops[4].kind, SurfaceOpKind::SelectObject);
  // The first row drawn already shows the prefilled sex, and nothing of %VC is drawn before
  // the first paint.
  const auto firstText = std::find_if(ops.begin(), ops.end(), [](const headless::SurfaceOp& op) {
    return op.kind == SurfaceOpKind::TextOut;
  });
  ASSERT_NE(firstText, ops.end());
  EXPECT_EQ(firstText->y, 40);
  EXPECT_EQ(firstText->textColour, kBlue) << "female, from the command line";
  EXPECT_EQ(std::count_if(
                ops.begin(), ops.end(),
                [](const headless::SurfaceOp& op) { return op.kind == SurfaceOpKind::TextOut; }),
            8);
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "45");
  EXPECT_DOUBLE_EQ(appState.measurements.vc, 4000);
  EXPECT_FALSE(appState.splineTable.cells[17][5].empty()) << "the spline table is loaded";
  // The first paint then shows the results.
  ui().PumpPending();
  EXPECT_FALSE(TextAt(280, 380).empty());
}

TEST_F(ShellTest, CommandsThatRouteNowhereDoNothing) {
  ASSERT_EQ(StartWithKeys("/Age=45 /Setake=170 /VC=4000"), StartOutcome::Running);
  ui().ClearSurfaceOps();
  const auto send = [&](int id, UINT code) {
    SendMessageA(appState.mainWindow, WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0);
  };
  send(IDC_AGE_LABEL, BN_CLICKED);
  send(IDC_VC_LABEL, BN_CLICKED);
  send(IDC_HEIGHT_LABEL, BN_CLICKED);
  send(IDC_SEX_BUTTON, 5);
  send(IDC_VC_CALC_BUTTON, EN_SETFOCUS);
  send(999, BN_CLICKED);
  send(1014, BN_CLICKED);
  EXPECT_TRUE(ui().SurfaceOps().empty());
  EXPECT_TRUE(ui().MessageBoxes().empty());
  EXPECT_EQ(appState.riskFactors.factors[0].choice, 1);
  EXPECT_DOUBLE_EQ(appState.measurements.age, 45);
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "45");
}

TEST_F(ShellTest, ClosingDestroysTheWindowReleasesItsResourcesAndEndsWithZero) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  ui().RequestClose();
  EXPECT_FALSE(ui().MainWindowExists());
  ASSERT_TRUE(ui().QuitCode().has_value());
  EXPECT_EQ(*ui().QuitCode(), 0);
  EXPECT_TRUE(ui().Fonts()[0].deleted) << "the control font goes with the window";
  EXPECT_FALSE(ui().Fonts()[1].deleted) << "the panel font stays for the process";
  const auto& brushes = ui().Brushes();
  ASSERT_EQ(brushes.size(), 5u);
  EXPECT_TRUE(brushes[0].deleted) << "the class brush";
  EXPECT_EQ(std::count_if(brushes.begin(), brushes.end(), [](const auto& b) { return b.deleted; }),
            1);
  EXPECT_EQ(RunMessageLoop(), 0);
}

TEST_F(ShellTest, TheWholeProgramRunsThroughItsLoopAndExitsWithZero) {
  backend_ = std::make_unique<headless::HeadlessBackend>();
  SetActiveBackend(backend_.get());
  ResetAppState();
  EXPECT_EQ(RunQuindo(), 0) << "the headless loop ends when no message can come";
  ui().RequestClose();
  EXPECT_EQ(ui().QuitCode(), 0);
}

}  // namespace
}  // namespace quindo::testing
