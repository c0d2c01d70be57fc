// The backend contract's cases: the main window and its fourteen controls, window texts, the
// notifications and their order, presses, the kept device context, fonts and brushes, the modal
// message box, the loop's end, closing with a field focused, the named object, the screen, the
// command line, the icons and the cursor, the program's texts and handles across processes; after
// each case, that the backend had every operation the case called.
#include "tests/contract/contract.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/backends.h"

namespace quindo::contract {
namespace {

constexpr const char* kClassName = "QuindoContract";
constexpr COLORREF kClassColour = 0x00F0F0F0;
constexpr COLORREF kWhite = 0x00FFFFFF;
constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kCyan = 0x00FFFF00;
constexpr int kQuitCode = 7;
constexpr double kPatience = 10.0;  // seconds for an event to come back through a server

// The title and captions, cp932.
constexpr const char* kTitle = "\x8F\x70\x91\x4F\x95\x5D\x89\xBF";  // 術前評価

// One row serves both sides of a case: the window procedure creates the control from it, and the
// probe is given the same rectangle to know where to click or type.
struct ControlLayout {
  int id;
  const char* className;
  const char* text;
  DWORD style;
  DWORD exStyle;
  RECT place;
};

constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | ES_CENTER;
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | SS_RIGHT;
constexpr DWORD kCalc = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_CENTER;
constexpr DWORD kFactor = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_LEFT;

// The cases' window has the size and the fourteen controls of the program's own (identifiers,
// classes, styles and places), written out here: the contract reaches a backend through the
// platform seam alone, and a backend gives an identifier no meaning.
constexpr int kWindowWidth = 400, kWindowHeight = 520;
enum ControlId : int {
  kAgeField = 1000,
  kHeightField,
  kVcField,
  kAgeLabel,
  kVcLabel,
  kHeightLabel,
  kCalcButton,
  kSexButton,
  kSteroidButton,
  kAeHistoryButton,
  kPreopVcButton,
  kUipIpfButton,
  kKl6Button,
  kSurgeryButton,
};

// RECT holds edges, not sizes, and its right and bottom lie just outside: Place(65, 375, 45, 26)
// is {65, 375, 110, 401}. Creating a control subtracts them again to get the width and height.
constexpr RECT Place(int x, int y, int width, int height) {
  return RECT{x, y, x + width, y + height};
}

// The fourteen controls.
constexpr std::array<ControlLayout, 14> kControls = {{
    {kAgeField, "EDIT", "**", kEdit, WS_EX_CLIENTEDGE, Place(65, 375, 45, 26)},
    {kHeightField, "EDIT", "***", kEdit, WS_EX_CLIENTEDGE, Place(65, 404, 45, 26)},
    {kVcField, "EDIT", "***", kEdit, WS_EX_CLIENTEDGE, Place(65, 433, 45, 26)},
    {kAgeLabel, "STATIC", "\x94\x4E\x97\xEE", kLabel, 0, Place(10, 380, 50, 18)},  // 年齢
    {kVcLabel, "STATIC", "VC", kLabel, 0, Place(10, 438, 50, 18)},
    {kHeightLabel, "STATIC", "\x90\x67\x92\xB7", kLabel, 0, Place(10, 409, 50, 18)},  // 身長
    {kCalcButton, "BUTTON", "%VC \x8C\x76\x8E\x5A", kCalc, 0, Place(115, 408, 82, 23)},
    {kSexButton, "BUTTON", "\x90\xAB\x95\xCA", kFactor, 0, Place(60, 40, 147, 21)},  // 性別
    {kSteroidButton, "BUTTON", "steroid", kFactor, 0, Place(60, 80, 147, 21)},
    {kAeHistoryButton, "BUTTON", "AE", kFactor, 0, Place(60, 120, 147, 21)},
    {kPreopVcButton, "BUTTON", "%VC", kFactor, 0, Place(60, 160, 147, 21)},
    {kUipIpfButton, "BUTTON", "UIP/IPF", kFactor, 0, Place(60, 200, 147, 21)},
    {kKl6Button, "BUTTON", "KL-6", kFactor, 0, Place(60, 240, 147, 21)},
    // 術式
    {kSurgeryButton, "BUTTON", "\x8F\x70\x8E\xAE", kFactor, 0, Place(60, 280, 147, 21)},
}};

// An unknown id fails the case but does not stop it, since googletest's fatal assertions cannot be
// used in a function that returns a value. The first layout is handed back only so that the
// reference is valid.
const ControlLayout& LayoutOf(int id) {
  for (const ControlLayout& layout : kControls) {
    if (layout.id == id) return layout;
  }
  ADD_FAILURE() << "no control " << id;
  return kControls[0];
}

// What the window procedure saw, and how a case reacts: `react` may answer a message itself;
// otherwise WM_CREATE makes the controls, WM_PAINT paints nothing and WM_DESTROY posts the
// quit message.
struct Seen {
  // The parameters are kept as bare numbers. Anything a pointer in lParam referred to may be gone
  // once the message is handled, so later checks read only handles, points and command words from
  // here.
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Global because a window procedure has no argument for a test's own data. The list only grows
// during a case: a case notes its size as a mark before an action and then looks at the entries
// from that mark on.
std::vector<Seen> g_seen;
// Returning a value answers the message; returning nullopt lets the default handling below go on,
// which is how a case can watch a message without changing what happens.
std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> g_react;

LRESULT ContractProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Recorded before it is handled, so a message sent from inside another one comes after it in the
  // list: closing during creation reads WM_CREATE, WM_CLOSE, WM_DESTROY.
  g_seen.push_back({message, wParam, lParam});
  if (g_react) {
    const std::optional<LRESULT> answer = g_react(window, message, wParam, lParam);
    if (answer) return *answer;
  }
  switch (message) {
    case WM_CREATE:
      for (const ControlLayout& c : kControls) {
        // For a child window the menu argument carries its identifier, the number that GetDlgItem
        // looks up and that WM_COMMAND reports.
        CreateWindowExA(c.exStyle, c.className, c.text, c.style, c.place.left, c.place.top,
                        c.place.right - c.place.left, c.place.bottom - c.place.top, window, c.id,
                        GetModuleHandleA(nullptr), nullptr);
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint has the background erased and marks the area as painted. Without this pair the
      // window would stay in need of painting and WM_PAINT would keep coming.
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(kQuitCode);
      return 0;
    default:
      // WM_CLOSE ends up here and destroys the window, which brings WM_DESTROY and with it the
      // quit message. Erasing with the class brush is also left to this call.
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int Count(UINT message, std::size_t from = 0) {
  int n = 0;
  for (std::size_t i = from; i < g_seen.size(); ++i) n += g_seen[i].message == message ? 1 : 0;
  return n;
}

struct Command {
  int id;
  UINT code;
  bool operator==(const Command&) const = default;
};

// Returns the stream to decimal after the code, so that later numbers in the same failure message
// are not printed in hexadecimal.
std::ostream& operator<<(std::ostream& out, const Command& c) {
  return out << "{" << c.id << ", 0x" << std::hex << c.code << std::dec << "}";
}

// The WM_COMMAND notifications seen since `from`, focus and text changes and clicks alike.
std::vector<Command> CommandsSince(std::size_t from) {
  std::vector<Command> commands;
  for (std::size_t i = from; i < g_seen.size(); ++i) {
    if (g_seen[i].message == WM_COMMAND) {
      // The low word of wParam is the control and the high word the notification: 0x03000064 would
      // be control 100 with EN_CHANGE (0x0300).
      commands.push_back({LOWORD(g_seen[i].wParam), HIWORD(g_seen[i].wParam)});
    }
  }
  return commands;
}

std::string WindowText(HWND window) {
  // One byte more than the length leaves room for the terminating null, which GetWindowTextA
  // writes but does not count. "170.5" takes a buffer of 6, reports 5, and the string is cut back
  // to 5.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  const int copied = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(copied, 0)));
  return text;
}

// The shell's message loop, until GetMessageA gives no more messages (a bounded number, so that
// a loop that never ends fails the case); its last answer, `message` the last message it gave.
BOOL RunTheLoop(MSG* message) {
  BOOL got = 0;
  int dispatched = 0;
  while ((got = GetMessageA(message, nullptr, 0, 0)) > 0 && dispatched < 10000) {
    TranslateMessage(message);
    DispatchMessageA(message);
    ++dispatched;
  }
  return got;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The factories registered by the factory files, by backend name.
std::vector<ProbeFactory>& Factories() {
  static std::vector<ProbeFactory> factories;
  return factories;
}

}  // namespace

bool RegisterProbeFactory(const ProbeFactory& factory) {
  Factories().push_back(factory);
  return true;
}

const ProbeFactory* FindProbeFactory(std::string_view backend) {
  for (const ProbeFactory& factory : Factories()) {
    if (factory.backend == backend) return &factory;
  }
  return nullptr;
}

void BackendContract::SetUp() {
  g_seen.clear();
  g_react = nullptr;
  factory_ = FindProbeFactory(GetParam());
  ASSERT_NE(factory_, nullptr) << "the backend " << GetParam()
                               << " of the table has no factory in tests/contract";
  probe_ = factory_->make();
  ASSERT_NE(probe_, nullptr) << GetParam() << " could not be made";
  SetActiveBackend(probe_->backend());
  WNDCLASSEXA windowClass;
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = ContractProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hbrBackground = CreateSolidBrush(kClassColour);
  windowClass.lpszClassName = kClassName;
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
}

// Every operation a case called is the backend's own.
void BackendContract::TearDown() {
  g_react = nullptr;
  SetActiveBackend(nullptr);
  if (probe_ != nullptr && probe_->backend() != nullptr) {
    std::string missing;
    for (const std::string_view name : probe_->backend()->MissingOperations()) {
      missing += std::string(missing.empty() ? "" : ", ") + std::string(name);
    }
    EXPECT_EQ(missing, "") << GetParam() << " lacks these operations";
  }
  probe_.reset();
}

// Every backend of the table, each case named by the backend's name.
INSTANTIATE_TEST_SUITE_P(Backends, BackendContract, ::testing::ValuesIn([] {
                           std::vector<std::string_view> names;
                           for (const BackendEntry& entry : Backends()) names.push_back(entry.name);
                           return names;
                         }()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) {
                           return std::string(info.param);
                         });

namespace {

// The main window made with its controls and shown, as the shell makes it.
class ShownWindow {
 public:
  explicit ShownWindow(Probe& probe) : probe_(probe) {
    window_ = CreateWindowExA(0, kClassName, kTitle, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 50,
                              60, kWindowWidth, kWindowHeight, nullptr, 0,
                              GetModuleHandleA(nullptr), nullptr);
    if (window_ == nullptr) return;
    SetWindowPos(window_, HWND_TOP, 50, 60, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    shown_ = probe_.Pump([] { return Count(WM_PAINT) > 0; }, kPatience);
  }
  bool ok() const { return window_ != nullptr && shown_; }
  HWND window() const { return window_; }
  HWND control(int id) const { return GetDlgItem(window_, id); }
  void Click(int id) { probe_.ClickControl(window_, control(id), LayoutOf(id).place); }
  void Type(int id, const std::string& text) {
    probe_.TypeInto(window_, control(id), LayoutOf(id).place, text);
  }
  // Waits until `count` notifications have come since `from`.
  bool AwaitCommands(std::size_t from, std::size_t count) {
    return probe_.Pump([&] { return CommandsSince(from).size() >= count; }, kPatience);
  }

 private:
  Probe& probe_;
  HWND window_ = nullptr;
  bool shown_ = false;
};

// --- The main window and its controls ---------------------------------------------------------

TEST_P(BackendContract, CreatesTheWindowWithItsFourteenControlsInsideWmCreate) {
  std::vector<HWND> seenInCreate;
  g_react = [&](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    EXPECT_NE(GetDC(window), nullptr) << "the kept DC exists inside WM_CREATE";
    for (const ControlLayout& c : kControls) {
      const HWND control =
          CreateWindowExA(c.exStyle, c.className, c.text, c.style, c.place.left, c.place.top,
                          c.place.right - c.place.left, c.place.bottom - c.place.top, window, c.id,
                          GetModuleHandleA(nullptr), nullptr);
      EXPECT_NE(control, nullptr) << c.id;
      EXPECT_EQ(GetDlgItem(window, c.id), control) << "found at once: " << c.id;
      seenInCreate.push_back(control);
    }
    return 0;
  };
  const HWND window =
      CreateWindowExA(0, kClassName, kTitle, WS_CAPTION | WS_SYSMENU, 50, 60, kWindowWidth,
                      kWindowHeight, nullptr, 0, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_FALSE(g_seen.empty());
  EXPECT_EQ(g_seen.front().message, WM_CREATE);
  EXPECT_EQ(WindowText(window), kTitle);

  ASSERT_EQ(seenInCreate.size(), kControls.size());
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlLayout& c = kControls[i];
    SCOPED_TRACE(c.id);
    const HWND control = GetDlgItem(window, c.id);
    EXPECT_EQ(control, seenInCreate[i]);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(control, seenInCreate[j]);
    EXPECT_EQ(WindowText(control), c.text);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & c.style, c.style);
  }
  EXPECT_EQ(GetDlgItem(window, 999), nullptr);
  EXPECT_EQ(GetDlgItem(window, 0), nullptr);
}

TEST_P(BackendContract, AWindowClosedInsideWmCreateIsNullAndLeavesTheQuitMessage) {
  g_react = [](HWND window, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_CREATE) return std::nullopt;
    SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  };
  const HWND window = CreateWindowExA(0, kClassName, kTitle, WS_CAPTION, 0, 0, kWindowWidth,
                                      kWindowHeight, nullptr, 0, nullptr, nullptr);
  EXPECT_EQ(window, nullptr);
  std::vector<UINT> order;
  for (const Seen& s : g_seen) order.push_back(s.message);
  EXPECT_EQ(order, (std::vector<UINT>{WM_CREATE, WM_CLOSE, WM_DESTROY}));
  MSG message;
  EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0) << "the quit message comes first";
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, static_cast<WPARAM>(kQuitCode));
}

// --- Window texts --------------------------------------------------------------------------------

// Every valid cp932 text that Unicode holds comes back byte for byte, from a field, a label and a
// button, however long; its length is its length in bytes.
TEST_P(BackendContract, WindowTextsGoInAndComeOutAsTheSameCp932Bytes) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"empty", ""},
      {"digits", "170.5"},
      // clang-format off
      {"double-byte", "\x94\x4E\x97\xEE" "45"},                    // 年齢45
      {"half-width katakana", "\xB1\xB2\xB3"},                     // ｱｲｳ
      // clang-format on
      {"full-width digits and a wave dash", "\x82\x50\x82\x4F\x81\x60"},  // １０～
      {"at-signs and blanks", "a @ b @@"},
      {"long, double-byte", Repeat("\x8C\x76\x8E\x5A", 5000)},    // 計算, 20000 bytes
      {"long, mixed", Repeat("VC \x90\x67\x92\xB7 170 ", 2500)},  // 35000 bytes
  };
  for (const int id : {kAgeField, kAgeLabel, kCalcButton}) {
    for (const auto& [name, text] : texts) {
      SCOPED_TRACE(std::string(name) + " in " + LayoutOf(id).className);
      const HWND control = shown.control(id);
      EXPECT_EQ(SendMessageA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
      EXPECT_EQ(GetWindowTextLengthA(control), static_cast<int>(text.size()));
      EXPECT_EQ(WindowText(control), text);
    }
  }
  SendMessageA(shown.window(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\x90\x67\x92\xB7"));
  EXPECT_EQ(WindowText(shown.window()), "\x90\x67\x92\xB7") << "the window's own title";
}

// A field holds what the screen can show: a byte that is no cp932 character comes back as "?",
// and a character with two codes comes back as the one code that Unicode gives back.
TEST_P(BackendContract, FieldTextsCp932CannotRoundTripComeBackAsTheFieldHoldsThem) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"a lead byte at the end", "45\x82", "45?"},
      // clang-format off
      {"bytes cp932 does not use", "1\x80" "2\xFF", "1?2?"},
      // clang-format on
      {"a lead byte before a blank", "\x81 7", "? 7"},
      // clang-format off
      {"NEC's approximately-equal", "\x87\x90", "\x81\xE0"},        // ≒
      {"NEC-selected IBM extension", "\xED\x40" "1", "\xFA\x5C" "1"},  // 纊
      {"long, every other byte lost", Repeat("\x80" "5", 4000), Repeat("?5", 4000)},
      // clang-format on
  };
  const HWND field = shown.control(kHeightField);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.in.c_str()));
    EXPECT_EQ(WindowText(field), c.out);
    EXPECT_EQ(GetWindowTextLengthA(field), static_cast<int>(c.out.size()));
  }
}

