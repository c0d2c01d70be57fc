// A second start while the first window runs: keys handed over and what the first window then
// shows (also while a message box is open or a field half typed), a first window that does not
// answer, and a guard object that another program holds.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "shell/second_start.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

using headless::ForeignCall;

const std::string kHeightCaption = "\x90\x67\x92\xB7";  // 身長

// Everything the window shows: the texts on its surface (where, what, in which colour), the
// score box and the three fields.
struct Screen {
  std::vector<std::tuple<int, int, std::string, COLORREF>> texts;
  std::optional<COLORREF> scoreBox;
  std::vector<std::string> fields;
  bool operator==(const Screen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Screen& screen) {
  for (const auto& [x, y, text, colour] : screen.texts) {
    out << "(" << x << "," << y << " \"" << text << "\" " << std::hex << colour << std::dec << ") ";
  }
  for (const std::string& field : screen.fields) out << "[" << field << "] ";
  return out;
}

class SecondStartTest : public ShellTest {
 protected:
  Screen Shown(headless::HeadlessBackend& ui) const {
    Screen screen;
    for (const headless::VisibleText& text : ui.VisibleTexts()) {
      screen.texts.emplace_back(text.x, text.y, text.text, text.colour);
    }
    std::sort(screen.texts.begin(), screen.texts.end());
    screen.scoreBox = ui.FillColourAt(250, 327);
    for (const int id : {IDC_AGE_EDIT, IDC_HEIGHT_EDIT, IDC_VC_EDIT}) {
      screen.fields.push_back(ui.Control(id)->text);
    }
    return screen;
  }

  // What a fresh start with `keys` shows, in an instance of its own.
  Screen FreshStart(const std::string& keys) {
    const AppState kept = appState;
    headless::Options options;
    options.commandLine = "/usr/bin/quindo " + keys;
    headless::HeadlessBackend fresh(options);
    SetActiveBackend(&fresh);
    ResetAppState();
    EXPECT_EQ(StartUp(), StartOutcome::Running);
    fresh.PumpPending();
    const Screen screen = Shown(fresh);
    appState = kept;
    SetActiveBackend(backend_.get());
    return screen;
  }

  // The first window with a previous patient on it: female, factors 3 and 5 on, 45 / 170 / 4000
  // accepted and the three lines shown.
  void StartWithAPatient(headless::Options options = {}) {
    options.commandLine = "/usr/bin/quindo /Sex=F /Age=45 /Setake=170 /VC=4000";
    ASSERT_EQ(Start(options), StartOutcome::Running);
    ui().ClickButton(IDC_SEX_BUTTON + 2);
    ui().ClickButton(IDC_SEX_BUTTON + 4);
    ASSERT_FALSE(TextAt(220, 380).empty()) << "the previous patient's lines show";
  }

  // A start with `keys` as another process of the same user would make it; the first's state
  // is set aside meanwhile and put back after.
  StartOutcome SecondStart(const std::string& keys) {
    const AppState first = appState;
    headless::Options options;
    options.commandLine = "/usr/bin/quindo " + keys;
    second_ = std::make_unique<headless::HeadlessBackend>(options);
    second_->ShareNamedObjectsWith(ui());
    SetActiveBackend(second_.get());
    ResetAppState();
    const StartOutcome outcome = StartUp();
    second_->PumpPending();
    secondState_ = appState;
    appState = first;
    SetActiveBackend(backend_.get());
    return outcome;
  }

  std::vector<ForeignCall::Kind> SecondsCalls() const {
    std::vector<ForeignCall::Kind> kinds;
    for (const ForeignCall& call : second_->ForeignCalls()) kinds.push_back(call.kind);
    return kinds;
  }

