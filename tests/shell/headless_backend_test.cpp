// What the in-memory backend does beyond the backend contract (tests/contract/), driven through a
// small window procedure of this file's own: its records, its scripted events (focus, typing,
// pasting, presses, message boxes), the kept surface's log, the message loop, named objects
// shared between instances and calls on another instance's window.
#include "platform/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quindo::headless {
namespace {

constexpr COLORREF kClassColour = 0x00C8D0D4;
constexpr int kSwMinimize = 6;

// What the test's window procedure saw and how it reacts: `react` may answer a message
// itself; otherwise WM_PAINT is painted and validated, WM_DESTROY posts the quit message and
// the rest goes to DefWindowProcA.
struct Recorder {
  std::vector<MSG> log;
  std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> react;
};

Recorder* g_recorder = nullptr;

LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG record;
  record.hwnd = window;
  record.message = message;
  record.wParam = wParam;
  record.lParam = lParam;
  g_recorder->log.push_back(record);
  if (g_recorder->react) {
    if (const std::optional<LRESULT> answer = g_recorder->react(window, message, wParam, lParam)) {
      return *answer;
    }
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

struct Command {
  int id = 0;
  UINT code = 0;
  bool operator==(const Command&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << c.id << ", 0x" << std::hex << c.code << std::dec << "}";
}

// Registers the test class on `backend` and creates its window while `backend` is active.
HWND CreateTestWindow(HeadlessBackend& backend, UINT classStyle, DWORD style) {
  SetActiveBackend(&backend);
  WNDCLASSEXA windowClass;
  windowClass.style = classStyle;
  windowClass.lpfnWndProc = TestWindowProc;
  windowClass.hbrBackground = CreateSolidBrush(kClassColour);
  windowClass.lpszClassName = "TESTWND";
  RegisterClassExA(&windowClass);
  return CreateWindowExA(0, "TESTWND", "test", style, CW_USEDEFAULT, CW_USEDEFAULT, 400, 520,
                         nullptr, 0, nullptr, nullptr);
}

HWND AddControl(HWND window, const char* className, int id, DWORD style, const char* text) {
  return CreateWindowExA(0, className, text, WS_CHILD | WS_VISIBLE | style, 10, id - 990, 45, 26,
                         window, id, nullptr, nullptr);
}

class HeadlessBackendTest : public ::testing::Test {
 protected:
  HeadlessBackendTest() { g_recorder = &recorder; }
  ~HeadlessBackendTest() override {
    SetActiveBackend(nullptr);
    g_recorder = nullptr;
  }

  HWND MakeWindow(UINT classStyle = CS_DBLCLKS, DWORD style = WS_CAPTION) {
    return CreateTestWindow(backend, classStyle, style);
  }

  // Two fields 1000 and 1001 and two buttons 1006 and 1007.
  HWND MakeWindowWithControls() {
    const HWND window = MakeWindow();
    AddControl(window, "EDIT", 1000, ES_CENTER, "**");
    AddControl(window, "EDIT", 1001, ES_CENTER, "***");
    AddControl(window, "BUTTON", 1006, BS_CENTER, "calc");
    AddControl(window, "BUTTON", 1007, BS_LEFT, "sex");
    return window;
  }

  // The WM_COMMAND notifications the procedure saw since `from` (an index into the log).
  std::vector<Command> CommandsSince(std::size_t from) const {
    std::vector<Command> commands;
    for (std::size_t i = from; i < recorder.log.size(); ++i) {
      const MSG& m = recorder.log[i];
      if (m.message == WM_COMMAND) commands.push_back({LOWORD(m.wParam), HIWORD(m.wParam)});
    }
    return commands;
  }

  std::vector<UINT> MessagesSince(std::size_t from) const {
    std::vector<UINT> messages;
    for (std::size_t i = from; i < recorder.log.size(); ++i)
      messages.push_back(recorder.log[i].message);
    return messages;
  }

  std::string Text(int id) const {
    const ControlRecord* control = backend.Control(id);
    return control ? control->text : std::string("<no control>");
  }

  Recorder recorder;
  HeadlessBackend backend;
};

// --- Creation and destruction ------------------------------------------------------------------

TEST_F(HeadlessBackendTest, WmCreateArrivesInsideCreationWithTheWindowAlreadyUsable) {
  bool changeArrivedInsideSetText = false;
  HWND seenInCreate = nullptr;
  recorder.react = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    seenInCreate = backend.MainWindow();
    EXPECT_EQ(window, seenInCreate);
    EXPECT_NE(GetDC(window), nullptr);
    const HWND field = AddControl(window, "EDIT", 1000, 0, "**");
    EXPECT_EQ(GetDlgItem(window, 1000), field);
    const std::size_t before = recorder.log.size();
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    changeArrivedInsideSetText = CommandsSince(before) == std::vector<Command>{{1000, EN_CHANGE}};
    return 0;
  };
  const HWND window = MakeWindow(CS_DBLCLKS, WS_CAPTION | WS_VISIBLE);

  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, seenInCreate);
  EXPECT_EQ(window, backend.MainWindow());
  EXPECT_TRUE(changeArrivedInsideSetText);
  EXPECT_EQ(backend.DispatchedMessages(), (std::vector<UINT>{WM_CREATE, WM_COMMAND}));
  EXPECT_EQ(backend.WindowTitle(), "test");
  EXPECT_EQ(backend.WindowClassName(), "TESTWND");
  // A 400 x 520 window with a fixed frame and caption leaves 394 x 495 of client area.
  EXPECT_EQ(backend.ClientRect().right, 394);
  EXPECT_EQ(backend.ClientRect().bottom, 495);
  // WS_VISIBLE shows the window once WM_CREATE has returned.
  EXPECT_TRUE(backend.Position().visible);
  EXPECT_TRUE(backend.PaintPending());
}

TEST_F(HeadlessBackendTest, WindowClosedInsideWmCreateIsNeverShownAndCreationFails) {
  recorder.react = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    AddControl(window, "EDIT", 1000, 0, "**");
    SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  };
  EXPECT_EQ(MakeWindow(CS_DBLCLKS, WS_CAPTION | WS_VISIBLE), nullptr);