TEST_P(BackendContract, GetWindowTextCopiesAtMostOneByteLessThanTheBuffer) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND field = shown.control(kAgeField);
  // clang-format off
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("\x94\x4E\x97\xEE" "45"));
  // clang-format on
  struct Case {
    int size;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {{1, ""}, {3, "\x94\x4E"}, {6, "\x94\x4E\x97\xEE" "4"},
                        {7, "\x94\x4E\x97\xEE" "45"}, {32, "\x94\x4E\x97\xEE" "45"}};
  // clang-format on
  for (const Case& c : cases) {
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetWindowTextA(field, buffer, c.size), static_cast<int>(std::strlen(c.expected)));
    EXPECT_STREQ(buffer, c.expected) << "buffer of " << c.size;
  }
  char untouched[4] = {'x', 'x', 'x', '\0'};
  EXPECT_EQ(GetWindowTextA(field, untouched, 0), 0);
  EXPECT_STREQ(untouched, "xxx") << "a buffer of no bytes is not written";
}

// WM_GETTEXTLENGTH and WM_GETTEXT answer as GetWindowTextLengthA and GetWindowTextA do: from a
// control, and through DefWindowProcA from the window itself.
TEST_P(BackendContract, WmGetTextAnswersAsGetWindowTextFromAControlAndFromTheWindow) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND field = shown.control(kAgeField);
  // clang-format off
  const std::string fieldText = "\x94\x4E\x97\xEE" "45";  // 年齢45
  // clang-format on
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(fieldText.c_str()));
  for (const auto& [window, text] : {std::pair<HWND, std::string>{field, fieldText},
                                     std::pair<HWND, std::string>{shown.window(), kTitle}}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(text.size()));
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, 5, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_EQ(std::string(buffer), text.substr(0, 4)) << "at most one byte less than the buffer";
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)),
              static_cast<LRESULT>(text.size()));
    EXPECT_EQ(std::string(buffer), text);
  }
}

