// A second start while the first window runs: keys handed over and what the first window then
// shows (also while a message box or the menu is open, a field half typed, or the chart record on
// the clipboard), a first window that is closing or does not answer, and a guard object that
// another program holds.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "shell/result_record.h"
#include "shell/second_start.h"
#include "shell/texts.h"
#include "shell_fixture.h"

namespace quindo::testing {
namespace {

using headless::ForeignCall;

const std::string kHeightCaption = "\x90\x67\x92\xB7";  // 身長

// Everything the window shows: the colour of every point of the client area that a fill left,
// the texts on its surface (where, what, in which colour and background), its controls (class,
// text, style, place), which has the keyboard focus, and whether a box is open or a paint is
// still to come.
struct Screen {
  std::vector<COLORREF> fills;
  std::vector<std::tuple<int, int, std::string, COLORREF, int, COLORREF>> texts;
  std::vector<std::tuple<int, std::string, std::string, DWORD, DWORD, LONG, LONG, LONG, LONG>>
      controls;
  int focus = 0;
  bool boxOpen = false;
  bool paintPending = false;
  bool operator==(const Screen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Screen& screen) {
  // The fills are many: their points by colour tell what differs.
  std::map<COLORREF, int> points;
  for (const COLORREF colour : screen.fills) ++points[colour];
  out << "fills";
  for (const auto& [colour, count] : points)
    out << " " << std::hex << colour << std::dec << "*" << count;
  for (const auto& [x, y, text, colour, mode, background] : screen.texts) {
    out << " (" << x << "," << y << " \"" << text << "\" " << std::hex << colour << std::dec << ")";
  }
  for (const auto& control : screen.controls) out << " [" << std::get<2>(control) << "]";
  return out << " focus " << screen.focus << (screen.boxOpen ? " box open" : "")
             << (screen.paintPending ? " paint pending" : "");
}

class SecondStartTest : public ShellTest {
 protected:
  Screen Shown(headless::HeadlessBackend& ui) const {
    Screen screen;
    screen.fills = ui.FillMap();
    for (const headless::VisibleText& text : ui.VisibleTexts()) {
      screen.texts.emplace_back(text.x, text.y, text.text, text.colour, text.bkMode,
                                text.bkMode == OPAQUE ? text.bkColour : 0);
    }
    std::sort(screen.texts.begin(), screen.texts.end());
    for (const headless::ControlRecord& c : ui.Controls()) {
      screen.controls.emplace_back(c.id, c.className, c.text, c.style, c.exStyle, c.rect.left,
                                   c.rect.top, c.rect.right, c.rect.bottom);
    }
    screen.focus = ui.FocusedControl();
    screen.boxOpen = ui.MessageBoxOpen();
    screen.paintPending = ui.PaintPending();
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
    MakeSecond(options);
    const StartOutcome outcome = StartUp();
    second_->PumpPending();
    secondState_ = appState;
    appState = first;
    SetActiveBackend(backend_.get());
    return outcome;
  }

  struct SecondStarted {
    StartOutcome outcome;
    std::string said;  // on standard error
  };

  // Another process of the same user with `options`, on second_, made the active backend with a
  // fresh state; the first's state is not kept (the caller keeps what it needs).
  void MakeSecond(const headless::Options& options) {
    second_ = std::make_unique<headless::HeadlessBackend>(options);
    second_->ShareNamedObjectsWith(ui());
    SetActiveBackend(second_.get());
    ResetAppState();
  }