  std::unique_ptr<headless::HeadlessBackend> second_;
  AppState secondState_;
};

// The first window then shows exactly what a fresh start with the same keys shows: the four keys
// by the start-up rules (a value the field's check would not accept feeds no line, and nothing
// is checked or said), every other factor at its start-up option, no line of the previous patient.
TEST_F(SecondStartTest, KeysAreHandedToTheRunningWindowWhichShowsWhatAFreshStartShows) {
  for (const std::string keys :
       {"/Sex=M /Age=70 /Setake=165.5 /VC=2800", "/Age=70", "/VC=3,000 /Age=70yrs /Setake=165",
        "/Sex=F /Age=200 /Setake=160 /VC=3000", "/Setake=160 /Sex=F /VC=3000 /Age=50"}) {
    SCOPED_TRACE(keys);
    ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
    const std::uint32_t firstWindow = HandleToULong(appState.mainWindow);
    const std::size_t boxesBefore = ui().MessageBoxes().size();

    ASSERT_EQ(SecondStart(keys), StartOutcome::Closed);
    EXPECT_FALSE(second_->MainWindowExists());
    ASSERT_EQ(
        SecondsCalls(),
        (std::vector<ForeignCall::Kind>{
            ForeignCall::SendMessageTimeout, ForeignCall::AllowSetForegroundWindow,
            ForeignCall::ShowWindowAsync, ForeignCall::SetWindowPos, ForeignCall::SetWindowPos}))
        << "the keys go before the window is raised";
    const ForeignCall& sent = second_->ForeignCalls()[0];
    EXPECT_EQ(sent.window, firstWindow);
    EXPECT_EQ(sent.message, WM_COPYDATA);
    EXPECT_EQ(sent.flags, SMTO_ABORTIFHUNG);
    EXPECT_GT(sent.timeoutMs, 0u);

    ASSERT_EQ(ui().PendingSentMessages(), 1u);
    ui().PumpPending();  // the first's loop takes the message
    EXPECT_EQ(Shown(ui()), FreshStart(keys));
    EXPECT_EQ(ui().MessageBoxes().size(), boxesBefore) << "a prefill is never checked aloud";
    EXPECT_EQ(ui().NamedObjectWord("AppName"), firstWindow) << "the first keeps the guard";
  }
}

// A range message of the previous patient's value is open when the keys come: the box closes as
// if answered, the check that raised it stops there (its value and the checks after it belong to
// inputs that are gone), and the window shows what a fresh start with the keys shows.
TEST_F(SecondStartTest, KeysArrivingWhileARangeMessageIsOpenCloseItAndGiveUpTheCheck) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "the %VC button" : "leaving the field");
    ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
    Enter(IDC_AGE_EDIT, "16");
    Enter(IDC_HEIGHT_EDIT,
          "50");  // the age's message came and went; the height field has the focus
    const std::size_t boxesBefore = ui().MessageBoxes().size();
    bool handed = false;
    ui().SetMessageBoxHandler([&](const headless::MessageBoxRecord&) {
      if (handed) return;
      handed = true;
      ASSERT_EQ(SecondStart(keys), StartOutcome::Closed);
      ui().PumpPending();  // the box's own loop takes the message
    });
    if (byButton) {
      ui().ClickButton(IDC_VC_CALC_BUTTON);
    } else {
      ui().FocusField(IDC_AGE_EDIT);  // the height field is left
    }
    ASSERT_TRUE(handed) << "no box was shown";
    ASSERT_EQ(ui().MessageBoxes().size(), boxesBefore + 1) << "no check ran on after the keys came";
    EXPECT_EQ(ui().MessageBoxes().back().caption, kHeightCaption);
    EXPECT_TRUE(ui().MessageBoxes().back().endedByProgram);
    EXPECT_FALSE(ui().MessageBoxOpen());
    EXPECT_EQ(appState.measurements.height, 165.5) << "the given-up check set nothing to 0";
    ui().SetMessageBoxHandler(nullptr);
    if (!byButton) ui().FocusNothing();  // the age field, focused since, is left
    EXPECT_EQ(Shown(ui()), FreshStart(keys));
  }
}

// The user was typing in a field when the keys came: the typed text is gone with the rest, and
// the field's later check is of what it shows now.
TEST_F(SecondStartTest, AHalfTypedFieldGivesWayToTheHandedKeys) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  Enter(IDC_AGE_EDIT, "5");
  ASSERT_EQ(SecondStart(keys), StartOutcome::Closed);
  ui().PumpPending();
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "70");
  EXPECT_EQ(Shown(ui()), FreshStart(keys));
  ui().FocusNothing();
  EXPECT_EQ(appState.measurements.age, 70);
  EXPECT_TRUE(ui().MessageBoxes().empty());
  EXPECT_EQ(Shown(ui()), FreshStart(keys)) << "leaving the field changes nothing";
}

// A first window that does not answer cannot take the keys: the new start shows them in a
// window of its own, unguarded, and says so; the hung window is not waited on to be raised.
TEST_F(SecondStartTest, KeysThatTheRunningWindowDoesNotTakeAreShownByTheNewStart) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  headless::Options hung;
  hung.answersSentMessages = false;
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient(hung));
  const Screen before = Shown(ui());
  ::testing::internal::CaptureStderr();
  const StartOutcome outcome = SecondStart(keys);
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(outcome, StartOutcome::Running);
  EXPECT_NE(said.find("did not take"), std::string::npos) << said;
  EXPECT_EQ(SecondsCalls(), std::vector<ForeignCall::Kind>{ForeignCall::SendMessageTimeout});
  EXPECT_EQ(secondState_.guardMapping, nullptr) << "the running window keeps the guard";
  EXPECT_EQ(Shown(*second_), FreshStart(keys));
  EXPECT_EQ(Shown(ui()), before);
}