// --- Notifications -------------------------------------------------------------------------------

TEST_P(BackendContract, SettingAFieldsTextSendsEnChangeBeforeItReturnsWithTheNewTextInPlace) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND field = shown.control(kVcField);
  std::vector<std::string> textsDuringChange;
  std::vector<HWND> senders;
  g_react = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
      textsDuringChange.push_back(WindowText(field));
      senders.push_back(reinterpret_cast<HWND>(lParam));
    }
    return std::nullopt;
  };
  std::size_t mark = g_seen.size();
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2800"));
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kVcField, EN_CHANGE}}));
  EXPECT_EQ(textsDuringChange, std::vector<std::string>{"2800"});
  EXPECT_EQ(senders, std::vector<HWND>{field}) << "the notification names its control";

  // The same text again still changes it; an empty one too.
  mark = g_seen.size();
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("2800"));
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  EXPECT_EQ(CommandsSince(mark),
            (std::vector<Command>{{kVcField, EN_CHANGE}, {kVcField, EN_CHANGE}}));
  EXPECT_EQ(textsDuringChange.back(), "");

  // Labels and buttons do not notify.
  mark = g_seen.size();
  SendMessageA(shown.control(kAgeLabel), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"));
  SendMessageA(shown.control(kSexButton), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("y"));
  EXPECT_TRUE(CommandsSince(mark).empty());
}

TEST_P(BackendContract, AButtonTakesTheFocusFromAFieldBeforeItClicks) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  std::size_t mark = g_seen.size();
  shown.Click(kAgeField);
  ASSERT_TRUE(shown.AwaitCommands(mark, 1));
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kAgeField, EN_SETFOCUS}}));

  mark = g_seen.size();
  shown.Click(kHeightField);
  ASSERT_TRUE(shown.AwaitCommands(mark, 2));
  EXPECT_EQ(CommandsSince(mark),
            (std::vector<Command>{{kAgeField, EN_KILLFOCUS}, {kHeightField, EN_SETFOCUS}}));

  mark = g_seen.size();
  shown.Click(kCalcButton);
  ASSERT_TRUE(shown.AwaitCommands(mark, 2));
  EXPECT_EQ(CommandsSince(mark),
            (std::vector<Command>{{kHeightField, EN_KILLFOCUS}, {kCalcButton, BN_CLICKED}}));

  mark = g_seen.size();
  shown.Click(kSexButton);
  ASSERT_TRUE(shown.AwaitCommands(mark, 1));
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kSexButton, BN_CLICKED}}));
  EXPECT_EQ(reinterpret_cast<HWND>(g_seen.back().lParam), shown.control(kSexButton));
}

// Typed text reaches the field one character at a time; a field with ES_NUMBER refuses a typed
// character that is not a digit, and its style reads back with ES_NUMBER.
// A field with ES_NUMBER takes digits and the decimal point from the keyboard (so that decimals
// can be typed) and refuses every other character.
TEST_P(BackendContract, TypedTextReachesTheFieldAndDigitsOnlyRefusesTheRest) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND field = shown.control(kVcField);
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  const LONG style = GetWindowLongA(field, GWL_STYLE);
  EXPECT_EQ(SetWindowLongA(field, GWL_STYLE, style | static_cast<LONG>(ES_NUMBER)), style);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(field, GWL_STYLE)) & ES_NUMBER, ES_NUMBER);

  const std::size_t mark = g_seen.size();
  shown.Type(kVcField, "2x8.0-");
  ASSERT_TRUE(probe().Pump([&] { return WindowText(field) == "28.0"; }, kPatience))
      << WindowText(field);
  std::vector<Command> changes;
  for (const Command& c : CommandsSince(mark)) {
    if (c.code == EN_CHANGE) changes.push_back(c);
  }
  EXPECT_EQ(changes, std::vector<Command>(4, Command{kVcField, EN_CHANGE}));

  const HWND plain = shown.control(kAgeField);
  SendMessageA(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  shown.Type(kAgeField, "4.5-");
  EXPECT_TRUE(probe().Pump([&] { return WindowText(plain) == "4.5-"; }, kPatience))
      << WindowText(plain);
}

// A digits-only field takes the full-width digits and points that an input method in hiragana
// mode types as their ASCII (where the system lets a field keep the method off, it is off), and
// refuses DEL as any other character; a plain field takes them as typed.
TEST_P(BackendContract, DigitsOnlyTakesFullWidthDigitsAsAsciiAndRefusesDel) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND field = shown.control(kVcField);
  const LONG style = GetWindowLongA(field, GWL_STYLE);
  SetWindowLongA(field, GWL_STYLE, style | static_cast<LONG>(ES_NUMBER));
  // Only a backend with an input method of its own can say whether it composes for a control;
  // the others type the characters that such a method would send.
  const std::optional<bool> composesForDigits = probe().InputMethodComposesFor(field);
  if (composesForDigits.has_value()) {
    EXPECT_FALSE(*composesForDigits) << "the input method is on for a digits-only field";
  }
  struct Case {
    const char* typed;  // cp932
    const char* held;
  };
  // clang-format off
  const Case cases[] = {
      {"\x82\x56\x82\x4F", "70"},                    // ７０
      {"\x82\x52\x82\x55\x81\x44\x82\x54", "36.5"},  // ３６．５
      {"\x82\x52\x82\x55\x81\x42\x82\x54", "36.5"},  // ３６。５, the point key in hiragana mode
      {"1\x7F" "2", "12"},                            // DEL (Ctrl+Backspace) is refused
      {"\x82\x60" "8", "8"},                         // Ａ8: a full-width letter is refused
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    shown.Type(kVcField, c.typed);
    EXPECT_TRUE(probe().Pump([&] { return WindowText(field) == c.held; }, kPatience))
        << WindowText(field);
  }
  SetWindowLongA(field, GWL_STYLE, style);
  if (composesForDigits.has_value()) {
    const std::optional<bool> composesForPlain = probe().InputMethodComposesFor(field);
    ASSERT_TRUE(composesForPlain.has_value());
    EXPECT_TRUE(*composesForPlain) << "a plain field keeps the input method";
  }

  const HWND plain = shown.control(kAgeField);
  SendMessageA(plain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  shown.Type(kAgeField, "\x82\x56");
  EXPECT_TRUE(probe().Pump([&] { return WindowText(plain) == "\x82\x56"; }, kPatience))
      << WindowText(plain);
}

TEST_P(BackendContract, APressOnTheSurfaceReachesTheProcedureWithItsClientPoint) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  for (const POINT at : {POINT{250, 40}, POINT{300, 330}, POINT{5, 470}}) {
    const std::size_t mark = g_seen.size();
    probe().PressAt(shown.window(), at.x, at.y);
    ASSERT_TRUE(probe().Pump([&] { return Count(WM_LBUTTONDOWN, mark) > 0; }, kPatience));
    for (std::size_t i = mark; i < g_seen.size(); ++i) {
      if (g_seen[i].message != WM_LBUTTONDOWN) continue;
      const auto lParam = static_cast<std::uintptr_t>(g_seen[i].lParam);
      EXPECT_EQ(LOWORD(lParam), at.x);
      EXPECT_EQ(HIWORD(lParam), at.y);
      EXPECT_EQ(g_seen[i].wParam & MK_LBUTTON, MK_LBUTTON);
      break;
    }
    EXPECT_TRUE(CommandsSince(mark).empty()) << "a press on the surface is no control's";
  }
}

// --- The kept device context ---------------------------------------------------------------------