  // That process's start-up, with what it says on standard error.
  SecondStarted StartUpAsSecond(const headless::Options& options) {
    MakeSecond(options);
    ::testing::internal::CaptureStderr();
    const StartOutcome outcome = StartUp();
    return {outcome, ::testing::internal::GetCapturedStderr()};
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
    // The first's loop takes the message, which draws nothing itself: the window is repainted
    // whole, controls and all, by the WM_PAINT that follows.
    ui().ClearSurfaceOps();
    MSG next;
    ASSERT_EQ(GetMessageA(&next, nullptr, 0, 0), 1);
    EXPECT_EQ(next.message, WM_PAINT);
    EXPECT_TRUE(ui().SurfaceOps().empty()) << "the hand-over drew outside WM_PAINT";
    EXPECT_EQ(ui().RedrawRequests(), 1);
    DispatchMessageA(&next);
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
    ui().PumpPending();
    EXPECT_EQ(Shown(ui()), FreshStart(keys)) << "the focus where a fresh start has it, too";
  }
}

// The user was typing in a field when the keys came: the typed text is gone with the rest, the
// field gives up the focus unchecked (as a fresh start, no field has it), and its later check is
// of what it shows now.
TEST_F(SecondStartTest, AHalfTypedFieldGivesWayToTheHandedKeys) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  for (const std::string typed : {"5", "150"}) {
    SCOPED_TRACE(typed);
    ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
    Enter(IDC_AGE_EDIT, typed);
    ASSERT_EQ(SecondStart(keys), StartOutcome::Closed);
    ui().PumpPending();
    EXPECT_EQ(FieldText(IDC_AGE_EDIT), "70");
    EXPECT_EQ(Shown(ui()), FreshStart(keys));
    EXPECT_TRUE(ui().MessageBoxes().empty()) << "the typed text was checked";
    ui().FocusField(IDC_AGE_EDIT);
    ui().FocusNothing();
    EXPECT_EQ(appState.measurements.age, 70);
    EXPECT_TRUE(ui().MessageBoxes().empty());
    EXPECT_EQ(Shown(ui()), FreshStart(keys)) << "leaving the field changes nothing";
  }
}

// The chart record copied for the last patient is taken back when the next one's keys come, so
// that it cannot be pasted into the next chart; what another program put on the clipboard since
// stays.
TEST_F(SecondStartTest, TheLastPatientsRecordLeavesTheClipboardWhenTheNextKeysCome) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  const std::string other = "another program's text";
  for (const bool copiedElsewhere : {false, true}) {
    SCOPED_TRACE(copiedElsewhere ? "another program copied since" : "the record still there");
    ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
    CopyResultRecord();
    ASSERT_TRUE(ui().ClipboardText().has_value());
    ASSERT_NE(ui().ClipboardText()->find("45"), std::string::npos) << *ui().ClipboardText();
    if (copiedElsewhere) ui().TakeClipboardAsAnotherProgram(other);
    ASSERT_EQ(SecondStart(keys), StartOutcome::Closed);
    ui().PumpPending();
    EXPECT_EQ(ui().ClipboardText(),
              copiedElsewhere ? std::optional<std::string>(other) : std::nullopt);
    EXPECT_FALSE(ui().ClipboardOpen());
    EXPECT_EQ(Shown(ui()), FreshStart(keys));
  }
}

// The context menu is open when the keys come: it closes, and its item, picked right after,
// copies nothing (it would copy the next patient's record under the last one's click).
TEST_F(SecondStartTest, AMenuOpenWhenTheKeysComeClosesAndCopiesNothing) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  bool handed = false;
  ui().SetPopupMenuHandler([&](const headless::PopupMenuRecord&) -> std::uintptr_t {
    handed = SecondStart(keys) == StartOutcome::Closed;
    ui().PumpPending();  // the menu's own loop takes the message
    return IDM_COPY_RESULT;
  });
  ui().RightClickAt(250, 470);
  ASSERT_TRUE(handed);
  ASSERT_EQ(ui().PopupMenus().size(), 1u);
  EXPECT_EQ(ui().ClipboardText(), std::nullopt) << "the menu copied after the keys came";
  ui().PumpPending();
  EXPECT_EQ(Shown(ui()), FreshStart(keys));
}

// The item of the menu is picked as the keys come, after its loop could still be ended: what
// was picked for the last patient copies nothing of the next one.
TEST_F(SecondStartTest, AMenuPickedAsTheKeysComeCopiesNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  ui().SetPopupMenuHandler([&](const headless::PopupMenuRecord&) -> std::uintptr_t {
    ++appState.handedKeys;  // the keys took over the window while the menu was open
    return IDM_COPY_RESULT;
  });
  ui().RightClickAt(250, 470);
  ASSERT_EQ(ui().PopupMenus().size(), 1u);
  EXPECT_EQ(ui().ClipboardText(), std::nullopt) << "the menu copied after the keys came";
}

// The running window goes (its process ending) after the guard named it and before it took the
// keys: nothing answers them, and the start waits for the guard as for a closing window's.
TEST_F(SecondStartTest, AWindowThatGoesBeforeItTakesTheKeysLeavesTheStartItsGuard) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  const AppState first = appState;
  int sleeps = 0;
  headless::Options options;
  options.commandLine = "/usr/bin/quindo " + keys;
  options.whileSendWaits = [&] {
    const AppState second = appState;
    appState = first;
    SetActiveBackend(backend_.get());
    ui().RequestClose();  // the window goes before its thread looks for the message
    appState = second;
    SetActiveBackend(second_.get());
  };
  options.onSleep = [&] {
    if (++sleeps != 2) return;
    SetActiveBackend(backend_.get());
    CloseHandle(first.guardMapping);  // the process ends
    SetActiveBackend(second_.get());
  };
  const SecondStarted started = StartUpAsSecond(options);
  EXPECT_EQ(started.outcome, StartOutcome::Running);
  EXPECT_EQ(started.said, "");
  second_->PumpPending();
  EXPECT_FALSE(ui().MainWindowExists());
  EXPECT_NE(appState.guardMapping, nullptr) << "the start runs as the first instance";
  EXPECT_EQ(Shown(*second_), FreshStart(keys));
}

