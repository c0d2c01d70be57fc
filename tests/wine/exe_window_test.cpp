// The real quindo.exe under Wine in a private X server with openbox, driven from outside through
// XTEST and read back through the server: its title, icon and client area, the first frame, the
// score with real clicks, typing in the fields, a range message closed with Enter, the keys of
// the menu, a second start, and the window started from cmd through the console twin quindo.com.
#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/x11/quindo_screen.h"
#include "tests/x11/quindo_screen_test.h"

namespace quindo::xtest {
namespace {

const char* const kWindowsQuindo = QUINDO_WINDOWS_BINARY;
const char* const kWineRun = QUINDO_WINE_RUN;
const char* const kGuardHolder = QUINDO_GUARD_HOLDER;
const char* const kClipboardText = QUINDO_CLIPBOARD_TEXT;
// The size of the Windows stage's own X server, which Wine reports to every program.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;

class QuindoExeTest : public QuindoScreenTest {
 protected:
  QuindoExeTest() : QuindoScreenTest("wine-") {}

  void SetUp() override {
    x_ = std::make_unique<XSession>(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    // Without a window manager every hide of a Wine window stalls; openbox is what users have.
    ASSERT_TRUE(x_->StartWindowManager()) << "openbox did not start";
  }

  // `locale` is the program's LC_CTYPE under Wine: ja_JP.UTF-8 gives code page 932, C 1252.
  Process LaunchQuindo(const std::vector<std::string>& args = {},
                       const std::string& locale = "ja_JP.UTF-8") {
    std::vector<std::string> wineArgs{kWindowsQuindo};
    wineArgs.insert(wineArgs.end(), args.begin(), args.end());
    return x_->Launch(kWineRun, wineArgs, {{"QUINDO_WINE_LOCALE", locale}});
  }

  // Whether Wine itself failed to start the program, as it now and then does under load: exit
  // code 1 with nothing on stderr and no window. quindo.exe never ends so (a window it cannot
  // create is said on stderr).
  static bool WineDidNotStart(Process& start) {
    return start.WaitExit(0) == 1 && start.Stderr().empty();
  }

  // A start that ends by itself (a second start) and its exit code; made once more when Wine did
  // not start it.
  std::optional<int> RunToItsEnd(Process& start, const std::vector<std::string>& args,
                                 double seconds) {
    for (int attempt = 0;; ++attempt) {
      start = LaunchQuindo(args);
      const std::optional<int> code = start.WaitExit(seconds);
      if (attempt == 1 || !WineDidNotStart(start)) return code;
      std::fprintf(stderr, "Wine did not start quindo.exe (exit 1, no output); once more\n");
    }
  }

  // quindo.exe on the session, its window found by title and its first frame seen; made once
  // more when Wine did not start it.
  void Start(const std::vector<std::string>& args = {}, const std::string& locale = "ja_JP.UTF-8") {
    std::optional<Window> window;
    for (int attempt = 0; attempt < 2 && !window; ++attempt) {
      app_ = LaunchQuindo(args, locale);
      x_->WaitUntil(
          [&] {
            for (const Window w : x_->ClientWindows(app_.pid(), kQuindoTitle)) {
              if (x_->Viewable(w)) window = w;
            }
            return window.has_value() || !app_.Running();
          },
          30);
      if (window || !WineDidNotStart(app_)) break;
      std::fprintf(stderr, "Wine did not start quindo.exe (exit 1, no output); once more\n");
    }
    ASSERT_TRUE(window.has_value()) << "no window; stderr: " << app_.Stderr();
    window_ = *window;
    ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
    ASSERT_TRUE(WaitFor([&] { return Pixel(kScoreBox) == kCyan; })) << "no first frame";
    // Keys typed before openbox has given the new window the keyboard focus would be lost.
    ASSERT_TRUE(WaitFor([&] { return HasFocus(window_); })) << "the window did not get the focus";
  }

  // What `capture` shows once it no longer changes: the same picture twice, 200 ms apart.
  Image Settled(const std::function<Image()>& capture) {
    Image last = capture();
    WaitFor(
        [&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          Image now = capture();
          const bool same = now == last;
          last = std::move(now);
          return same;
        },
        5);
    return last;
  }
  // A field without the focus has no blinking caret: it settles.
  Image SettledField(Point field) {
    return Settled([&] { return Field(field); });
  }

  // The whole client area of a fresh start with `keys`, once its lines show and it no longer
  // changes; that start is ended again after.
  std::optional<Image> FreshLook(const std::vector<std::string>& keys) {
    Start(keys);
    std::optional<Image> look;
    if (!::testing::Test::HasFatalFailure() &&
        WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); })) {
      Image last = ClientArea();
      if (WaitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            Image now = ClientArea();
            const bool same = now == last;
            last = std::move(now);
            return same;
          })) {
        look = std::move(last);
      }
    }
    app_.Kill(SIGKILL);
    app_.WaitExit(10);
    return look;
  }

  // The clipboard as another Windows program reads it (the X selections show it only on the
  // display of Wine's desktop process, which may be another test's).
  std::optional<std::string> ClipboardText() override {
    Process reader = x_->Launch(kWineRun, {kClipboardText});
    const std::optional<int> code = reader.WaitExit(30);
    if (code == 0) return reader.Stdout();
    EXPECT_EQ(code, 3) << "the clipboard could not be read: " << reader.DescribeExit();
    return std::nullopt;
  }

  // The message box of `app_` titled `title`, once it shows.
  std::optional<Window> WaitForBox(const std::string& title) {
    std::optional<Window> box;
    WaitFor([&] {
      const auto boxes = x_->ClientWindows(app_.pid(), title);
      if (boxes.empty() || !x_->Viewable(boxes[0])) return false;
      box = boxes[0];
      return true;
    });
    return box;
  }

  // The images of the window's _NET_WM_ICON, which Wine sets from the window class's icons: each
  // one's size and its pixel (0xAARRGGBB) at a tenth of its width, half its height.
  struct IconImage {
    long width = 0, height = 0;
    unsigned long pixel = 0;
  };
  std::vector<IconImage> IconImages(Window window) {
    std::vector<IconImage> images;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(x_->display(), "_NET_WM_ICON", False);
    if (XGetWindowProperty(x_->display(), window, icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        data == nullptr) {
      return images;
    }
    // Format 32 comes as longs: width, height, then width x height pixels, for each image.
    const auto* words = reinterpret_cast<const unsigned long*>(data);
    for (unsigned long i = 0; format == 32 && i + 2 <= count;) {
      const long w = static_cast<long>(words[i]), h = static_cast<long>(words[i + 1]);
      if (w <= 0 || h <= 0 || i + 2 + static_cast<unsigned long>(w * h) > count) break;
      const unsigned long pixel = words[i + 2 + static_cast<unsigned long>(h / 2 * w + w / 10)];
      images.push_back({w, h, pixel & 0xFFFFFFFFul});  // a long of 64 bits holds 32 of them
      i += 2 + static_cast<unsigned long>(w * h);
    }
    XFree(data);
    return images;
  }
};