// A right-click on the surface reaches the procedure as WM_CONTEXTMENU with the window itself
// and the screen point; one on a button reaches it with the button's handle (its DefWindowProc
// passes the message on to the parent).
TEST_P(BackendContract, ARightClickReachesTheProcedureAsAContextMenuWithItsScreenPoint) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  std::vector<Seen> menus;
  for (const POINT at : {POINT{250, 470}, POINT{280, 440}}) {
    const std::size_t mark = g_seen.size();
    probe().RightClickAt(shown.window(), at.x, at.y);
    ASSERT_TRUE(probe().Pump([&] { return Count(WM_CONTEXTMENU, mark) > 0; }, kPatience));
    for (std::size_t i = mark; i < g_seen.size(); ++i) {
      if (g_seen[i].message == WM_CONTEXTMENU) menus.push_back(g_seen[i]);
    }
    EXPECT_EQ(Count(WM_LBUTTONDOWN, mark), 0) << "a right-click is no press of the left button";
  }
  ASSERT_EQ(menus.size(), 2u);
  const auto screenX = [](const Seen& s) {
    return static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(s.lParam)));
  };
  const auto screenY = [](const Seen& s) {
    return static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(s.lParam)));
  };
  EXPECT_EQ(reinterpret_cast<HWND>(menus[0].wParam), shown.window());
  POINT first{250, 470};
  ASSERT_NE(ClientToScreen(shown.window(), &first), 0);
  EXPECT_EQ(screenX(menus[0]), first.x) << "the point on the screen of the client point";
  EXPECT_EQ(screenY(menus[0]), first.y);
  EXPECT_EQ(screenX(menus[1]) - screenX(menus[0]), 30);
  EXPECT_EQ(screenY(menus[1]) - screenY(menus[0]), -30);
  // A control's client point is the window's client point where the control stands.
  const RECT& button = LayoutOf(kSteroidButton).place;
  POINT inButton{3, 4}, inWindow{button.left + 3, button.top + 4};
  ASSERT_NE(ClientToScreen(shown.control(kSteroidButton), &inButton), 0);
  ASSERT_NE(ClientToScreen(shown.window(), &inWindow), 0);
  EXPECT_EQ(inButton.x, inWindow.x);
  EXPECT_EQ(inButton.y, inWindow.y);

  const std::size_t mark = g_seen.size();
  probe().RightClickControl(shown.window(), shown.control(kSteroidButton),
                            LayoutOf(kSteroidButton).place);
  ASSERT_TRUE(probe().Pump([&] { return Count(WM_CONTEXTMENU, mark) > 0; }, kPatience));
  for (std::size_t i = mark; i < g_seen.size(); ++i) {
    if (g_seen[i].message != WM_CONTEXTMENU) continue;
    EXPECT_EQ(reinterpret_cast<HWND>(g_seen[i].wParam), shown.control(kSteroidButton));
  }
  EXPECT_TRUE(CommandsSince(mark).empty()) << "a right-click clicks no button";
}

// Shift+F10 and the menu key reach the procedure as WM_CONTEXTMENU with the point (-1, -1): with
// the window's own handle while none of its controls has the focus, with a focused button's (its
// DefWindowProc passes the message on). They press and click nothing.
TEST_P(BackendContract, TheContextMenuKeysReachTheProcedureWithNoPoint) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const auto press = [&](HWND expected) {
    for (const bool shiftF10 : {true, false}) {
      SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the menu key");
      const std::size_t mark = g_seen.size();
      probe().PressContextMenuKey(shown.window(), shiftF10);
      ASSERT_TRUE(probe().Pump([&] { return Count(WM_CONTEXTMENU, mark) > 0; }, kPatience));
      for (std::size_t i = mark; i < g_seen.size(); ++i) {
        if (g_seen[i].message != WM_CONTEXTMENU) continue;
        const auto point = static_cast<std::uintptr_t>(g_seen[i].lParam);
        EXPECT_EQ(reinterpret_cast<HWND>(g_seen[i].wParam), expected);
        EXPECT_EQ(static_cast<std::int16_t>(LOWORD(point)), -1);
        EXPECT_EQ(static_cast<std::int16_t>(HIWORD(point)), -1);
        break;
      }
      EXPECT_EQ(Count(WM_LBUTTONDOWN, mark), 0);
      EXPECT_TRUE(CommandsSince(mark).empty()) << "a key of the menu clicks nothing";
    }
  };
  {
    SCOPED_TRACE("the window focused");
    press(shown.window());
  }
  const std::size_t mark = g_seen.size();
  shown.Click(kSexButton);
  ASSERT_TRUE(shown.AwaitCommands(mark, 1));
  SCOPED_TRACE("a button focused");
  press(shown.control(kSexButton));
}

// TrackPopupMenu shows the menu at the screen point and, modal, returns the item chosen, or 0
// when the user dismissed it.
TEST_P(BackendContract, APopupMenuReturnsTheChosenItemOrZeroWhenDismissed) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  std::optional<LPARAM> at;
  g_react = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_CONTEXTMENU) return std::nullopt;
    // The screen point of a real right-click is kept, so that the menu opens over the window
    // wherever the window system has put it.
    at = lParam;
    return 0;
  };
  probe().RightClickAt(shown.window(), 250, 470);
  ASSERT_TRUE(probe().Pump([&] { return at.has_value(); }, kPatience));
  const auto point = static_cast<std::uintptr_t>(*at);
  const int x = static_cast<std::int16_t>(LOWORD(point));
  const int y = static_cast<std::int16_t>(HIWORD(point));
  for (const bool choose : {true, false}) {
    SCOPED_TRACE(choose ? "chosen" : "dismissed");
    const HMENU menu = CreatePopupMenu();
    ASSERT_NE(menu, 0);
    EXPECT_NE(AppendMenuA(menu, MF_STRING, 40001, "\x8C\x8B\x89\xCA"), 0);  // 結果
    EXPECT_NE(AppendMenuA(menu, MF_STRING, 40002, "second"), 0);
    // Has to be arranged beforehand, because TrackPopupMenu does not return until the menu is
    // closed.
    probe().AnswerNextPopupMenu(choose);
    // TPM_RETURNCMD makes the result the identifier of the chosen item in place of a mere success
    // value, and TPM_NONOTIFY keeps the menu from also sending messages to the owner. That is what
    // lets 0 stand for a dismissed menu.
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                      shown.window(), nullptr);
    EXPECT_TRUE(probe().PopupMenuAnswered()) << "no menu on screen";
    // The probe picks the first item, so the identifier appended first is the one expected.
    EXPECT_EQ(chosen, choose ? 40001 : 0);
    EXPECT_NE(DestroyMenu(menu), 0);
  }
  // A number that CreatePopupMenu did not hand out must be refused, not taken for a menu.
  EXPECT_EQ(DestroyMenu(12345), 0) << "no such menu";
}

// EndMenu ends the menu open now as if it were dismissed, here from the owner's repaint while the
// menu is open: TrackPopupMenu returns 0 though the user would then have picked an item. With no
// menu open it does nothing, and the next menu works as ever.
TEST_P(BackendContract, EndMenuEndsTheOpenMenuAsIfItWereDismissed) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  bool endOnRepaint = false;  // while the first menu is open
  int endedFromPaint = 0;
  g_react = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    BeginPaint(w, &paint);
    EndPaint(w, &paint);
    if (endOnRepaint && EndMenu() != 0) ++endedFromPaint;
    return 0;
  };
  POINT at{250, 470};
  ASSERT_NE(ClientToScreen(shown.window(), &at), 0);
  const auto track = [&](const char* item) {
    const HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 40001, item);
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                      at.y, 0, shown.window(), nullptr);
    DestroyMenu(menu);
    return chosen;
  };
  probe().UncoverWhileNextPopupMenuIsOpen(shown.window());
  endOnRepaint = true;
  EXPECT_EQ(track("ended"), 0) << "the menu went on after EndMenu";
  endOnRepaint = false;
  EXPECT_TRUE(probe().PopupMenuAnswered()) << "no menu on screen";
  EXPECT_GT(endedFromPaint, 0) << "the window did not repaint while its menu was open";

  EXPECT_NE(EndMenu(), 0) << "no menu is open";
  probe().AnswerNextPopupMenu(true);
  EXPECT_EQ(track("chosen"), 40001);
  EXPECT_TRUE(probe().PopupMenuAnswered());
}

// Text handed to the clipboard in memory from GlobalAlloc is what another program pastes.
TEST_P(BackendContract, TheClipboardOffersTheTextSetLast) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  // Follows the order the clipboard requires: open, empty, fill a movable block, unlock it, hand
  // it over, close. After a successful SetClipboardData the block belongs to the system, so it is
  // not freed here. CF_TEXT ends at a null, hence the one byte more.
  const auto put = [&](const std::string& text) -> HANDLE {
    if (OpenClipboard(shown.window()) == 0) return nullptr;
    EmptyClipboard();
    const HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    void* bytes = GlobalLock(memory);
    if (bytes != nullptr) std::memcpy(bytes, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    const HANDLE set = SetClipboardData(CF_TEXT, memory);
    EXPECT_NE(CloseClipboard(), 0);
    return set;
  };
  // Checked before the first opening, when there is no open clipboard that could take the data.
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr) << "the clipboard is not open";
  ASSERT_NE(put("first"), nullptr);
  // 年齢 45, two lines.
  const std::string record = "Quindo \x94\x4E\x97\xEE 45\nline 2";
  ASSERT_NE(put(record), nullptr);
  // The text put there first must be gone completely; emptying the clipboard before each new text
  // sees to that.
  EXPECT_EQ(probe().ClipboardText(), std::optional<std::string>(record));

  ASSERT_NE(OpenClipboard(shown.window()), 0);
  EXPECT_NE(OpenClipboard(shown.window()), 0) << "the window that holds it opens it again";
  EXPECT_NE(CloseClipboard(), 0);
  // Openings are not counted: the window opened the clipboard twice, one close released it, and
  // the second close fails.
  EXPECT_EQ(CloseClipboard(), 0) << "closed twice";
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0), nullptr);
}