  EXPECT_FALSE(backend.MainWindowExists());
  EXPECT_EQ(backend.MainWindow(), nullptr);
  EXPECT_TRUE(backend.Controls().empty());
  EXPECT_FALSE(backend.Position().visible);
  EXPECT_EQ(backend.DispatchedMessages(), (std::vector<UINT>{WM_CREATE, WM_CLOSE, WM_DESTROY}));
  MSG message;
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(backend.QuitCode(), 0);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
}

TEST_F(HeadlessBackendTest, WmCreateAnsweringMinusOneDestroysTheWindow) {
  recorder.react = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(MakeWindow(), nullptr);
  EXPECT_FALSE(backend.MainWindowExists());
  EXPECT_EQ(backend.DispatchedMessages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY}));
}

TEST_F(HeadlessBackendTest, ClosingDestroysWindowAndControlsAndLaterEventsAreIgnored) {
  const HWND window = MakeWindowWithControls();
  const HWND field = GetDlgItem(window, 1000);
  backend.RequestClose();

  EXPECT_EQ(MessagesSince(0).back(), WM_DESTROY);
  EXPECT_FALSE(backend.MainWindowExists());
  EXPECT_TRUE(backend.Controls().empty());
  EXPECT_EQ(GetDlgItem(window, 1000), nullptr);
  EXPECT_EQ(GetWindowTextLengthA(field), 0);
  EXPECT_EQ(DestroyWindow(window), 0);

  const std::size_t logged = backend.DispatchedMessages().size();
  backend.ClickButton(1006);
  backend.TypeText(1000, "1");
  backend.PressAt(1, 1);
  backend.Expose();
  backend.RequestClose();
  EXPECT_EQ(backend.DispatchedMessages().size(), logged);
}

// --- Control texts and styles --------------------------------------------------------------------

// Beyond the contract's texts: the recorder keeps a control's font and what a label was set to.
TEST_F(HeadlessBackendTest, TheRecordKeepsAControlsFontAndText) {
  const HWND window = MakeWindow();
  const HWND field = AddControl(window, "EDIT", 1000, 0, "**");
  const HWND label = AddControl(window, "STATIC", 1003, SS_RIGHT, "label");
  SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("other"));
  EXPECT_EQ(Text(1003), "other");

  const LOGFONTA logFont;
  const HFONT font = CreateFontIndirectA(&logFont);
  SendMessageA(field, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  EXPECT_EQ(backend.Control(1000)->font, font);
}