// Wine's frame is 6 x 25 pixels, so the 400 x 520 window has a 394 x 495 client area here (a real
// Windows frame differs again; the layout is read from the client origin either way).
TEST_F(QuindoExeTest, TitleClientAreaAndFirstFrame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(x_->Title(window_), kQuindoTitle);
  // The program's own icon (its blue frame), large and small, not Wine's default.
  const std::vector<IconImage> icons = IconImages(window_);
  EXPECT_GE(icons.size(), 2u);
  for (const IconImage& image : icons) {
    EXPECT_EQ(image.pixel, 0xFF1D5FA7ul) << image.width << " x " << image.height;
  }
  EXPECT_EQ(width_, 394);
  EXPECT_EQ(height_, 495);
  // The buttons are controls that paint themselves after the panel.
  ExpectFirstFrame({{"the caption of factor 1's button",
                     [&] { return Area(40, 40, 150, 15).Count(IsDark) > 20; }}});
}

TEST_F(QuindoExeTest, FactorButtonsGiveTheWorkedExampleOfTheScore) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectWorkedExampleOfTheScore();
}

// Typed letters and signs never reach a field; digits and the point do (45.5 is in range, 455
// would raise a message). Each typed text is compared once the field has lost the focus, so that
// no caret is in the picture. Leaving the last field computes the three lines.
TEST_F(QuindoExeTest, TypedFieldsTakeDigitsAndThePointAndLeavingComputes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EnterValue(kAgeField, "45");
  Click(kHeightField);
  const Image typed45 = SettledField(kAgeField);
  for (const char* typed : {"4a5", "4-5", "4 5", "4*5"}) {
    EnterValue(kAgeField, typed);
    Click(kHeightField);
    EXPECT_EQ(SettledField(kAgeField), typed45) << "typing \"" << typed << "\" shows more than 45";
  }
  EnterValue(kAgeField, "45.5");
  Click(kHeightField);
  EXPECT_NE(SettledField(kAgeField), typed45) << "the point is not taken";
  EXPECT_TRUE(x_->ClientWindows(app_.pid(), kAgeCaption).empty()) << "45.5 raised a message";

  EnterValue(kAgeField, "45");
  EnterValue(kHeightField, "170");
  EnterValue(kVcField, "4000");
  Click(kAgeField);  // leaving the VC field
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }))
      << "91.0, 91.8 and 104.2 % in blue";
}