// The sequence number moves on with every change of what the clipboard holds: a text set, the
// clipboard emptied, another program's text; it stays while nothing changes. Emptied, the
// clipboard offers nothing to paste.
TEST_P(BackendContract, TheClipboardSequenceNumberMovesOnWithEveryChange) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const auto put = [&](const char* text) {
    ASSERT_NE(OpenClipboard(shown.window()), 0);
    EXPECT_NE(EmptyClipboard(), 0);
    const std::size_t size = std::strlen(text) + 1;
    const HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(memory), text, size);
    GlobalUnlock(memory);
    EXPECT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
    EXPECT_NE(CloseClipboard(), 0);
  };
  const DWORD before = GetClipboardSequenceNumber();
  ASSERT_NO_FATAL_FAILURE(put("record"));
  const DWORD set = GetClipboardSequenceNumber();
  EXPECT_NE(set, before) << "a text set";
  EXPECT_EQ(probe().ClipboardText(), std::optional<std::string>("record"));
  EXPECT_EQ(GetClipboardSequenceNumber(), set) << "nothing changed";

  ASSERT_NE(OpenClipboard(shown.window()), 0);
  EXPECT_NE(EmptyClipboard(), 0);
  EXPECT_NE(CloseClipboard(), 0);
  const DWORD emptied = GetClipboardSequenceNumber();
  EXPECT_NE(emptied, set) << "the clipboard emptied";
  EXPECT_EQ(probe().ClipboardText(), std::nullopt) << "an empty clipboard offers no text";

  ASSERT_NO_FATAL_FAILURE(put("again"));
  const DWORD ours = GetClipboardSequenceNumber();
  EXPECT_NE(ours, emptied);
  probe().TakeClipboardAsAnotherProgram();
  EXPECT_TRUE(probe().Pump([&] { return GetClipboardSequenceNumber() != ours; }, kPatience))
      << "another program's text";
}

TEST_P(BackendContract, SleepWaitsAtLeastAsLongAsAsked) {
  // The steady clock is not moved by a change of the system time. Only the lower limit is tested,
  // since a busy machine may wake the program later than asked.
  const auto before = std::chrono::steady_clock::now();
  Sleep(30);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST_P(BackendContract, TheLocalTimeIsADate) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2000);
  EXPECT_GE(now.wMonth, 1);
  EXPECT_LE(now.wMonth, 12);
  EXPECT_GE(now.wDay, 1);
  EXPECT_LE(now.wDay, 31);
  // Hour, minute and weekday start at 0 and are unsigned, so an upper limit is enough; month and
  // day start at 1 and need both.
  EXPECT_LE(now.wHour, 23);
  EXPECT_LE(now.wMinute, 59);
  EXPECT_LE(now.wDayOfWeek, 6);
}

TEST_P(BackendContract, FillsAndTextsDrawnOutsidePaintShowAtOnceAndStay) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  // The surface is drawn on directly, with no BeginPaint and no WM_PAINT in between, and asking
  // again must give the same context.
  const HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDC(window), dc) << "one kept DC for the window's life";

  const HBRUSH white = CreateSolidBrush(kWhite);
  const HBRUSH cyan = CreateSolidBrush(kCyan);
  const RECT panel{0, 0, 384, 340};
  // The right and bottom edges are not part of a RECT, so the last pixel filled is (319, 329). The
  // four samples below stand on both sides of that corner.
  const RECT box{250, 300, 320, 330};
  EXPECT_EQ(FillRect(dc, &panel, white), 1);
  EXPECT_EQ(FillRect(dc, &box, cyan), 1);
  EXPECT_EQ(probe().ColourAt(window, 260, 310), kCyan) << "a fill shows at once";
  EXPECT_EQ(probe().ColourAt(window, 319, 329), kCyan) << "its last pixel";
  EXPECT_EQ(probe().ColourAt(window, 320, 329), kWhite) << "its right edge is outside it";
  EXPECT_EQ(probe().ColourAt(window, 319, 330), kWhite) << "its bottom edge is outside it";

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlue);
  // The count is in bytes: four for "3 : " and two for each of the two double-byte characters make
  // 8, though only six characters are drawn.
  EXPECT_EQ(TextOutA(dc, 250, 40, "3 : \x92\x6A\x90\xAB", 8), 1);  // 3 : 男性
  SetTextColor(dc, kRed);
  EXPECT_EQ(TextOutA(dc, 250, 80, "0 : \x82\xC8\x82\xB5", 8), 1);  // 0 : なし
  // Where the shell draws the factor labels, right of the buttons (which cover the surface).
  const RECT first{250, 40, 380, 62};
  const RECT second{250, 80, 380, 102};
  EXPECT_TRUE(probe().TextShownIn(window, first, kBlue)) << "a text shows at once";
  EXPECT_FALSE(probe().TextShownIn(window, first, kRed));
  EXPECT_TRUE(probe().TextShownIn(window, second, kRed));
  EXPECT_FALSE(probe().TextShownIn(window, second, kBlue));
  EXPECT_FALSE(probe().TextShownIn(window, RECT{250, 120, 380, 142}, kBlue))
      << "nothing where nothing was drawn";

  // Events come and go; what was drawn stays until drawn over.
  probe().Pump([] { return false; }, 0.3);
  // Looked at again after the events have been delivered, because a drawing might show at first
  // and then be lost in a later refresh.
  EXPECT_EQ(probe().ColourAt(window, 260, 310), kCyan);
  EXPECT_TRUE(probe().TextShownIn(window, first, kBlue));
  // Spans y from 30 to 69, which takes in the first text, drawn at 40, and stops short of the
  // second, at 80.
  const RECT cover{240, 30, 384, 70};
  FillRect(dc, &cover, white);
  EXPECT_FALSE(probe().TextShownIn(window, first, kBlue)) << "a fill covers the text under it";
  EXPECT_TRUE(probe().TextShownIn(window, second, kRed)) << "and only that one";

  // A deleted brush paints nothing.
  EXPECT_EQ(DeleteObject(cyan), 1);
  // The rectangle covers everything drawn so far, so a fill that went through in spite of the
  // deleted brush would wipe out the red text checked below.
  EXPECT_EQ(FillRect(dc, &panel, cyan), 0);
  EXPECT_EQ(probe().ColourAt(window, 5, 5), kWhite);
  EXPECT_TRUE(probe().TextShownIn(window, second, kRed));
}

// The background mode and colour: an opaque text fills its cell from its top-left corner with
// the background colour, a transparent one leaves what was under it; each setter gives back the
// value before it, starting from black text on white, opaque.
TEST_P(BackendContract, BackgroundModeAndColourAreStateOfTheSurface) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  const HDC dc = GetDC(window);
  // Each setter is called twice: the first call returns the start value, the second the value just
  // set, which shows that it was really stored.
  EXPECT_EQ(SetTextColor(dc, kBlue), 0x00000000u);
  EXPECT_EQ(SetTextColor(dc, kBlue), kBlue);
  EXPECT_EQ(SetBkColor(dc, kGreen), kWhite);
  EXPECT_EQ(SetBkColor(dc, kGreen), kGreen);
  EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
  // A refused mode must also leave the current one alone: the next SetBkMode still returns OPAQUE.
  EXPECT_EQ(SetBkMode(dc, 0), 0) << "no such mode";

  const HBRUSH red = CreateSolidBrush(kRed);
  const RECT all{0, 0, 384, 340};
  FillRect(dc, &all, red);
  // Drawn over red with green as the background colour, so a green corner can come only from the
  // text's own cell and a red one only from the fill.
  TextOutA(dc, 250, 200, "Ab\x94\x4E", 4);  // Ab年
  EXPECT_EQ(probe().ColourAt(window, 250, 200), kGreen) << "the opaque cell starts at the corner";
  EXPECT_TRUE(probe().TextShownIn(window, RECT{250, 200, 330, 230}, kBlue));

  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  TextOutA(dc, 250, 250, "Ab\x94\x4E", 4);
  EXPECT_EQ(probe().ColourAt(window, 250, 250), kRed) << "a transparent text leaves the fill";
  EXPECT_TRUE(probe().TextShownIn(window, RECT{250, 250, 330, 280}, kBlue));
  EXPECT_FALSE(probe().TextShownIn(window, RECT{250, 250, 330, 280}, kGreen));
  EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
}