TEST_F(HeadlessBackendTest, NumberStyleRefusesTypedNonDigitsButNeverProgramOrPastedText) {
  enum class Input { Typed, Pasted, Set, ReplacedTyped, Replaced };
  struct Case {
    const char* name;
    bool numberStyle;
    Input input;
    std::string text;
    std::string expected;
    int changes;
  };
  const std::vector<Case> cases = {
      {"letters typed", true, Input::Typed, "4a5", "**45", 2},
      // The point is taken, so that decimals can be typed; the sign is not.
      {"sign and point typed", true, Input::Typed, "-1.5", "**1.5", 3},
      // Full-width "１" (0x82 0x50), as an input method types it, is taken as "1" (its trail
      // byte is no "P"); a full-width letter ("Ａ" 0x82 0x60) and DEL are refused.
      // clang-format off
      {"full-width digit typed", true, Input::Typed, "\x82\x50" "7", "**17", 2},
      {"full-width point typed", true, Input::Typed, "3\x81\x44" "5", "**3.5", 3},
      {"full-width letter and DEL typed", true, Input::Typed, "\x82\x60\x7F" "7", "**7", 1},
      {"half-width katakana typed", true, Input::Typed, "\xB1" "8", "**8", 1},
      // clang-format on
      {"pasted", true, Input::Pasted, "1.2.3\x82\x50", "**1.2.3\x82\x50", 1},
      {"set by the program", true, Input::Set, "170cm", "170cm", 1},
      {"typed over the text", true, Input::ReplacedTyped, "9x5", "95", 1},
      {"typed over, every character refused", true, Input::ReplacedTyped, "ab", "**", 0},
      {"pasted over the text", true, Input::Replaced, "9x5", "9x5", 1},
      // Without the style every character is taken; a double-byte one is one EN_CHANGE.
      {"typed into a plain field", false, Input::Typed, "a\x82\x50", "**a\x82\x50", 2},
  };
  const HWND window = MakeWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HWND field = AddControl(window, "EDIT", 1000, ES_CENTER, "**");
    if (c.numberStyle) {
      const LONG style = GetWindowLongA(field, GWL_STYLE);
      EXPECT_EQ(SetWindowLongA(field, GWL_STYLE, style | ES_NUMBER), style);
      EXPECT_EQ(GetWindowLongA(field, GWL_STYLE), style | ES_NUMBER);
    }
    backend.FocusField(1000);
    const std::size_t mark = recorder.log.size();
    switch (c.input) {
      case Input::Typed:
        backend.TypeText(1000, c.text);
        break;
      case Input::Pasted:
        backend.PasteText(1000, c.text);
        break;
      case Input::Set:
        SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
        break;
      case Input::ReplacedTyped:
        backend.ReplaceText(1000, c.text, true);
        break;
      case Input::Replaced:
        backend.ReplaceText(1000, c.text, false);
        break;
    }
    EXPECT_EQ(Text(1000), c.expected);
    EXPECT_EQ(CommandsSince(mark),
              std::vector<Command>(static_cast<std::size_t>(c.changes), Command{1000, EN_CHANGE}));
    backend.FocusNothing();
    DestroyWindow(field);
  }
}

TEST_F(HeadlessBackendTest, DisabledOrHiddenControlsTakeNoInput) {
  const HWND window = MakeWindow();
  const HWND field = AddControl(window, "EDIT", 1000, 0, "");
  const HWND button = AddControl(window, "BUTTON", 1006, 0, "calc");
  SetWindowLongA(field, GWL_STYLE, GetWindowLongA(field, GWL_STYLE) | WS_DISABLED);
  ShowWindow(button, 0);  // SW_HIDE
  const std::size_t mark = recorder.log.size();
  backend.TypeText(1000, "5");
  backend.ClickButton(1006);
  EXPECT_TRUE(CommandsSince(mark).empty());
  EXPECT_EQ(Text(1000), "");
  EXPECT_EQ(backend.FocusedControl(), 0);
}

// --- Focus and mouse -----------------------------------------------------------------------------

TEST_F(HeadlessBackendTest, FocusNotificationsComeInTheOrderAWindowSendsThem) {
  const HWND window = MakeWindowWithControls();
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<Command> expected;
    int focusAfter;
  };
  const std::vector<Step> steps = {
      {"focus a field", [&] { backend.FocusField(1000); }, {{1000, EN_SETFOCUS}}, 1000},
      {"focus it again", [&] { backend.FocusField(1000); }, {}, 1000},
      {"focus another field",
       [&] { backend.FocusField(1001); },
       {{1000, EN_KILLFOCUS}, {1001, EN_SETFOCUS}},
       1001},
      {"click a button",
       [&] { backend.ClickButton(1006); },
       {{1001, EN_KILLFOCUS}, {1006, BN_CLICKED}},
       1006},
      {"click another button", [&] { backend.ClickButton(1007); }, {{1007, BN_CLICKED}}, 1007},
      {"type into a field without the focus",
       [&] { backend.TypeText(1000, "7"); },
       {{1000, EN_SETFOCUS}, {1000, EN_CHANGE}},
       1000},
      {"paste into another field",
       [&] { backend.PasteText(1001, "1"); },
       {{1000, EN_KILLFOCUS}, {1001, EN_SETFOCUS}, {1001, EN_CHANGE}},
       1001},
      {"press on the surface", [&] { backend.PressAt(300, 300); }, {}, 1001},
      {"focus leaves the window", [&] { backend.FocusNothing(); }, {{1001, EN_KILLFOCUS}}, 0},
      {"and leaves it again", [&] { backend.FocusNothing(); }, {}, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const std::size_t mark = recorder.log.size();
    step.act();
    EXPECT_EQ(CommandsSince(mark), step.expected);
    EXPECT_EQ(backend.FocusedControl(), step.focusAfter);
  }
  // A notification names its control in lParam.
  const MSG& last = recorder.log.back();
  EXPECT_EQ(reinterpret_cast<HWND>(last.lParam), GetDlgItem(window, 1001));
}