TEST_F(QuindoExeTest, AnAgeOutOfRangeRaisesItsMessageAndEnterClosesIt) {
  ASSERT_NO_FATAL_FAILURE(Start({"/Sex=M", "/Setake=170", "/VC=4000"}));
  EnterValue(kAgeField, "16");
  Click(kHeightField);
  const auto box = WaitForBox(kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "no message titled with the age caption";
  EXPECT_EQ(x_->TransientFor(*box), window_) << "the message belongs to the window";
  ASSERT_TRUE(WaitFor([&] { return HasFocus(*box); })) << "the message did not take the focus";
  x_->Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }))
      << "Enter closes the message";
  EXPECT_TRUE(LinesAreEmpty());
  EXPECT_TRUE(app_.Running());
}

// Each field shows whole the widest texts it accepts that fit inside it (with the edit's own
// margins the 41-pixel client of a field was too narrow for a five-digit VC, cut at its right
// edge); a wider VC shows its start once checked, as the edit shows a text after WM_SETTEXT.
TEST_F(QuindoExeTest, EachFieldShowsItsWidestTextsWhole) {
  ASSERT_NO_FATAL_FAILURE(Start(kWidestKeys));
  ExpectTheWidestTextsWhole();
}

// The widest volume text, "12589 : JRS2014", shows whole to its last column.
TEST_F(QuindoExeTest, TheWidestVolumeTextShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(Start(kWidestVolumeKeys));
  ExpectTheWidestVolumeTextWhole();
}

class QuindoExeCloseTest : public QuindoExeTest, public ::testing::WithParamInterface<bool> {};

// Closing (Alt+F4, or openbox's close box) while the focused field holds a rejected age: the
// field is left first and its message shows; once it is answered the program ends with 0, with no
// second close.
TEST_P(QuindoExeCloseTest, ClosingWithARejectedAgeShowsItsMessageThenExitsZero) {
  ASSERT_NO_FATAL_FAILURE(Start({"/Sex=M", "/Setake=170", "/VC=4000"}));
  EnterValue(kAgeField, "16");
  // Wine hands a posted close to the program before typed keys it has not yet read: the close
  // waits until the field shows them.
  ASSERT_TRUE(WaitFor([&] { return FieldShowsGlyphs(kAgeField, 2); })) << "16 was not typed";
  if (GetParam()) {
    x_->Key(XK_F4, false, false, true);
  } else {
    x_->RequestClose(window_);
  }
  const auto box = WaitForBox(kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "closing did not leave the field; " << app_.DescribeExit();
  ASSERT_TRUE(WaitFor([&] { return HasFocus(*box); }))
      << "the message did not take the focus: " << x_->DescribeState(*box) << "; the window "
      << x_->DescribeState(window_);
  EXPECT_TRUE(app_.Running()) << "the close went on before the message was answered";
  x_->Key(XK_Return);
  EXPECT_EQ(app_.WaitExit(15), 0) << app_.DescribeExit() << "; " << app_.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuindoExeCloseTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AltF4" : "CloseBox"; });

// Shift+F10 and the Apps key (the X Menu key) open the window's menu at the panel, just below the
// score box, as the window shows it on the screen; Escape closes it. (Wine makes WM_CONTEXTMENU
// with the point (-1, -1) from these keys as Windows does; the menu follows the window wherever
// it stands.)
TEST_F(QuindoExeTest, TheKeysOfTheMenuOpenItBelowTheScoreBox) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const bool shiftF10 : {true, false}) {
    SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the menu key");
    ASSERT_NO_FATAL_FAILURE(ExpectMenuKeyOpensMenuAt(shiftF10, kBelowScoreBox));
    ASSERT_TRUE(WaitFor([&] { return HasFocus(window_); })) << "the window lost the focus";
  }
}