TEST_P(BackendContract, FontsAndBrushesAreMadeSelectedAndDeleted) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HDC dc = GetDC(shown.window());
  LOGFONTA logFont;
  logFont.lfHeight = 14;
  logFont.lfWeight = FW_NORMAL;
  logFont.lfCharSet = SHIFTJIS_CHARSET;
  std::strcpy(logFont.lfFaceName, "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
  const HFONT first = CreateFontIndirectA(&logFont);
  logFont.lfHeight = -12;
  const HFONT second = CreateFontIndirectA(&logFont);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NE(CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, ""),
            nullptr);

  const HGDIOBJ original = SelectObject(dc, first);
  EXPECT_EQ(SelectObject(dc, second), first);
  EXPECT_EQ(SelectObject(dc, first), second);
  SetTextColor(dc, kBlue);
  EXPECT_EQ(TextOutA(dc, 250, 300, "17-95", 5), 1);
  EXPECT_TRUE(probe().TextShownIn(shown.window(), RECT{250, 300, 350, 330}, kBlue))
      << "text in a made font";
  SendMessageA(shown.control(kAgeField), WM_SETFONT, reinterpret_cast<WPARAM>(second), 0);

  EXPECT_EQ(DeleteObject(nullptr), 0);
  if (original != nullptr) SelectObject(dc, original);
  EXPECT_EQ(SelectObject(dc, second), original != nullptr ? original : first);
  EXPECT_EQ(DeleteObject(first), 1) << "a font no DC holds";
  EXPECT_EQ(DeleteObject(first), 0) << "deleted already";
  EXPECT_EQ(SelectObject(dc, first), nullptr) << "a deleted font cannot be selected";

  const HBRUSH brush = CreateSolidBrush(kCyan);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(DeleteObject(brush), 1);
  EXPECT_EQ(DeleteObject(brush), 0);
}

// Uncovering the window erases it with the class brush and sends WM_PAINT.
TEST_P(BackendContract, AnUncoveredWindowIsErasedWithItsClassBrushAndPainted) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  const HDC dc = GetDC(window);
  const HBRUSH black = CreateSolidBrush(0x00000000);
  const HBRUSH blue = CreateSolidBrush(kBlue);
  g_react = [&](HWND w, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    // The order counts: BeginPaint erases the surface with the class brush first, and the blue
    // drawn after it stays. Erasing later would wipe the blue out.
    BeginPaint(w, &paint);
    const RECT left{0, 0, 190, 300};
    FillRect(dc, &left, blue);
    EndPaint(w, &paint);
    return 0;
  };
  const RECT all{0, 0, 384, 340};
  // Black is neither the class colour nor the blue, so whatever the samples show afterwards must
  // come from the erasing and the painting.
  FillRect(dc, &all, black);
  ASSERT_EQ(probe().ColourAt(window, 300, 250), 0x00000000u);
  const std::size_t mark = g_seen.size();
  probe().Uncover(window);
  ASSERT_TRUE(probe().Pump([&] { return Count(WM_PAINT, mark) > 0; }, kPatience))
      << "no WM_PAINT when uncovered";
  EXPECT_EQ(Count(WM_ERASEBKGND, mark), Count(WM_PAINT, mark)) << "BeginPaint erases first";
  // The first two samples are right of x = 190, outside the blue rectangle, and show the bare
  // erasing. The third is inside it and left of the buttons, which begin at x = 60.
  EXPECT_EQ(probe().ColourAt(window, 300, 250), kClassColour);
  EXPECT_EQ(probe().ColourAt(window, 310, 20), kClassColour);
  EXPECT_EQ(probe().ColourAt(window, 20, 250), kBlue);
}

// A repaint asked for with RedrawWindow comes from the loop, not from the call: the whole client
// area is erased with the class brush, WM_PAINT draws, and the controls draw themselves again over
// whatever the kept device context drew on them meanwhile.
TEST_P(BackendContract, ARedrawErasesThenPaintsTheWindowAndItsControlsFromTheLoop) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  const HDC dc = GetDC(window);
  const RECT all{0, 0, kWindowWidth, kWindowHeight};
  FillRect(dc, &all, CreateSolidBrush(kRed));
  ASSERT_EQ(probe().ColourAt(window, 300, 250), kRed);
  const std::size_t mark = g_seen.size();
  EXPECT_NE(RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN),
            0);
  EXPECT_EQ(Count(WM_PAINT, mark), 0) << "painted inside RedrawWindow";
  EXPECT_EQ(probe().ColourAt(window, 300, 250), kRed) << "drawn before the loop ran";
  ASSERT_TRUE(probe().Pump([&] { return Count(WM_PAINT, mark) > 0; }, kPatience))
      << "no WM_PAINT after RedrawWindow";
  EXPECT_EQ(Count(WM_ERASEBKGND, mark), Count(WM_PAINT, mark)) << "BeginPaint erases first";
  EXPECT_TRUE(probe().Pump(
      [&] {
        return probe().ColourAt(window, 300, 250) == kClassColour &&
               probe().ColourAt(window, 20, 20) == kClassColour &&
               probe().ColourAt(window, 87, 388) != kRed &&
               probe().ColourAt(window, 133, 50) != kRed;
      },
      kPatience))
      << "surface " << std::hex << probe().ColourAt(window, 300, 250) << ", age field "
      << probe().ColourAt(window, 87, 388) << ", sex button " << probe().ColourAt(window, 133, 50);
}

// SetFocus gives the keyboard focus to a control, or to the window itself so that no control has
// it; a field hears EN_SETFOCUS and EN_KILLFOCUS before the call returns. GetFocus says which.
TEST_P(BackendContract, SetFocusMovesTheFocusAndAFieldHearsOfItAtOnce) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  const HWND age = shown.control(kAgeField);
  std::size_t mark = g_seen.size();
  SetFocus(age);
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kAgeField, EN_SETFOCUS}}));
  EXPECT_EQ(GetFocus(), age);

  mark = g_seen.size();
  EXPECT_EQ(SetFocus(shown.control(kSexButton)), age);
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kAgeField, EN_KILLFOCUS}}));
  EXPECT_EQ(GetFocus(), shown.control(kSexButton));
  EXPECT_EQ(SetFocus(age), shown.control(kSexButton));

  mark = g_seen.size();
  EXPECT_EQ(SetFocus(window), age);
  EXPECT_EQ(CommandsSince(mark), (std::vector<Command>{{kAgeField, EN_KILLFOCUS}}));
  EXPECT_EQ(GetFocus(), window);
  mark = g_seen.size();
  EXPECT_EQ(SetFocus(window), window);
  EXPECT_TRUE(CommandsSince(mark).empty()) << "no control had the focus";
}

// --- The message box and the loop ----------------------------------------------------------------

// A box opened from a button's click is modal to the window, lets the window repaint while it is
// open, returns IDOK when the user presses OK, and the loop goes on after it until the window is
// closed; WM_CLOSE then ends the loop with PostQuitMessage's code.
TEST_P(BackendContract, AMessageBoxIsModalReturnsIdOkAndTheLoopGoesOnUntilClose) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  const char* caption = "\x94\x4E\x97\xEE";  // 年齢
  int result = 0;
  bool inside = false;
  int paintsInside = 0;
  g_react = [&](HWND w, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_PAINT && inside) ++paintsInside;
    if (message == WM_COMMAND && wParam == MAKEWPARAM(kCalcButton, BN_CLICKED)) {
      inside = true;
      result = MessageBoxA(w, "17-95 \x82\xC5\x82\xB7", caption, MB_OK);  // です
      inside = false;
      return 0;
    }
    return std::nullopt;
  };
  probe().AnswerNextMessageBox(window, caption);
  shown.Click(kCalcButton);
  ASSERT_TRUE(probe().Pump([&] { return result != 0; }, 2 * kPatience)) << "the box never closed";
  EXPECT_EQ(result, IDOK);
  const AnsweredBox box = probe().MessageBoxAnswered();
  EXPECT_TRUE(box.shown) << "no box with the caption was seen";
  EXPECT_TRUE(box.ownedByTheWindow) << "the box was not modal to its owner";
  EXPECT_GT(paintsInside, 0) << "the owner did not repaint while the box was open";

  const std::size_t mark = g_seen.size();
  probe().CloseBox(window);
  MSG message;
  const BOOL got = RunTheLoop(&message);
  EXPECT_EQ(got, 0) << "the loop ends with WM_QUIT";
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_EQ(message.wParam, static_cast<WPARAM>(kQuitCode));
  EXPECT_EQ(Count(WM_CLOSE, mark), 1);
  EXPECT_EQ(Count(WM_DESTROY, mark), 1);
  EXPECT_EQ(GetDlgItem(window, kAgeField), nullptr) << "the controls went with the window";
}

// --- Closing ------------------------------------------------------------------------------------

enum class CloseWay { CloseBox, AltF4, SentWmClose, DestroyWindow };

struct CloseCase {
  const char* name;
  CloseWay way;
  bool fieldFocused;
  bool boxFromTheField;  // the field's EN_KILLFOCUS shows a message box, as a rejected value does
  bool secondClose;      // the user asks to close again while that box is open
};