TEST_F(HeadlessBackendTest, FocusMovedAgainInsideKillFocusStillEndsOnTheClickedButton) {
  MakeWindowWithControls();
  backend.FocusField(1000);
  recorder.react = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND && wParam == MAKEWPARAM(1000, EN_KILLFOCUS)) {
      EXPECT_EQ(backend.FocusedControl(), 0);
      backend.FocusField(1001);
    }
    return std::nullopt;
  };
  const std::size_t mark = recorder.log.size();
  backend.ClickButton(1006);
  EXPECT_EQ(
      CommandsSince(mark),
      (std::vector<Command>{
          {1000, EN_KILLFOCUS}, {1001, EN_SETFOCUS}, {1001, EN_KILLFOCUS}, {1006, BN_CLICKED}}));
  EXPECT_EQ(backend.FocusedControl(), 1006);
}

TEST_F(HeadlessBackendTest, PressesCarryTheirPointAndADoubleClickNeedsTheClassStyle) {
  struct Case {
    const char* name;
    UINT classStyle;
    std::vector<UINT> expected;
  };
  for (const Case& c : {Case{"with CS_DBLCLKS", CS_DBLCLKS, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}},
                        Case{"without", 0, {WM_LBUTTONDOWN, WM_LBUTTONDOWN}}}) {
    SCOPED_TRACE(c.name);
    HeadlessBackend own;
    CreateTestWindow(own, c.classStyle, WS_CAPTION);
    const std::size_t mark = recorder.log.size();
    own.DoubleClickAt(120, 300);
    EXPECT_EQ(MessagesSince(mark), c.expected);
    for (std::size_t i = mark; i < recorder.log.size(); ++i) {
      EXPECT_EQ(recorder.log[i].wParam, 1u);
      EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(recorder.log[i].lParam)), 120);
      EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(recorder.log[i].lParam)), 300);
    }
    SetActiveBackend(nullptr);
  }
  HeadlessBackend own;
  CreateTestWindow(own, 0, WS_CAPTION);
  own.PressAt(-1, 481);
  const auto lParam = static_cast<std::uintptr_t>(recorder.log.back().lParam);
  EXPECT_EQ(LOWORD(lParam), 0xFFFF);
  EXPECT_EQ(HIWORD(lParam), 481);
}

// --- Message boxes -------------------------------------------------------------------------------

TEST_F(HeadlessBackendTest, OpenMessageBoxDeliversARepaintBeforeItReturns) {
  const HWND window = MakeWindowWithControls();
  const HDC dc = GetDC(window);
  bool insideBox = false;
  bool paintedInsideBox = false;
  int boxResult = 0;
  recorder.react = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND && wParam == MAKEWPARAM(1006, BN_CLICKED)) {
      insideBox = true;
      boxResult = MessageBoxA(hwnd, "17-95", "\x94\x4e\x97\xee", MB_OK);  // 年齢
      insideBox = false;
      return 0;
    }
    if (message == WM_PAINT) {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      TextOutA(dc, 10, 10, "painted", 7);
      EndPaint(hwnd, &paint);
      paintedInsideBox = insideBox;
      return 0;
    }
    return std::nullopt;
  };
  int handlerRuns = 0;
  backend.SetMessageBoxHandler([&](const MessageBoxRecord& box) {
    ++handlerRuns;
    EXPECT_TRUE(backend.MessageBoxOpen());
    EXPECT_EQ(box.text, "17-95");
    backend.Expose();
  });
  backend.ClickButton(1006);

  EXPECT_EQ(handlerRuns, 1);
  EXPECT_TRUE(paintedInsideBox);
  EXPECT_EQ(boxResult, IDOK);
  EXPECT_FALSE(backend.MessageBoxOpen());
  ASSERT_EQ(backend.MessageBoxes().size(), 1u);
  EXPECT_EQ(backend.MessageBoxes()[0].owner, window);
  EXPECT_EQ(backend.MessageBoxes()[0].caption, "\x94\x4e\x97\xee");
  EXPECT_EQ(backend.MessageBoxes()[0].style, MB_OK);
  ASSERT_TRUE(backend.TextAt(10, 10));
  EXPECT_EQ(backend.TextAt(10, 10)->text, "painted");
  EXPECT_EQ(backend.FocusedControl(), 1006);
}