// The second start without keys finds the first through the named mapping, brings its
// minimised window back in front of everything and exits 0 without a window of its own.
TEST_F(QuindoExeTest, SecondStartExitsZeroAndRaisesTheFirstWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Window cover = x_->MapCover(0, 0, kScreenWidth, kScreenHeight, true);
  const auto index = [&](Window w) {
    const auto order = x_->StackingOrder();
    return std::find(order.begin(), order.end(), x_->TopAncestor(w)) - order.begin();
  };
  ASSERT_TRUE(WaitFor([&] { return index(cover) > index(window_); }));
  x_->Iconify(window_);
  ASSERT_TRUE(WaitFor([&] { return !x_->Viewable(window_); }));

  Process second;
  EXPECT_EQ(RunToItsEnd(second, {}, 30), 0) << second.Stderr();
  EXPECT_TRUE(x_->ClientWindows(second.pid()).empty()) << "the second start left a window";
  EXPECT_TRUE(WaitFor([&] { return x_->Viewable(window_) && index(window_) > index(cover); }))
      << "the first window is not restored in front";
  EXPECT_TRUE(app_.Running());
}

// A second start with another patient's keys, while the first shows a patient with factor 3 on
// (its button focused) and the record on the clipboard, and an age message open or not: the
// message goes (WM_COPYDATA reached the window inside the box's loop), the record leaves the
// clipboard, and the whole client area, the controls and the focus included, then looks as a fresh
// start's with the keys. Without a box, whose closing would expose the window, this shows that the
// hand-over repaints through WM_PAINT: drawn on the kept DC, the panel covered the controls.
TEST_F(QuindoExeTest, SecondStartWithKeysMakesTheFirstWindowShowWhatAFreshStartShows) {
  const std::vector<std::string> keys{"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  const std::optional<Image> fresh = FreshLook(keys);
  ASSERT_TRUE(fresh.has_value());
  for (const bool box : {false, true}) {
    SCOPED_TRACE(box ? "an age message open" : "no message");
    ASSERT_NO_FATAL_FAILURE(Start({"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
    ASSERT_TRUE(CopyTheRecord().has_value()) << "nothing was copied";
    Click(FactorButton(3));
    ASSERT_TRUE(WaitFor([&] { return RowIsRed(3) && RowIsBlue(1); }));
    if (box) {
      EnterValue(kAgeField, "16");
      Click(kHeightField);
      ASSERT_TRUE(WaitForBox(kAgeCaption).has_value()) << "no age message";
    }

    Process second;
    EXPECT_EQ(RunToItsEnd(second, keys, 30), 0) << second.Stderr();
    EXPECT_TRUE(x_->ClientWindows(second.pid()).empty()) << "the second start left a window";
    EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }))
        << "the previous patient's message is still open";
    EXPECT_TRUE(WaitFor([&] { return ClientArea() == *fresh; }))
        << "the first window differs from a fresh start with the same keys";
    EXPECT_EQ(ClipboardText(), std::nullopt) << "the last patient's record stays";
    EXPECT_TRUE(app_.Running());
    app_.Kill(SIGKILL);
    app_.WaitExit(10);
  }
}

// The panel's menu is open when the next patient's keys come: it closes (EndMenu) and nothing is
// copied, and the window shows what a fresh start shows.
TEST_F(QuindoExeTest, AMenuOpenWhenTheNextKeysComeClosesAndCopiesNothing) {
  const std::vector<std::string> keys{"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  const std::optional<Image> fresh = FreshLook(keys);
  ASSERT_TRUE(fresh.has_value());
  ASSERT_NO_FATAL_FAILURE(Start({"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
  const std::vector<Window> before = x_->StackingOrder();
  Click({250, 470}, 3);
  const std::optional<ShownMenu> menu = AwaitMenu(before);
  ASSERT_TRUE(menu.has_value()) << "no menu";

  Process second;
  EXPECT_EQ(RunToItsEnd(second, keys, 30), 0) << second.Stderr();
  EXPECT_TRUE(WaitFor([&] { return !x_->Viewable(menu->window); })) << "the menu stayed open";
  EXPECT_TRUE(WaitFor([&] { return ClientArea() == *fresh; }))
      << "the first window differs from a fresh start with the same keys";
  EXPECT_EQ(ClipboardText(), std::nullopt) << "the menu copied";
}

// Closed by Alt+F4 with a rejected age in its field, the window goes and the age message stays
// while the process ends. A start with the next patient's keys meanwhile is refused by the closing
// window, which ends its message and its process; the start then shows the keys in a window of
// its own, silently.
TEST_F(QuindoExeTest, AStartWhileTheClosingWindowShowsItsMessageShowsTheNextPatient) {
  ASSERT_NO_FATAL_FAILURE(Start({"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
  EnterValue(kAgeField, "150");
  // Wine hands a posted close to the program before typed keys it has not yet read: the close
  // waits until the field shows them.
  ASSERT_TRUE(WaitFor([&] { return FieldShowsGlyphs(kAgeField, 3); })) << "150 was not typed";
  x_->Key(XK_F4, false, false, true);
  ASSERT_TRUE(WaitForBox(kAgeCaption).has_value()) << "no age message; " << app_.DescribeExit();
  Process first = std::move(app_);

  ASSERT_NO_FATAL_FAILURE(Start({"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"}));
  EXPECT_EQ(first.WaitExit(15), 0) << "the closing window did not end: " << first.DescribeExit();
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
  EXPECT_TRUE(app_.Running()) << app_.DescribeExit();
  EXPECT_EQ(app_.Stderr(), "");
}

// A first instance that has stopped answering (here stopped outright) cannot hold up later starts:
// one without keys raises it with the asynchronous calls and exits 0 at once (a ShowWindow or
// SetWindowPos on its window would wait for it for ever); one with keys gives it its timeout,
// then shows the keys in a window of its own and says so.
TEST_F(QuindoExeTest, AFirstInstanceThatStoppedHoldsUpNoLaterStart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(kill(app_.pid(), SIGSTOP), 0);
  Process second;
  EXPECT_EQ(RunToItsEnd(second, {}, 20), 0) << second.DescribeExit() << " " << second.Stderr();

  Process third = LaunchQuindo({"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"});
  std::optional<Window> own;
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const Window w : x_->ClientWindows(third.pid(), kQuindoTitle)) {
          if (x_->Viewable(w)) own = w;
        }
        return own.has_value();
      },
      40))
      << "no window of the start with keys; " << third.DescribeExit() << " " << third.Stderr();
  EXPECT_NE(third.Stderr().find("did not take"), std::string::npos) << third.Stderr();
  if (own) {
    window_ = *own;
    ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
    EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }))
        << "its window does not show the keys' lines";
  }
  third.Kill(SIGKILL);
  third.WaitExit(10);
  kill(app_.pid(), SIGCONT);
}

// Another program holds a section named "AppName" with 0x12345678 in it, no window of Quindo's:
// quindo.exe runs as the first instance without the guard (it used to exit 0 with no window) and
// says so on standard error.
TEST_F(QuindoExeTest, AnotherProgramsSectionOfTheGuardsNameLetsTheStartRunAndSaySo) {
  Process holder =
      x_->Launch(kWineRun, {kGuardHolder, "60"}, {{"QUINDO_WINE_LOCALE", "ja_JP.UTF-8"}});
  ASSERT_TRUE(WaitFor([&] { return holder.Stdout().find("holding") != std::string::npos; }, 30))
      << holder.DescribeExit() << holder.Stderr();
  ASSERT_NO_FATAL_FAILURE(Start({"/Age=50"}));
  EXPECT_TRUE(WaitFor([&] {
    return app_.Stderr().find("running without the guard") != std::string::npos;
  })) << app_.Stderr();
  holder.Kill(SIGKILL);
  holder.WaitExit(10);
}

// `quindo` typed at cmd's prompt: PATHEXT finds quindo.com before quindo.exe, and quindo.com
// starts quindo.exe's window with the same keys and returns at once with 0. (Under Wine, cmd waits
// for a GUI program too, so had it found quindo.exe this would time out with the window open.)
TEST_F(QuindoExeTest, TheConsoleTwinStartsTheWindowWithItsKeysAndReturnsAtOnce) {
  // The folder's Windows path (Wine's Z: is the Unix root) and the program's name without ".exe".
  std::string twin = "Z:" + std::string(kWindowsQuindo);
  std::replace(twin.begin(), twin.end(), '/', '\\');
  twin.resize(twin.size() - std::string(".exe").size());
  Process cmd = x_->Launch(kWineRun,
                           {"cmd", "/c",
                            twin + " /Sex=M /Age=45 /Setake=170 /VC=4000"
                                   " & echo exit %ERRORLEVEL%"},
                           {{"QUINDO_WINE_LOCALE", "ja_JP.UTF-8"}});
  EXPECT_EQ(cmd.WaitExit(20), 0) << "cmd did not come back: " << cmd.DescribeExit();
  EXPECT_EQ(cmd.Stdout().substr(0, 6), "exit 0") << cmd.Stdout() << cmd.Stderr();

  std::optional<Window> window;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (const Window w : x_->Windows(true)) {
          if (x_->Title(w) == kQuindoTitle) window = w;
        }
        return window.has_value();
      },
      30))
      << "no window of quindo.exe";
  window_ = *window;
  ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }))
      << "the keys reached the window: 91.0, 91.8 and 104.2 % in blue";
  // quindo.exe is no child of this test: it is closed as a user closes it, before the next case.
  x_->AskToClose(window_);
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const Window w : x_->Windows(true)) {
          if (x_->Title(w) == kQuindoTitle) return false;
        }
        return true;
      },
      30))
      << "the window did not close";
}