// However the window is closed, a field that holds the focus is left first: its EN_KILLFOCUS
// comes before WM_DESTROY, and a message box called from it is shown, modal, and answered before
// WM_DESTROY; then the window is destroyed and the loop ends with PostQuitMessage's code. One
// close request is enough, and a second one while the box is open destroys nothing twice.
TEST_P(BackendContract, ClosingLeavesTheFocusedFieldAndWaitsForItsBoxBeforeWmDestroy) {
  const char* caption = "\x94\x4E\x97\xEE";  // 年齢
  const std::vector<CloseCase> cases = {
      {"the close box, a rejected value", CloseWay::CloseBox, true, true, false},
      {"Alt+F4, a rejected value", CloseWay::AltF4, true, true, false},
      {"WM_CLOSE sent, a rejected value", CloseWay::SentWmClose, true, true, false},
      {"DestroyWindow, a rejected value", CloseWay::DestroyWindow, true, true, false},
      {"the close box, an accepted value", CloseWay::CloseBox, true, false, false},
      {"Alt+F4, an accepted value", CloseWay::AltF4, true, false, false},
      {"the close box, no field focused", CloseWay::CloseBox, false, false, false},
      {"the close box twice, a rejected value", CloseWay::CloseBox, true, true, true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_react = nullptr;
    ShownWindow shown(probe());
    ASSERT_TRUE(shown.ok());
    const HWND window = shown.window();
    if (c.fieldFocused) {
      const std::size_t focusMark = g_seen.size();
      shown.Click(kAgeField);
      ASSERT_TRUE(shown.AwaitCommands(focusMark, 1));
      ASSERT_EQ(CommandsSince(focusMark), (std::vector<Command>{{kAgeField, EN_SETFOCUS}}));
    }
    const std::size_t mark = g_seen.size();
    std::optional<std::size_t> boxReturnedAt;
    int result = 0;
    g_react = [&](HWND w, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_COMMAND || wParam != MAKEWPARAM(kAgeField, EN_KILLFOCUS) ||
          !c.boxFromTheField) {
        return std::nullopt;
      }
      if (c.secondClose) probe().CloseBox(w);
      result = MessageBoxA(w, "17-95\x8D\xCE\x82\xC5\x82\xB7", caption, MB_OK);  // 才です
      boxReturnedAt = g_seen.size();
      return 0;
    };
    if (c.boxFromTheField) probe().AnswerNextMessageBox(window, caption);
    switch (c.way) {
      case CloseWay::CloseBox:
        probe().CloseBox(window);
        break;
      case CloseWay::AltF4:
        probe().PressAltF4(window);
        break;
      case CloseWay::SentWmClose:
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
      case CloseWay::DestroyWindow:
        EXPECT_NE(DestroyWindow(window), 0);
        break;
    }
    ASSERT_TRUE(probe().Pump([&] { return Count(WM_DESTROY, mark) > 0; }, 2 * kPatience))
        << "one close request did not destroy the window";
    MSG message;
    const BOOL got = RunTheLoop(&message);
    EXPECT_EQ(got, 0) << "the loop ends with WM_QUIT";
    EXPECT_EQ(message.wParam, static_cast<WPARAM>(kQuitCode));
    EXPECT_EQ(Count(WM_DESTROY, mark), 1);
    EXPECT_EQ(GetDlgItem(window, kAgeField), nullptr) << "the controls went with the window";

    std::optional<std::size_t> leftAt, destroyedAt;
    for (std::size_t i = mark; i < g_seen.size(); ++i) {
      const Seen& seen = g_seen[i];
      if (seen.message == WM_DESTROY && !destroyedAt) destroyedAt = i;
      if (seen.message == WM_COMMAND && seen.wParam == MAKEWPARAM(kAgeField, EN_KILLFOCUS)) {
        EXPECT_FALSE(leftAt.has_value()) << "the field was left twice";
        leftAt = i;
      }
    }
    ASSERT_TRUE(destroyedAt.has_value());
    if (!c.fieldFocused) {
      EXPECT_FALSE(leftAt.has_value()) << "no field had the focus";
      continue;
    }
    ASSERT_TRUE(leftAt.has_value()) << "the focused field was not left";
    EXPECT_LT(*leftAt, *destroyedAt) << "EN_KILLFOCUS after WM_DESTROY";
    if (!c.boxFromTheField) continue;
    const AnsweredBox box = probe().MessageBoxAnswered();
    ASSERT_TRUE(boxReturnedAt.has_value()) << "MessageBoxA did not return";
    EXPECT_EQ(result, IDOK);
    EXPECT_LE(*boxReturnedAt, *destroyedAt) << "WM_DESTROY came while the box was open";
    EXPECT_TRUE(box.shown) << "no box with the caption was seen";
    EXPECT_TRUE(box.ownedByTheWindow) << "the box was not modal to the window being closed";
  }
}

// --- The named object, the screen, handles -------------------------------------------------------

TEST_P(BackendContract, TheNamedObjectSaysFirstOrAlreadyExistedAndKeepsItsEightBytes) {
  const HANDLE first =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "QuindoContract");
  ASSERT_NE(first, nullptr);
  // Both the first creator and a later one get a valid handle, so only the error code tells them
  // apart. It has to be read before another call can change it, and the first creation must set it
  // to success.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the first creator";
  // A size of 0 maps the whole object.
  auto* view = static_cast<unsigned char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(view[i], 0) << "a new object is zero-filled: " << i;
  // Has a zero in the middle, so a copy that stopped at a null would not go unnoticed.
  const unsigned char written[8] = {0x78, 0x56, 0x34, 0x12, 0x00, 0xFF, 0x80, 0x01};
  std::memcpy(view, written, sizeof written);
  EXPECT_NE(FlushViewOfFile(view, sizeof written), 0);
  // The view is given up before the object is opened again. The bytes must survive that, since
  // they belong to the object, which the first handle keeps alive.
  EXPECT_NE(UnmapViewOfFile(view), 0);

  const HANDLE second =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "QuindoContract");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  const auto* seen =
      static_cast<const unsigned char*>(MapViewOfFile(second, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(seen, nullptr);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(seen[i], written[i]) << "byte " << i;
  UnmapViewOfFile(seen);

  const HANDLE other =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "QuindoOther");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "another name is another object";
  // The object has 8 bytes, so a view of 9 is refused instead of being cut down to what is there.
  EXPECT_EQ(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 9), nullptr) << "a view beyond the object";
}

// A named object's name lives while a handle of it does: once the last is closed, the name makes
// a new, zero-filled object, even while a view of the old one is still mapped (as on Windows,
// where the view keeps only its own bytes).
TEST_P(BackendContract, ANamedObjectsNameGoesWithItsLastHandle) {
  const char* name = "QuindoContractClose";
  const auto create = [&] {
    return CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, name);
  };
  const HANDLE first = create();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(GetLastError(), ERROR_SUCCESS);
  auto* view = static_cast<unsigned char*>(MapViewOfFile(first, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  view[0] = 0x5A;
  EXPECT_NE(FlushViewOfFile(view, 1), 0);
  const HANDLE second = create();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_NE(CloseHandle(first), 0);
  const HANDLE third = create();
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the second handle keeps the name";
  EXPECT_NE(CloseHandle(third), 0);
  EXPECT_NE(CloseHandle(second), 0);

  const HANDLE fresh = create();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "every handle closed";
  const auto* bytes =
      static_cast<const unsigned char*>(MapViewOfFile(fresh, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0) << "a new object";
  EXPECT_EQ(view[0], 0x5A) << "the old view keeps its bytes";
  UnmapViewOfFile(bytes);
  EXPECT_NE(UnmapViewOfFile(view), 0);
  EXPECT_NE(CloseHandle(fresh), 0);
}

// What a named object refuses, with the error that Windows gives: a file handle that is no open
// handle, an object of no bytes, a view beyond the object. An empty name names no object: each
// call with it makes one of its own.
TEST_P(BackendContract, TheNamedObjectRefusesWhatWindowsRefusesWithItsError) {
  const auto notOpen = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x0BADF00C));
  EXPECT_EQ(CreateFileMappingA(notOpen, nullptr, PAGE_READWRITE, 0, 8, "QuindoRefused"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "a file handle that is no open handle";
  EXPECT_EQ(
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "QuindoRefused"),
      nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "an object of no bytes";

  const HANDLE object =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "QuindoRefused");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(MapViewOfFile(object, FILE_MAP_WRITE, 0, 0, 9), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << "a view beyond the object";

  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, ""), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "an empty name, call " << i;
  }
}

TEST_P(BackendContract, TheScreenSizeWorkAreaAndButtonFaceAreTheSystems) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), factory().screen.width);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), factory().screen.height);
  RECT work{-1, -1, -1, -1};
  ASSERT_NE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0), 0);
  const RECT& expected = factory().workArea;
  EXPECT_EQ(work.left, expected.left);
  EXPECT_EQ(work.top, expected.top);
  EXPECT_EQ(work.right, expected.right);
  EXPECT_EQ(work.bottom, expected.bottom);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0x00F0F0F0u);
}