TEST_F(HeadlessBackendTest, MessageBoxesNestAndCloseInnermostFirst) {
  MakeWindowWithControls();
  std::vector<std::string> events;
  recorder.react = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      const std::string name = LOWORD(wParam) == 1006 ? "outer" : "inner";
      MessageBoxA(hwnd, name.c_str(), "caption", MB_OK);
      events.push_back(name + " returned");
      return 0;
    }
    return std::nullopt;
  };
  backend.SetMessageBoxHandler([&](const MessageBoxRecord& box) {
    events.push_back(box.text + " open");
    if (box.text == "outer") backend.ClickButton(1007);
  });
  backend.ClickButton(1006);

  EXPECT_EQ(events, (std::vector<std::string>{"outer open", "inner open", "inner returned",
                                              "outer returned"}));
  ASSERT_EQ(backend.MessageBoxes().size(), 2u);
  EXPECT_EQ(backend.MessageBoxes()[0].text, "outer");
  EXPECT_EQ(backend.MessageBoxes()[1].text, "inner");
  EXPECT_FALSE(backend.MessageBoxOpen());
}

TEST_F(HeadlessBackendTest, MessageBoxTakesTheFocusFromAFieldAndGivesItBack) {
  const HWND window = MakeWindowWithControls();
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  backend.FocusField(1000);
  int focusWhileOpen = -1;
  std::size_t paintsBeforeHandler = 0;
  backend.SetMessageBoxHandler([&](const MessageBoxRecord&) {
    focusWhileOpen = backend.FocusedControl();
    for (const UINT m : backend.DispatchedMessages()) paintsBeforeHandler += m == WM_PAINT;
  });
  const std::size_t mark = recorder.log.size();
  MessageBoxA(window, "text", nullptr, MB_OK);

  EXPECT_EQ(focusWhileOpen, 0);
  // The window was shown and not yet painted: the box's modal loop paints it first.
  EXPECT_EQ(paintsBeforeHandler, 1u);
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{1000, EN_KILLFOCUS}, {1000, EN_SETFOCUS}}));
  EXPECT_EQ(backend.FocusedControl(), 1000);
  EXPECT_EQ(backend.MessageBoxes().back().caption, "Error");
}

// --- The kept surface ----------------------------------------------------------------------------

TEST_F(HeadlessBackendTest, SurfaceStateChangesReturnThePreviousValueAndTextKeepsItsState) {
  const HWND window = MakeWindow();
  const HDC dc = GetDC(window);
  EXPECT_EQ(GetDC(window), dc);
  LOGFONTA logFont;
  logFont.lfHeight = 14;
  const HFONT font = CreateFontIndirectA(&logFont);

  EXPECT_EQ(SetTextColor(dc, 0x00FF0000), 0u);
  EXPECT_EQ(SetTextColor(dc, 0x000000FF), 0x00FF0000u);
  EXPECT_EQ(SetBkColor(dc, 0x00F5F5F5), 0x00FFFFFFu);
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SelectObject(dc, font), nullptr);
  EXPECT_EQ(SelectObject(dc, font), font);
  EXPECT_EQ(TextOutA(dc, 5, 6, "abc", 2), 1);

  const SurfaceState surface = backend.Surface();
  EXPECT_EQ(surface.textColour, 0x000000FFu);
  EXPECT_EQ(surface.bkMode, TRANSPARENT);
  EXPECT_EQ(surface.font, font);
  const SurfaceOp& text = backend.SurfaceOps().back();
  EXPECT_EQ(text.kind, SurfaceOpKind::TextOut);
  EXPECT_EQ(text.text, "ab");
  EXPECT_EQ(text.textColour, 0x000000FFu);
  EXPECT_EQ(text.bkColour, 0x00F5F5F5u);
  EXPECT_EQ(text.bkMode, TRANSPARENT);
  EXPECT_EQ(text.font, font);
  EXPECT_EQ(backend.SurfaceOps().size(), 7u);

  backend.ClearSurfaceOps();
  EXPECT_TRUE(backend.SurfaceOps().empty());
  ASSERT_TRUE(backend.TextAt(5, 6));
  EXPECT_EQ(backend.TextAt(5, 6)->colour, 0x000000FFu);

  EXPECT_EQ(DeleteObject(font), 1);
  EXPECT_EQ(DeleteObject(font), 0);
  EXPECT_TRUE(backend.Fonts().back().deleted);
  EXPECT_EQ(backend.Fonts().back().logFont.lfHeight, 14);
}