// Under a code page without Japanese (1252, the C locale) every caption, label and painted text
// of the window looks exactly as under code page 932: the texts reach Windows as UTF-16 through
// the W functions and the fonts ask for the Japanese character set, so nothing depends on the code
// page and nothing shows boxes. The fields (digits only, and a blinking caret) are left out. The
// range message is drawn by Windows in the system's message font, which differs between the two
// code pages (as on a real Windows): there its title and its drawn text are checked.
TEST_F(QuindoExeTest, UnderCodePage1252TheTextsLookAsUnderCodePage932) {
  const auto start = [&](const std::string& locale) {
    ASSERT_NO_FATAL_FAILURE(Start({"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"}, locale));
    ASSERT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
    ASSERT_TRUE(WaitFor([&] { return Area(40, 40, 150, 15).Count(IsDark) > 20; }));
  };
  // The panel and the controls paint one after the other: the client area is compared whole,
  // once it no longer changes.
  const auto withoutFields = [&] {
    Image client = Area(0, 0, width_, height_);
    for (const Point field : {kAgeField, kHeightField, kVcField}) {
      for (int y = field.y - 13; y < field.y + 13; ++y) {
        for (int x = field.x - 22; x < field.x + 23; ++x) {
          client.pixels[static_cast<std::size_t>(y * client.width + x)] = Rgb{};
        }
      }
    }
    return client;
  };
  ASSERT_NO_FATAL_FAILURE(start("ja_JP.UTF-8"));
  const Image japanese = Settled(withoutFields);
  app_.Kill(SIGKILL);
  ASSERT_NO_FATAL_FAILURE(start("C"));
  EXPECT_TRUE(WaitFor([&] { return withoutFields() == japanese; }))
      << "the window's texts differ under code page 1252";

  EnterValue(kAgeField, "16");
  Click(kHeightField);
  const auto box = WaitForBox(kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "no message titled with the age caption under code page 1252";
  int bx = 0, by = 0, bw = 0, bh = 0;
  ASSERT_TRUE(x_->ClientGeometry(*box, &bx, &by, &bw, &bh));
  EXPECT_TRUE(WaitFor([&] { return x_->Capture(bx, by, bw, bh / 2).Count(IsDark) > 50; }))
      << "the message shows no text";
}

}  // namespace
}  // namespace quindo::xtest