// Another program holds an object of the guard's name with a word that is no window of this
// program (nor of its class): the start runs as the first, unguarded, and says so.
TEST_F(SecondStartTest, AWordThatIsNoWindowOfTheProgramLetsTheStartRunWithoutTheGuard) {
  for (const bool otherClass : {false, true}) {
    SCOPED_TRACE(otherClass ? "a window of another class" : "0x12345678");
    auto holder = std::make_unique<headless::HeadlessBackend>();
    SetActiveBackend(holder.get());
    std::uint32_t word = 0x12345678;
    if (otherClass) {
      WNDCLASSEXA windowClass;
      windowClass.lpfnWndProc = DefWindowProcA;
      windowClass.lpszClassName = "OTHER";
      RegisterClassExA(&windowClass);
      word = HandleToULong(CreateWindowExA(0, "OTHER", "other", WS_CAPTION, 0, 0, 100, 100, nullptr,
                                           0, nullptr, nullptr));
      ASSERT_NE(word, 0u);
    }
    const HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "AppName");
    auto* view = static_cast<unsigned char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 4; ++i) view[i] = static_cast<unsigned char>((word >> (8 * i)) & 0xFF);
    UnmapViewOfFile(view);

    headless::Options options;
    options.commandLine = "/usr/bin/quindo /Age=70";
    backend_ = std::make_unique<headless::HeadlessBackend>(options);
    backend_->ShareNamedObjectsWith(*holder);
    SetActiveBackend(backend_.get());
    ResetAppState();
    ::testing::internal::CaptureStderr();
    const StartOutcome outcome = StartUp();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome, StartOutcome::Running);
    EXPECT_NE(said.find("running without the guard"), std::string::npos) << said;
    EXPECT_EQ(appState.guardMapping, nullptr);
    EXPECT_TRUE(ui().ForeignCalls().empty()) << "nothing is sent to or raised on the word";
    EXPECT_EQ(FieldText(IDC_AGE_EDIT), "70") << "its keys are its own";
    EXPECT_EQ(ui().NamedObjectWord("AppName"), word) << "the other program's word stays";
    SetActiveBackend(nullptr);
    backend_.reset();
  }
}

// Only a command line handed by a start is taken; any other WM_COPYDATA changes nothing.
TEST_F(SecondStartTest, AnyOtherCopyDataIsRefusedAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  const Screen before = Shown(ui());
  const std::string line = "/usr/bin/quindo /Age=70";
  const std::vector<COPYDATASTRUCT> refused = {
      {kHandedKeysTag + 1, static_cast<DWORD>(line.size()), line.data()},
      {kHandedKeysTag, 1u << 20, line.data()},
      {kHandedKeysTag, 4, nullptr},
  };
  for (const COPYDATASTRUCT& data : refused) {
    EXPECT_EQ(SendMessageA(appState.mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)),
              0);
  }
  EXPECT_EQ(SendMessageA(appState.mainWindow, WM_COPYDATA, 0, 0), 0);
  EXPECT_EQ(Shown(ui()), before);
  const COPYDATASTRUCT taken{kHandedKeysTag, static_cast<DWORD>(line.size()), line.data()};
  EXPECT_EQ(SendMessageA(appState.mainWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&taken)), 1);
  EXPECT_EQ(FieldText(IDC_AGE_EDIT), "70");
}

TEST(SecondStartKeys, OnlyKeysWhereAStartAppliesThemCount) {
  EXPECT_TRUE(CarriesKeys("/usr/bin/quindo /Age=70"));
  EXPECT_TRUE(CarriesKeys("/usr/bin/quindo /Sex=F"));
  EXPECT_TRUE(CarriesKeys("abcde.exe /VC=3000"));
  EXPECT_FALSE(CarriesKeys("abcd.exe /VC=3000")) << "the key begins at the 10th byte";
  EXPECT_FALSE(CarriesKeys("/usr/bin/quindo /age=70 /sex=M"));
  EXPECT_FALSE(CarriesKeys("/usr/bin/quindo"));
}

}  // namespace
}  // namespace quindo::testing