TEST_F(HeadlessBackendTest, FillsCoverTheTextsAnchoredInsideThemAndTextsReplaceByPoint) {
  const HWND window = MakeWindow();
  const HDC dc = GetDC(window);
  const HBRUSH cyan = CreateSolidBrush(0x00FFFF00);
  const HBRUSH red = CreateSolidBrush(0x000000FF);
  TextOutA(dc, 10, 10, "a", 1);
  TextOutA(dc, 100, 10, "b", 1);
  TextOutA(dc, 10, 50, "c", 1);
  const RECT left{0, 0, 50, 40};
  EXPECT_EQ(FillRect(dc, &left, cyan), 1);
  TextOutA(dc, 100, 10, "B", 1);

  const std::vector<VisibleText> texts = backend.VisibleTexts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "c");
  EXPECT_EQ(texts[1].text, "B");
  EXPECT_EQ(backend.FillColourAt(49, 39), 0x00FFFF00u);
  EXPECT_EQ(backend.FillColourAt(50, 0), std::nullopt);
  const RECT overlap{40, 30, 60, 60};
  FillRect(dc, &overlap, red);
  EXPECT_EQ(backend.FillColourAt(45, 35), 0x000000FFu);
  EXPECT_EQ(backend.FillColourAt(5, 5), 0x00FFFF00u);

  // The rectangle holds its left and top edges but not its right and bottom ones.
  struct Case {
    RECT rect;
    bool covers;
  };
  for (const Case c :
       {Case{{20, 20, 21, 21}, true}, Case{{0, 0, 20, 40}, false}, Case{{0, 0, 40, 20}, false},
        Case{{21, 0, 40, 40}, false}, Case{{0, 21, 40, 40}, false}}) {
    TextOutA(dc, 20, 20, "x", 1);
    FillRect(dc, &c.rect, cyan);
    EXPECT_EQ(!backend.TextAt(20, 20), c.covers)
        << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
  }

  // A deleted brush paints nothing.
  TextOutA(dc, 20, 20, "x", 1);
  DeleteObject(red);
  const RECT all{0, 0, 394, 495};
  EXPECT_EQ(FillRect(dc, &all, red), 0);
  EXPECT_TRUE(backend.TextAt(20, 20));
}

TEST_F(HeadlessBackendTest, ExposeErasesWithTheClassBrushThenPaints) {
  const HWND window = MakeWindow();
  const HDC dc = GetDC(window);
  TextOutA(dc, 393, 494, "corner", 6);
  HDC paintDc = nullptr;
  recorder.react = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    paintDc = BeginPaint(hwnd, &paint);
    EXPECT_EQ(paint.rcPaint.right, 394);
    EXPECT_EQ(paint.rcPaint.bottom, 495);
    EXPECT_FALSE(backend.TextAt(393, 494));  // erased before the procedure draws
    TextOutA(dc, 10, 10, "panel", 5);
    EndPaint(hwnd, &paint);
    return 0;
  };
  backend.Expose();

  EXPECT_NE(paintDc, nullptr);
  EXPECT_NE(paintDc, dc);
  EXPECT_EQ(backend.FillColourAt(393, 494), kClassColour);
  EXPECT_EQ(backend.FillColourAt(394, 0), std::nullopt);
  EXPECT_TRUE(backend.TextAt(10, 10));
  EXPECT_FALSE(backend.PaintPending());
  // The paint DC is gone with EndPaint; the kept DC stays.
  EXPECT_EQ(TextOutA(paintDc, 1, 1, "x", 1), 0);
  EXPECT_EQ(TextOutA(dc, 1, 1, "x", 1), 1);
}

// --- Window position and the message loop --------------------------------------------------------