// The window was closed with a rejected age in its field: the field's message is open while the
// process ends. A start with the next patient's keys then is refused (the closing window takes
// nothing, but ends its box and goes on closing), waits until that process has let the guard go,
// takes it as the first instance and shows the keys in a window of its own, silently.
TEST_F(SecondStartTest, AClosingWindowRefusesTheKeysAndTheStartShowsThemOnceItsGuardIsFree) {
  const std::string keys = "/Sex=M /Age=70 /Setake=165.5 /VC=2800";
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  Enter(IDC_AGE_EDIT, "150");
  AppState first;  // the first instance's state while the second start runs
  int handedToFirst = 0;
  std::string ageWhenHanded;
  int sleeps = 0;
  std::string said;
  ui().SetMessageBoxHandler([&](const headless::MessageBoxRecord&) {
    first = appState;
    headless::Options options;
    options.commandLine = "/usr/bin/quindo " + keys;
    // The first's thread takes the message in its box's loop.
    options.whileSendWaits = [&] {
      AppState second = appState;
      appState = first;
      SetActiveBackend(backend_.get());
      const std::size_t before = ui().DispatchedDetails().size();
      ui().PumpPending();
      for (std::size_t i = before; i < ui().DispatchedDetails().size(); ++i) {
        handedToFirst += ui().DispatchedDetails()[i].message == WM_COPYDATA ? 1 : 0;
      }
      ageWhenHanded = FieldText(IDC_AGE_EDIT);
      first = appState;
      appState = second;
      SetActiveBackend(second_.get());
    };
    // The first process ends while the start waits: the system closes its handle of the guard.
    options.onSleep = [&] {
      if (++sleeps != 2) return;
      SetActiveBackend(backend_.get());
      CloseHandle(first.guardMapping);
      SetActiveBackend(second_.get());
    };
    const SecondStarted started = StartUpAsSecond(options);
    EXPECT_EQ(started.outcome, StartOutcome::Running);
    said = started.said;
    second_->PumpPending();
    secondState_ = appState;
    appState = first;
    SetActiveBackend(backend_.get());
  });
  ui().RequestClose();
  ASSERT_NE(second_, nullptr) << "closing showed no box";
  EXPECT_EQ(handedToFirst, 1) << "the keys did not reach the closing window";
  EXPECT_TRUE(ui().MessageBoxes().back().endedByProgram);
  EXPECT_EQ(ageWhenHanded, "150") << "the closing window took the keys";
  EXPECT_FALSE(ui().MainWindowExists()) << "the first window did not go on closing";
  EXPECT_EQ(ui().QuitCode(), std::optional<int>(0));
  EXPECT_GE(sleeps, 2) << "the start did not wait for the guard";
  EXPECT_EQ(said, "");
  EXPECT_NE(secondState_.guardMapping, nullptr) << "the start runs as the first instance";
  EXPECT_EQ(Shown(*second_), FreshStart(keys));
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

// The first instance's window has just gone and its process is ending, still holding the guard
// with that window's handle: the start waits for the guard, takes it as the first and says nothing.
TEST_F(SecondStartTest, AGuardOfAWindowThatHasJustGoneIsWaitedForAndTaken) {
  ASSERT_NO_FATAL_FAILURE(StartWithAPatient());
  const AppState ending = appState;
  ui().RequestClose();
  ASSERT_FALSE(ui().MainWindowExists());
  ASSERT_NE(ui().NamedObjectWord("AppName"), 0u) << "the ending process still holds the guard";
  int sleeps = 0;
  headless::Options options;
  options.commandLine = "/usr/bin/quindo /Age=70";
  options.onSleep = [&] {
    if (++sleeps != 3) return;
    SetActiveBackend(backend_.get());
    CloseHandle(ending.guardMapping);  // the process ends
    SetActiveBackend(second_.get());
  };
  const SecondStarted started = StartUpAsSecond(options);
  EXPECT_EQ(started.outcome, StartOutcome::Running);
  EXPECT_EQ(started.said, "");
  EXPECT_GE(sleeps, 3);
  EXPECT_NE(appState.guardMapping, nullptr) << "the start runs as the first instance";
  EXPECT_EQ(second_->NamedObjectWord("AppName"), HandleToULong(appState.mainWindow));
  SetActiveBackend(backend_.get());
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