// The command line the backend was made with comes back whole: the program's quoted path with
// its blank, every key, a cp932 character.
TEST_P(BackendContract, TheCommandLineIsTheOneTheBackendWasMadeWith) {
  EXPECT_STREQ(GetCommandLineA(), kCommandLine);
}

// The icons and the cursor of the program's window class are handles the backend knows: a class
// with them registers and makes the window.
TEST_P(BackendContract, TheStockIconsAndTheArrowCursorMakeTheWindowsClass) {
  WNDCLASSEXA windowClass;
  windowClass.lpfnWndProc = ContractProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
  windowClass.hbrBackground = CreateSolidBrush(kClassColour);
  windowClass.lpszClassName = "QuindoContractIcons";
  EXPECT_NE(windowClass.hIcon, nullptr);
  EXPECT_NE(windowClass.hCursor, nullptr);
  EXPECT_NE(windowClass.hIconSm, nullptr);
  ASSERT_NE(RegisterClassExA(&windowClass), 0);
  const HWND window =
      CreateWindowExA(0, windowClass.lpszClassName, kTitle, WS_CAPTION | WS_SYSMENU, 50, 60,
                      kWindowWidth, kWindowHeight, nullptr, 0, windowClass.hInstance, nullptr);
  EXPECT_NE(window, nullptr);
  EXPECT_NE(DestroyWindow(window), 0);
}

// What a later start does before it hands the running window its keys: the process of a live
// window of the program may be let to the foreground.
TEST_P(BackendContract, AllowSetForegroundWindowLetsTheProcessOfALiveWindow) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  DWORD process = 0;
  GetWindowThreadProcessId(shown.window(), &process);
  ASSERT_NE(process, 0u);
  EXPECT_NE(AllowSetForegroundWindow(process), 0);
}

// The program's texts given before its first font: a font made afterwards, of a face asked for
// that may lack them, draws them.
TEST_P(BackendContract, AFontMadeAfterTheProgramTextsDrawsThem) {
  // 年齢 身長 術前評価
  const std::string texts = "\x94\x4E\x97\xEE\x90\x67\x92\xB7" + std::string(kTitle);
  SetProgramTexts(texts.data(), static_cast<int>(texts.size()));
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HDC dc = GetDC(shown.window());
  const HFONT font =
      CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Courier New");
  ASSERT_NE(font, nullptr);
  SelectObject(dc, font);
  SetTextColor(dc, kBlue);
  EXPECT_EQ(TextOutA(dc, 250, 300, kTitle, static_cast<int>(std::strlen(kTitle))), 1);
  EXPECT_TRUE(probe().TextShownIn(shown.window(), RECT{250, 300, 380, 330}, kBlue));
}

TEST_P(BackendContract, ATopLevelHandleSurvivesHandleToULongAndBack) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  // HandleToULong keeps 32 bits, so a backend must hand out top-level handles that those 32 bits
  // can bring back unchanged.
  const std::uint32_t value = HandleToULong(shown.window());
  EXPECT_NE(value, 0u);
  EXPECT_EQ(ULongToHandle(value), shown.window());
  EXPECT_EQ(HandleToULong(ULongToHandle(value)), value);
  // Equal values alone would not show that the handle still works, so the restored one is used to
  // set the title.
  SendMessageA(ULongToHandle(value), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("again"));
  EXPECT_EQ(WindowText(shown.window()), "again") << "the handle from the value is the window";
}

// What a later start hands the running window: WM_COPYDATA sent to the window found by its
// value reaches its procedure with the bytes as sent (any byte, none at all) and the sender's
// window, and the procedure's answer comes back to the sender. On X it goes through the server
// even within one process. A value that names no window gives no handle, and a send to none fails.
TEST_P(BackendContract, CopyDataSentToTheWindowByItsValueArrivesAndItsAnswerComesBack) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND target = ULongToHandle(HandleToULong(shown.window()));
  ASSERT_EQ(target, shown.window());
  std::vector<std::string> received;
  std::vector<std::uintptr_t> tags;
  std::vector<WPARAM> senders;
  g_react = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
    if (message != WM_COPYDATA) return std::nullopt;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    tags.push_back(data->dwData);
    senders.push_back(wParam);
    received.emplace_back(static_cast<const char*>(data->lpData), data->cbData);
    return static_cast<LRESULT>(0x40 + received.size());
  };
  const std::vector<std::string> sent = {std::string("/Age=70 \x94\x4E\x97\xEE\0\xFF end", 16), ""};
  for (std::size_t i = 0; i < sent.size(); ++i) {
    COPYDATASTRUCT data;
    data.dwData = 0x5159454B + i;
    data.cbData = static_cast<DWORD>(sent[i].size());
    data.lpData = sent[i].empty() ? nullptr : sent[i].data();
    std::uintptr_t answer = 0;
    EXPECT_NE(SendMessageTimeoutA(target, WM_COPYDATA, reinterpret_cast<WPARAM>(shown.window()),
                                  reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer),
              0);
    EXPECT_EQ(answer, 0x41u + i) << "the procedure's answer";
  }
  ASSERT_EQ(received.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(received[i], sent[i]) << i;
    EXPECT_EQ(tags[i], 0x5159454Bu + i) << i;
    EXPECT_EQ(senders[i], reinterpret_cast<WPARAM>(shown.window())) << i;
  }
  DWORD process = 0;
  EXPECT_NE(GetWindowThreadProcessId(shown.window(), &process), 0u);
  EXPECT_NE(process, 0u);

  const std::uint32_t value = HandleToULong(shown.window());
  g_react = nullptr;
  DestroyWindow(shown.window());
  EXPECT_EQ(ULongToHandle(value), nullptr) << "a window that has gone";
  EXPECT_EQ(ULongToHandle(0), nullptr);
  std::uintptr_t answer = 7;
  EXPECT_EQ(SendMessageTimeoutA(nullptr, WM_COPYDATA, 0, 0, SMTO_ABORTIFHUNG, 100, &answer), 0);
  EXPECT_EQ(answer, 0u);
}

// ShowWindowAsync does what ShowWindow does, carried out by the window's own thread: the window
// is hidden or shown once that thread has run. It fails for no window. (What it returns for a
// window of the calling thread that was hidden is left open: Wine gives ShowWindow's answer, 0,
// and the program never reads it.)
TEST_P(BackendContract, ShowWindowAsyncHidesAndShowsTheWindow) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  ASSERT_TRUE(probe().Shown(shown.window()));
  EXPECT_NE(ShowWindowAsync(shown.window(), SW_HIDE), 0) << "a shown window";
  EXPECT_TRUE(probe().Pump([&] { return !probe().Shown(shown.window()); }, kPatience));
  ShowWindowAsync(shown.window(), SW_SHOWNORMAL);
  EXPECT_TRUE(probe().Pump([&] { return probe().Shown(shown.window()); }, kPatience));
  EXPECT_EQ(ShowWindowAsync(nullptr, SW_SHOWNORMAL), 0) << "no window";
}

// The program can end its own open message box: GetWindow(GW_ENABLEDPOPUP) names it while it is
// open (the window itself otherwise), and EndDialog makes MessageBoxA return at once with IDOK.
TEST_P(BackendContract, TheOpenMessageBoxIsFoundAndEndedByTheProgram) {
  ShownWindow shown(probe());
  ASSERT_TRUE(shown.ok());
  const HWND window = shown.window();
  EXPECT_EQ(GetWindow(window, GW_ENABLEDPOPUP), window) << "no box is open";
  const char* caption = "\x90\x67\x92\xB7";  // 身長
  int result = 0;
  bool inside = false, opened = false;
  HWND found = nullptr;
  BOOL ended = 0;
  g_react = [&](HWND w, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_PAINT && inside && found == nullptr) {
      found = GetWindow(w, GW_ENABLEDPOPUP);
      if (found != nullptr && found != w) ended = EndDialog(found, IDOK);
    }
    if (message == WM_COMMAND && wParam == MAKEWPARAM(kCalcButton, BN_CLICKED) && !opened) {
      opened = inside = true;
      result = MessageBoxA(w, "100-272cm", caption, MB_OK);
      inside = false;
      return 0;
    }
    return std::nullopt;
  };
  probe().AnswerNextMessageBox(window, caption);  // it uncovers the owner, which then repaints
  shown.Click(kCalcButton);
  ASSERT_TRUE(probe().Pump([&] { return result != 0; }, 2 * kPatience)) << "the box never closed";
  probe().MessageBoxAnswered();
  EXPECT_EQ(result, IDOK);
  EXPECT_NE(found, nullptr);
  EXPECT_NE(found, window) << "the open box was not named";
  EXPECT_NE(ended, 0);
  EXPECT_EQ(GetWindow(window, GW_ENABLEDPOPUP), window) << "a box is still open";
  g_react = nullptr;
}

}  // namespace
}  // namespace quindo::contract