TEST_F(HeadlessBackendTest, ShowingTheWindowAsksForOnePaint) {
  const HWND window = MakeWindow();
  EXPECT_FALSE(backend.Position().visible);
  EXPECT_FALSE(backend.PaintPending());
  SetWindowPos(window, HWND_TOP, 560, 240, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  EXPECT_EQ(backend.Position().x, 560);
  EXPECT_EQ(backend.Position().y, 240);
  EXPECT_TRUE(backend.Position().visible);
  EXPECT_EQ(backend.ClientRect().right, 394);
  EXPECT_TRUE(backend.PaintPending());

  const std::size_t mark = recorder.log.size();
  backend.PumpPending();
  backend.PumpPending();
  // One paint, whose BeginPaint has the update region erased (WM_ERASEBKGND) first.
  EXPECT_EQ(MessagesSince(mark), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(backend.FillColourAt(0, 0), kClassColour);

  SetWindowPos(window, HWND_TOP, 1, 2, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  EXPECT_EQ(backend.Position().x, 560);
  EXPECT_EQ(backend.Position().y, 240);
  EXPECT_FALSE(backend.PaintPending());  // already visible: nothing to repaint
}

TEST_F(HeadlessBackendTest, GetMessageDeliversPaintAndQuitThenEnds) {
  const HWND window = MakeWindow(CS_DBLCLKS, WS_CAPTION | WS_VISIBLE);
  MSG message;
  ASSERT_EQ(GetMessageA(&message, nullptr, 0, 0), 1);
  EXPECT_EQ(message.message, WM_PAINT);
  EXPECT_EQ(message.hwnd, window);
  TranslateMessage(&message);
  DispatchMessageA(&message);
  EXPECT_FALSE(backend.PaintPending());
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);

  PostQuitMessage(3);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, 3u);
  EXPECT_EQ(backend.QuitCode(), 3);
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), -1);
}

TEST_F(HeadlessBackendTest, LoopEndsEvenWhenTheProcedureNeverValidates) {
  MakeWindow(CS_DBLCLKS, WS_CAPTION | WS_VISIBLE);
  recorder.react = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_PAINT) return 0;
    return std::nullopt;
  };
  MSG message;
  int dispatched = 0;
  while (GetMessageA(&message, nullptr, 0, 0) > 0 && dispatched < 10) {
    DispatchMessageA(&message);
    ++dispatched;
  }
  EXPECT_EQ(dispatched, 1);
  EXPECT_TRUE(backend.PaintPending());
}

TEST_F(HeadlessBackendTest, CloseRequestEndsTheLoopWithTheQuitMessage) {
  MakeWindow(CS_DBLCLKS, WS_CAPTION | WS_VISIBLE);
  MSG message;
  int dispatched = 0;
  BOOL result = 0;
  while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0 && dispatched < 10) {
    DispatchMessageA(&message);
    if (++dispatched == 1) backend.RequestClose();
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dispatched, 1);
  EXPECT_EQ(backend.QuitCode(), 0);
  EXPECT_FALSE(backend.MainWindowExists());
}

// --- Named objects -------------------------------------------------------------------------------

std::uint32_t ReadWord(const void* view) {
  const auto* bytes = static_cast<const unsigned char*>(view);
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

HANDLE OpenGuard(HeadlessBackend& backend) {
  return backend.CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "AppName");
}

TEST(HeadlessNamedObjects, SecondInstanceOpensTheFirstInstancesObject) {
  HeadlessBackend first;
  HeadlessBackend second;
  HeadlessBackend elsewhere;  // another logon session
  second.ShareNamedObjectsWith(first);

  const HANDLE mapping = OpenGuard(first);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(first.GetLastError(), ERROR_SUCCESS);
  auto* view = static_cast<unsigned char*>(first.MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(view[i], 0) << i;
  const unsigned char word[4] = {0x78, 0x56, 0x34, 0x12};
  std::memcpy(view, word, 4);
  EXPECT_EQ(first.FlushViewOfFile(view, 4), 1);
  EXPECT_EQ(first.UnmapViewOfFile(view), 1);

  ASSERT_NE(OpenGuard(second), nullptr);
  EXPECT_EQ(second.GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(second.NamedObjectWord("AppName"), 0x12345678u);
  const HANDLE secondMapping = OpenGuard(second);
  EXPECT_EQ(ReadWord(second.MapViewOfFile(secondMapping, FILE_MAP_WRITE, 0, 0, 0)), 0x12345678u);

  ASSERT_NE(OpenGuard(elsewhere), nullptr);
  EXPECT_EQ(elsewhere.GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(elsewhere.NamedObjectWord("AppName"), 0u);
}

TEST(HeadlessNamedObjects, ObjectLivesWhileAnyHolderLives) {
  auto first = std::make_unique<HeadlessBackend>();
  HeadlessBackend second;
  HeadlessBackend third;
  second.ShareNamedObjectsWith(*first);
  third.ShareNamedObjectsWith(*first);

  ASSERT_NE(OpenGuard(*first), nullptr);
  std::memset(first->MapViewOfFile(OpenGuard(*first), FILE_MAP_WRITE, 0, 0, 0), 0x11, 4);
  OpenGuard(second);
  first.reset();
  // The second instance still holds it.
  EXPECT_EQ(third.NamedObjectWord("AppName"), 0x11111111u);
  OpenGuard(third);
  EXPECT_EQ(third.GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST(HeadlessNamedObjects, ObjectEndsWithTheFirstInstanceWhenNobodyElseOpenedIt) {
  auto first = std::make_unique<HeadlessBackend>();
  HeadlessBackend later;
  later.ShareNamedObjectsWith(*first);
  std::memset(first->MapViewOfFile(OpenGuard(*first), FILE_MAP_WRITE, 0, 0, 0), 0x22, 4);
  EXPECT_EQ(later.NamedObjectWord("AppName"), 0x22222222u);
  first.reset();

  EXPECT_EQ(later.NamedObjectWord("AppName"), 0u);
  const HANDLE mapping = OpenGuard(later);
  EXPECT_EQ(later.GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(ReadWord(later.MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0)), 0u);
}

TEST(HeadlessNamedObjects, FailuresAskedForByTheOptions) {
  Options noObjects;
  noObjects.failNamedObjects = true;
  HeadlessBackend refusing(noObjects);
  EXPECT_EQ(OpenGuard(refusing), nullptr);

  Options noView;
  noView.failMapView = true;
  HeadlessBackend viewless(noView);
  const HANDLE mapping = OpenGuard(viewless);
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(viewless.MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0), nullptr);
}

// --- Another instance's window -------------------------------------------------------------------

TEST(HeadlessForeignWindow, CallsOnTheFirstInstancesWindowAreRecordedAndRaiseIt) {
  Recorder recorder;
  g_recorder = &recorder;
  HeadlessBackend first;
  HeadlessBackend second;
  second.ShareNamedObjectsWith(first);
  const HWND firstWindow = CreateTestWindow(first, CS_DBLCLKS, WS_CAPTION);
  SetWindowPos(firstWindow, HWND_TOP, 560, 240, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ShowWindow(firstWindow, kSwMinimize);
  first.PumpPending();
  const HWND secondWindow = CreateTestWindow(second, CS_DBLCLKS, WS_CAPTION);

  ASSERT_NE(firstWindow, nullptr);
  ASSERT_NE(secondWindow, nullptr);
  EXPECT_NE(firstWindow, secondWindow);
  const std::uint32_t value = HandleToULong(firstWindow);
  const HWND target = ULongToHandle(value);
  EXPECT_EQ(target, firstWindow);
  EXPECT_TRUE(first.Minimised());

  // What a second start does to bring the first to the front, with the second active.
  ShowWindow(target, SW_SHOWNORMAL);
  EXPECT_FALSE(first.Minimised());
  EXPECT_TRUE(first.PaintPending());  // restored: it needs a paint
  SetWindowPos(target, HWND_TOPMOST, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  EXPECT_TRUE(first.TopMost());
  SetWindowPos(target, HWND_NOTOPMOST, -1, -1, -1, -1, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);

  EXPECT_FALSE(first.TopMost());
  EXPECT_EQ(first.RaisedCount(), 3);
  EXPECT_TRUE(first.Position().visible);
  EXPECT_EQ(first.Position().x, 560);
  EXPECT_EQ(first.Position().y, 240);
  EXPECT_EQ(first.ClientRect().right, 394);
  EXPECT_TRUE(first.ForeignCalls().empty());
  EXPECT_FALSE(second.Position().visible);
  EXPECT_EQ(second.RaisedCount(), 0);

  const std::vector<ForeignCall>& calls = second.ForeignCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, ForeignCall::ShowWindow);
  EXPECT_EQ(calls[0].window, value);
  EXPECT_EQ(calls[0].command, SW_SHOWNORMAL);
  EXPECT_EQ(calls[1].kind, ForeignCall::SetWindowPos);
  EXPECT_EQ(calls[1].insertAfter, HWND_TOPMOST);
  EXPECT_EQ(calls[1].flags, 0x0043u);
  EXPECT_EQ(calls[1].x, -1);
  EXPECT_EQ(calls[2].insertAfter, HWND_NOTOPMOST);

  // A value that is no live window: the call is recorded, fails and raises nothing.
  DestroyWindow(secondWindow);
  SetActiveBackend(&first);
  DestroyWindow(firstWindow);
  SetActiveBackend(&second);
  EXPECT_EQ(ShowWindow(target, SW_SHOWNORMAL), 0);
  EXPECT_EQ(second.ForeignCalls().size(), 4u);
  EXPECT_EQ(first.RaisedCount(), 3);
  SetActiveBackend(nullptr);
  g_recorder = nullptr;
}

}  // namespace
}  // namespace quindo::headless
