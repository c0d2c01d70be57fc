// The real quindo window in a private X server: its properties and place, the first frame, the
// score with real clicks, typing, pasting, message boxes, minimising, the single-instance guard
// between processes and closing. Input goes through XTEST; everything is read back from the server.
#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/x11/private_fonts.h"
#include "tests/x11/quindo_screen.h"
#include "tests/x11/quindo_screen_test.h"

namespace quindo::xtest {
namespace {

const char* const kQuindo = QUINDO_BINARY;
const std::string& kTitle = kQuindoTitle;

class QuindoWindowTest : public QuindoScreenTest {
 protected:
  QuindoWindowTest() : QuindoScreenTest("") {}

  // A private X server (with openbox when asked), Quindo on it, and its first frame.
  void Start(bool windowManager = false, std::vector<std::string> args = {}, int width = 1920,
             int height = 1080, std::map<std::string, std::string> environment = {}) {
    if (!x_) x_ = std::make_unique<XSession>(width, height);
    ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
    if (windowManager) {
      ASSERT_TRUE(x_->StartWindowManager()) << "openbox did not start";
    }
    app_ = x_->Launch(kQuindo, args, environment);
    ASSERT_NO_FATAL_FAILURE(FindWindow(app_));
    ASSERT_TRUE(WaitFor([&] { return Pixel(kScoreBox) == kCyan; })) << "no first frame";
  }

  void FindWindow(Process& process) {
    const auto window = x_->WaitForWindow(process.pid(), kTitle);
    ASSERT_TRUE(window.has_value()) << "no window; stderr: " << process.Stderr();
    window_ = *window;
    ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
  }

  // Returns once Quindo has handled every event sent before: a bit of the panel is covered and
  // uncovered, and its repaint is seen.
  bool Barrier() {
    const Point spot{310, 470};
    const Window cover = x_->MapCover(originX_ + spot.x - 4, originY_ + spot.y - 4, 8, 8);
    x_->Unmap(cover);
    XDestroyWindow(x_->display(), cover);
    return WaitFor([&] { return Pixel(spot) == kPanel; });
  }

  // The whole client area of a fresh start with `keys`, once its lines show; that start is gone
  // again after.
  std::optional<Image> FreshLook(const std::vector<std::string>& keys) {
    Start(false, keys);
    std::optional<Image> look;
    if (!::testing::Test::HasFatalFailure() &&
        WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }) && Barrier()) {
      look = ClientArea();
    }
    app_.Kill(SIGKILL);
    app_.WaitExit(5);
    return look;
  }

  std::optional<Window> OpenAgeBox() {
    EnterValue(kAgeField, "16");
    Click(kHeightField);
    return x_->WaitForWindow(app_.pid(), kAgeCaption);
  }
};

TEST_F(QuindoWindowTest, WindowHasItsTitleClassAndAFixedClientArea) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(x_->Title(window_), kTitle);
  EXPECT_EQ(x_->LegacyTitle(window_), kTitle);
  EXPECT_EQ(x_->ClassName(window_), "NORMAL0");
  EXPECT_EQ(width_, 394);
  EXPECT_EQ(height_, 495);
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(x_->display(), window_, &hints, &supplied), 0);
  ASSERT_EQ(hints.flags & (PMinSize | PMaxSize), PMinSize | PMaxSize);
  EXPECT_EQ(hints.min_width, 394);
  EXPECT_EQ(hints.max_width, 394);
  EXPECT_EQ(hints.min_height, 495);
  EXPECT_EQ(hints.max_height, 495);
}

struct Placement {
  int screenWidth, screenHeight;
  int workTop;  // the height of a panel at the top, published as _NET_WORKAREA; 0: none published
  int x, y;
};

class QuindoPlacementTest : public QuindoWindowTest,
                            public ::testing::WithParamInterface<Placement> {};

// Without a window manager nothing else moves the window: it lands exactly where start-up puts
// it, x = cx / 2 - 400, y = cy / 2 - 300, moved only where it would leave the work area (the
// screen, or what _NET_WORKAREA leaves of it).
TEST_P(QuindoPlacementTest, WindowSitsWhereStartUpPutsItInsideTheWorkArea) {
  const Placement p = GetParam();
  x_ = std::make_unique<XSession>(p.screenWidth, p.screenHeight);
  ASSERT_TRUE(x_->ok()) << "Xvfb did not start";
  if (p.workTop > 0) x_->PublishWorkArea(0, p.workTop, p.screenWidth, p.screenHeight - p.workTop);
  ASSERT_NO_FATAL_FAILURE(Start(false, {}, p.screenWidth, p.screenHeight));
  EXPECT_EQ(originX_, p.x);
  EXPECT_EQ(originY_, p.y);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, QuindoPlacementTest,
    ::testing::Values(Placement{1920, 1080, 0, 560, 240}, Placement{1365, 768, 0, 282, 84},
                      Placement{800, 600, 0, 0, 0}, Placement{640, 480, 0, 0, 0},
                      Placement{1024, 576, 0, 112, 0}, Placement{1024, 600, 40, 112, 40},
                      Placement{1366, 768, 40, 283, 84}),
    [](const auto& info) {
      return std::to_string(info.param.screenWidth) + "x" +
             std::to_string(info.param.screenHeight) +
             (info.param.workTop > 0 ? "PanelOf" + std::to_string(info.param.workTop)
                                     : std::string());
    });

TEST_F(QuindoWindowTest, FirstFrameShowsThePanelRowsAndScoreBox) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectFirstFrame({{"the button face in the strip right of x = 380", [&] {
                       return Pixel({381, 5}) == kFace && Pixel({393, 470}) == kFace;
                     }}});
}

TEST_F(QuindoWindowTest, FactorButtonsGiveTheWorkedExampleOfTheScore) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ExpectWorkedExampleOfTheScore();
}

TEST_F(QuindoWindowTest, PressOnARowSwitchesThatFactorOnce) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Image boxBefore = ScoreBox();
  Click({30, 85});  // left of the button of factor 2
  EXPECT_TRUE(WaitFor([&] { return RowIsRed(2) && !(ScoreBox() == boxBefore); }))
      << "the row and the total are redrawn at once";
  Click({300, 95});  // on the label of the same row
  EXPECT_TRUE(WaitFor([&] { return RowIsBlue(2) && ScoreBox() == boxBefore; }));

  Click({30, 65});  // the gap below row 1 selects nothing
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(RowIsRed(1));
  EXPECT_TRUE(RowIsBlue(2));

  x_->DoubleClick(originX_ + 30, originY_ + 125);  // row 3: a double click counts once
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(RowIsRed(3));
}

TEST_F(QuindoWindowTest, FieldsTakeOnlyTypedDigitsAndIgnoreTabAndEnter) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const Image heightBefore = Field(kHeightField);
  EnterValue(kAgeField, "45");
  ASSERT_TRUE(Barrier());
  const Image typed45 = Field(kAgeField);
  for (const char* typed : {"4a5", "4-5", "4 5", "4*5"}) {
    for (int i = 0; i < 4; ++i) x_->Key(XK_BackSpace);
    x_->Type(typed);
    ASSERT_TRUE(Barrier());
    EXPECT_EQ(Field(kAgeField), typed45) << "typing \"" << typed << "\" shows more than 45";
  }
  for (int i = 0; i < 4; ++i) x_->Key(XK_BackSpace);
  x_->Type("4");
  ASSERT_TRUE(Barrier());
  EXPECT_NE(Field(kAgeField), typed45) << "the comparison sees a difference of one digit";

  x_->Key(XK_Tab);
  x_->Type("5");
  x_->Key(XK_Return);
  ASSERT_TRUE(Barrier());
  EXPECT_EQ(Field(kAgeField), typed45) << "Tab and Enter leave the focus and the text alone";
  EXPECT_EQ(Field(kHeightField), heightBefore);
  EXPECT_EQ(x_->ClientWindows(app_.pid()).size(), 1u) << "Enter raised nothing";
}

TEST_F(QuindoWindowTest, LeavingTheLastFieldComputesAndAnAgeOutOfRangeRaisesItsBox) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EnterValue(kAgeField, "45");
  EnterValue(kHeightField, "170");
  EnterValue(kVcField, "4000");
  Click(kAgeField);  // leaving the VC field
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }))
      << "91.0, 91.8 and 104.2 % in blue";

  for (int i = 0; i < 4; ++i) x_->Key(XK_BackSpace);
  x_->Type("16");
  Click(kHeightField);
  const auto box = x_->WaitForWindow(app_.pid(), kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "no box titled with the age caption";
  EXPECT_EQ(x_->TransientFor(*box), window_);
  x_->Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }))
      << "Enter closes the box";
  EXPECT_TRUE(WaitFor([&] { return LinesAreEmpty(); })) << "the old lines are cleared";
}

// Decimals can be typed: 170.5 cm is accepted as it is (no box), and the lines appear.
TEST_F(QuindoWindowTest, TheDecimalPointCanBeTypedIntoTheFields) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EnterValue(kAgeField, "45");
  EnterValue(kHeightField, "170.5");
  ASSERT_TRUE(Barrier());
  const Image withPoint = Field(kHeightField);
  EnterValue(kVcField, "4000.0");
  Click(kAgeField);
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
  EXPECT_EQ(x_->ClientWindows(app_.pid()).size(), 1u) << "a box was raised";
  EnterValue(kHeightField, "1705");
  ASSERT_TRUE(Barrier());
  EXPECT_NE(Field(kHeightField), withPoint) << "the point did not show in the field";
}

// Typing into a field while results show clears them at once; a press on the sex row (which
// does not move the focus) then draws no line for the age the field no longer shows.
TEST_F(QuindoWindowTest, EditingAFieldClearsTheLinesUntilItIsLeft) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=M", "/Age=70", "/Setake=165", "/VC=2800"}));
  ASSERT_TRUE(WaitFor([&] { return !LinesAreEmpty(); })) << "the prefill shows its lines";
  EnterValue(kAgeField, "40");
  EXPECT_TRUE(WaitFor([&] { return LinesAreEmpty(); })) << "typing left the lines standing";
  Click({300, 45});  // the label of row 1: female now
  ASSERT_TRUE(WaitFor([&] { return RowIsBlue(1); }));
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(LinesAreEmpty()) << "a line for the age the field no longer shows";
  Click(kHeightField);  // leaving the age field checks 40
  EXPECT_TRUE(WaitFor([&] { return !LinesAreEmpty(); })) << "no lines for the checked 40";
}

// While the age box is open, a repaint of the panel draws no line from the rejected age; a
// rejected paste read again at the focus draws none either.
TEST_F(QuindoWindowTest, NoLineComesFromARejectedValue) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=F", "/Age=45", "/Setake=170", "/VC=4000"}));
  ASSERT_TRUE(WaitFor([&] { return !LinesAreEmpty(); }));
  const auto box = OpenAgeBox();
  ASSERT_TRUE(box.has_value());
  // The box stands over the panel: move it aside (no window manager here), then have the
  // panel repainted while the box is still open.
  XMoveWindow(x_->display(), *box, 0, 0);
  XSync(x_->display(), False);
  const Window cover = x_->MapCover(originX_ + 200, originY_ + 370, 180, 110);
  x_->Unmap(cover);
  XDestroyWindow(x_->display(), cover);
  ASSERT_TRUE(WaitFor([&] { return Pixel({310, 470}) == kPanel; })) << "no repaint under the box";
  EXPECT_TRUE(LinesAreEmpty()) << "a line for the rejected age 16";
  x_->Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));

  EnterValue(kAgeField, "45");
  FocusField(kVcField);  // leaves the age field: 45 is accepted again
  EXPECT_TRUE(WaitFor([&] { return !LinesAreEmpty(); }));
  x_->Key(XK_End);
  for (int i = 0; i < 8; ++i) x_->Key(XK_BackSpace);
  ASSERT_TRUE(Barrier());
  const Image cleared = Field(kVcField);
  x_->OfferSelection("1.2.3", true);
  x_->Key(XK_v, false, true);
  ASSERT_TRUE(WaitFor([&] { return !(Field(kVcField) == cleared); })) << "nothing was pasted";
  Click(kAgeField);
  const auto vcBox = x_->WaitForWindow(app_.pid(), "VC");
  ASSERT_TRUE(vcBox.has_value()) << "1.2 is below the VC range";
  x_->Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), "VC").empty(); }));
  FocusField(kVcField);  // the focus-time read makes 1.23 of it, unchecked
  Click({300, 45});
  ASSERT_TRUE(WaitFor([&] { return RowIsRed(1); }));
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(LinesAreEmpty()) << "a line for VC 1.23";
}

// Clearing a line leaves no tail of its volume text anywhere in its row, right of x = 220.
TEST_F(QuindoWindowTest, AClearedLineLeavesNoGlyphToTheRightEdge) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"}));
  ASSERT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(2); }));
  EnterValue(kAgeField, "0");
  ASSERT_TRUE(WaitFor([&] { return LinesAreEmpty(); }));
  ASSERT_TRUE(Barrier());
  for (const int y : kLineY) {
    const Image row = Area(220, y, width_ - 220, 18);
    int glyphs = 0;
    for (int x = 0; x < row.width; ++x) {
      for (int dy = 0; dy < row.height; ++dy) {
        const Rgb c = row.At(x, dy);
        if (!(c == (220 + x < 380 ? kPanel : kFace))) ++glyphs;
      }
    }
    EXPECT_EQ(glyphs, 0) << "pixels of a glyph left in the row at y " << y;
  }
}

struct Patient {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const Patient& patient, std::ostream* out) { *out << patient.name; }

class QuindoLineWidthTest : public QuindoWindowTest,
                            public ::testing::WithParamInterface<Patient> {};

// The volume texts start at x 280 in the 14-pixel panel font; the widest must end inside the
// client area, clear of its right edge, and not be cut there. (With four-digit volumes alone no
// line came near the edge: the five-digit one lost its last column unseen.)
TEST_P(QuindoLineWidthTest, TheVolumeTextsEndBeforeTheRightEdge) {
  ASSERT_NO_FATAL_FAILURE(Start(false, GetParam().args));
  ASSERT_TRUE(WaitFor([&] {
    for (int i = 0; i < 3; ++i) {
      if (PercentOfLine(i).Count([](const Rgb& c) { return IsBlue(c) || IsRed(c); }) < 5) {
        return false;
      }
    }
    return true;
  }));
  ASSERT_TRUE(Barrier());
  constexpr int kMargin = 4;
  for (const int y : kLineY) {
    const Image row = Area(280, y, width_ - 280, 18);
    int lastInk = -1;
    for (int x = 0; x < row.width; ++x) {
      for (int dy = 0; dy < row.height; ++dy) {
        const Rgb c = row.At(x, dy);
        if (!(c == kPanel) && !(c == kFace)) lastInk = std::max(lastInk, 280 + x);
      }
    }
    EXPECT_GT(lastInk, 280 + 80) << "no volume text at y " << y;
    EXPECT_LT(lastInk, width_ - kMargin)
        << "the text at y " << y << " reaches the right edge (" << width_ << " wide)";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Patients, QuindoLineWidthTest,
    ::testing::Values(Patient{"WorkedExample", {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"}},
                      Patient{"TallYoungMan", {"/Sex=M", "/Age=18", "/Setake=195", "/VC=5000"}},
                      Patient{"FiveDigitVolume", kWidestVolumeKeys}),
    [](const auto& info) { return std::string(info.param.name); });

// The widest volume text shows whole to its last column: in the fixed-pitch stand-in for the
// panel's MS Gothic it ends inside the 394-pixel client area, as on Windows.
TEST_F(QuindoWindowTest, TheWidestVolumeTextShowsWhole) {
  ASSERT_NO_FATAL_FAILURE(Start(false, kWidestVolumeKeys));
  ExpectTheWidestVolumeTextWhole();
}

// Each field shows whole the widest texts it accepts that fit inside it; a wider VC shows its
// start once checked, and while it is typed its end: the last 5 whole (as in the height's
// 165.5), the caret at the field's right edge.
TEST_F(QuindoWindowTest, EachFieldShowsItsWidestTextsWhole) {
  ASSERT_NO_FATAL_FAILURE(Start(false, kWidestKeys));
  ExpectTheWidestTextsWhole();

  EnterValue(kVcField, "4000.25");
  ASSERT_TRUE(Barrier());
  const Image typing = FieldInside(kVcField);
  const Image height = FieldInside(kHeightField);
  const std::vector<StrokeRun> runs = StrokeRuns(typing);
  const std::vector<StrokeRun> heightRuns = StrokeRuns(height);
  ASSERT_GE(runs.size(), 2u);
  ASSERT_FALSE(heightRuns.empty());
  EXPECT_EQ(runs.back().from + runs.back().width, typing.width) << "no caret at the right edge";
  const StrokeRun five = runs[runs.size() - 2], heightFive = heightRuns.back();
  EXPECT_EQ(Columns(typing, five.from, five.width),
            Columns(height, heightFive.from, heightFive.width))
      << "the last 5 typed is not whole beside the caret";
}

// On an 800 x 600 screen start-up puts the window at (0, 0): under a window manager that is
// the frame's top-left corner, as on Windows; the client area keeps its size.
TEST_F(QuindoWindowTest, UnderAWindowManagerTheFrameSitsWhereStartUpPutsIt) {
  ASSERT_NO_FATAL_FAILURE(Start(true, {}, 800, 600));
  const Window frame = x_->TopAncestor(window_);
  ASSERT_NE(frame, window_) << "openbox gave the window no frame";
  Window root = 0;
  int x = -1, y = -1;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  ASSERT_NE(XGetGeometry(x_->display(), frame, &root, &x, &y, &w, &h, &border, &depth), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(width_, 394);
  EXPECT_EQ(height_, 495);
  EXPECT_GT(originY_, 0) << "the client area lies below the frame's title";
}

// Quindo writes no file but its lock file: FLTK's preference files are not rewritten.
TEST_F(QuindoWindowTest, NoFileIsOpenedForWritingButTheLockFile) {
  x_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(x_->ok());
  const std::string trace = x_->directory() + "/opens.trace";
  // LeakSanitizer refuses to run under ptrace (a sanitizer build would end with its error); the
  // leak checks are the other tests' business.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string asanOptions = std::string(asan != nullptr ? asan : "") + ":detect_leaks=0";
  Process traced =
      x_->Launch("strace",
                 {"-f", "-qq", "-e",
                  "trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat",
                  "-o", trace, kQuindo},
                 {{"ASAN_OPTIONS", asanOptions}});
  // With -f every line of the trace starts with the process id: the first is Quindo's.
  pid_t quindo = 0;
  ASSERT_TRUE(x_->WaitUntil(
      [&] {
        std::ifstream first(trace);
        long pid = 0;
        if (first >> pid) quindo = static_cast<pid_t>(pid);
        return quindo > 0;
      },
      15.0))
      << "no trace: " << traced.Stderr();
  const auto window = x_->WaitForWindow(quindo, kTitle);
  ASSERT_TRUE(window.has_value()) << "no window under strace: " << traced.Stderr();
  x_->SendDeleteWindow(*window);
  ASSERT_EQ(traced.WaitExit(15.0), std::optional<int>(0));
  std::ifstream in(trace);
  ASSERT_TRUE(in.good()) << "no trace";
  std::string line;
  int lockOpens = 0;
  std::vector<std::string> writes;
  while (std::getline(in, line)) {
    if (line.find("= -1") != std::string::npos) continue;  // failed calls change nothing
    const bool opensForWriting = line.find("O_WRONLY") != std::string::npos ||
                                 line.find("O_RDWR") != std::string::npos ||
                                 line.find("O_CREAT") != std::string::npos;
    const bool changes =
        line.find("creat(") != std::string::npos || line.find("mkdir") != std::string::npos ||
        line.find("rename") != std::string::npos || line.find("unlink") != std::string::npos;
    if (!opensForWriting && !changes) continue;
    if (line.find("\"AppName\"") != std::string::npos) {
      ++lockOpens;
      continue;
    }
    if (line.find("/dev/") != std::string::npos) continue;  // terminals and null devices
    writes.push_back(line);
  }
  EXPECT_EQ(lockOpens, 1);
  EXPECT_TRUE(writes.empty()) << "written: " << (writes.empty() ? "" : writes.front());
}

// The text report of the same keys, from the program itself.
std::string ReportOf(const std::vector<std::string>& keys) {
  std::string command = std::string(kQuindo) + " --report";
  for (const std::string& key : keys) command += " " + key;
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

std::string AfterFirstLine(const std::string& text) {
  const std::size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// Shift+F10 and the menu key open the menu at the panel, just below the score box (on the screen,
// from the window's client area), not at the screen's corner; Escape closes it.
TEST_F(QuindoWindowTest, TheKeysOfTheMenuOpenItBelowTheScoreBox) {
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const bool shiftF10 : {true, false}) {
    SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the menu key");
    x_->GiveFocus(window_);
    ASSERT_NO_FATAL_FAILURE(ExpectMenuKeyOpensMenuAt(shiftF10, kBelowScoreBox));
  }
}

// A right-click on the panel opens the menu; its item puts the record of the patient on the
// clipboard and the primary selection: the text report of the same keys, under a dated title.
TEST_F(QuindoWindowTest, TheRightClickMenuCopiesTheRecordOfTheShownPatient) {
  const std::vector<std::string> keys = {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  ASSERT_NO_FATAL_FAILURE(Start(false, keys));
  ASSERT_TRUE(WaitFor([&] { return LineIsBlue(0); }));
  const std::string report = ReportOf(keys);
  ASSERT_NE(report.find("4395 : JRS2014"), std::string::npos) << report;

  const std::optional<std::string> copied = CopyTheRecord();
  ASSERT_TRUE(copied.has_value()) << "nothing was copied";
  EXPECT_EQ(AfterFirstLine(*copied), AfterFirstLine(report));
  const std::string title = copied->substr(0, copied->find('\n'));
  EXPECT_EQ(title.size(), std::string("Quindo ver.3  2026-12-23 09:30").size()) << title;
  EXPECT_EQ(ReadSelection("PRIMARY"), copied);
  EXPECT_EQ(x_->ClientWindows(app_.pid()).size(), 1u);
}

class QuindoPasteTest : public QuindoWindowTest, public ::testing::WithParamInterface<bool> {};

// Ctrl+V (the clipboard) and the middle button (the primary selection) paste unfiltered text;
// leaving the field keeps its digits: 170 is accepted without a box and the lines appear.
TEST_P(QuindoPasteTest, PastedTextIsCleanedWhenTheFieldIsLeft) {
  const bool clipboard = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start());
  EnterValue(kAgeField, "45");
  EnterValue(kVcField, "4000");
  FocusField(kHeightField);  // leaves VC (nothing computed yet) and clears the height field
  const Image empty = Field(kHeightField);
  x_->OfferSelection("170cm", clipboard);
  if (clipboard) {
    x_->Key(XK_v, false, true);
  } else {
    Click(kHeightField, 2);
  }
  EXPECT_TRUE(WaitFor([&] { return !(Field(kHeightField) == empty); })) << "nothing was pasted";
  Click(kAgeField);
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0); })) << "height 170 was not accepted";
  EXPECT_EQ(x_->ClientWindows(app_.pid()).size(), 1u) << "a box was raised";
}

INSTANTIATE_TEST_SUITE_P(Selections, QuindoPasteTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Clipboard" : "Primary"; });

TEST_F(QuindoWindowTest, ClickOnAButtonLeavesTheFieldFirstAndItsBoxTakesThatClick) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EnterValue(kAgeField, "16");
  Click(FactorButton(7));
  const auto box = x_->WaitForWindow(app_.pid(), kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "the field did not lose the focus to the button";
  x_->Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(RowIsBlue(7)) << "the press that raised the box also clicked the button";
  const Image afterBox = Area(60, 280, 147, 21);
  Click(FactorButton(7));
  EXPECT_TRUE(WaitFor([&] { return RowIsRed(7); })) << "the next click works";
  ASSERT_TRUE(Barrier());
  EXPECT_EQ(afterBox, Area(60, 280, 147, 21))
      << "after the box the button looks pressed, unlike after a whole click";
}

// Under a window manager the box takes the focus and gives it back some time after it closed;
// the field the user clicked keeps it, and what is typed next goes there.
TEST_F(QuindoWindowTest, UnderAWindowManagerTheFocusComesBackToTheFieldAfterABox) {
  ASSERT_NO_FATAL_FAILURE(Start(true));
  EnterValue(kVcField, "4000");
  EnterValue(kAgeField, "16");
  Click(kHeightField);
  const auto box = x_->WaitForWindow(app_.pid(), kAgeCaption);
  ASSERT_TRUE(box.has_value());
  ASSERT_TRUE(WaitFor([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_->display(), &focus, &revert);
    return focus == *box;
  })) << "openbox did not focus the box";
  x_->Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));
  ASSERT_TRUE(WaitFor([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_->display(), &focus, &revert);
    return focus == window_;
  })) << "openbox did not give the focus back";
  x_->Type("170");
  EnterValue(kAgeField, "45");
  Click(kVcField);
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0); })) << "170 did not reach the height field";
}

TEST_F(QuindoWindowTest, WhileABoxIsOpenTheWindowRepaintsButTakesNoInput) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto box = OpenAgeBox();
  ASSERT_TRUE(box.has_value());
  Click(FactorButton(2));
  Click({30, 125});
  ASSERT_TRUE(Barrier()) << "no repaint while the box is open";
  EXPECT_TRUE(RowIsBlue(2));
  EXPECT_TRUE(RowIsBlue(3));

  const Window cover = x_->MapCover(originX_ + 200, originY_ + 30, 184, 330);
  x_->Unmap(cover);
  XDestroyWindow(x_->display(), cover);
  EXPECT_TRUE(WaitFor([&] {
    return RowIsRed(1) && RowIsBlue(2) && RowIsBlue(7) && Pixel(kScoreBox) == kCyan;
  })) << "the uncovered panel was not repainted";
  EXPECT_TRUE(x_->Viewable(*box));
  x_->Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));
}

struct Dismissal {
  const char* name;
  unsigned long keysym;  // 0: the close box (WM_DELETE_WINDOW)
};

class QuindoBoxDismissTest : public QuindoWindowTest,
                             public ::testing::WithParamInterface<Dismissal> {};

TEST_P(QuindoBoxDismissTest, BoxClosesAndTheWindowWorksAgain) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const auto box = OpenAgeBox();
  ASSERT_TRUE(box.has_value());
  if (GetParam().keysym == 0) {
    x_->SendDeleteWindow(*box);
  } else {
    x_->Key(GetParam().keysym);
  }
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));
  EXPECT_TRUE(app_.Running());
  Click(FactorButton(2));
  EXPECT_TRUE(WaitFor([&] { return RowIsRed(2); }));
}

INSTANTIATE_TEST_SUITE_P(Ways, QuindoBoxDismissTest,
                         ::testing::Values(Dismissal{"Enter", XK_Return},
                                           Dismissal{"KeypadEnter", XK_KP_Enter},
                                           Dismissal{"Space", XK_space},
                                           Dismissal{"Escape", XK_Escape},
                                           Dismissal{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

using testfonts::kDroidFile;
using testfonts::kIpaGothicFile;
using testfonts::WriteFontConfigOf;

// The first face fontconfig offers for Japanese draws every digit as the same box: the window
// takes the next, IPAGothic, so that texts of the same length and colours differ on the screen.
TEST_F(QuindoWindowTest, UnderAFirstJapaneseFaceWithoutDigitsTheNumbersAreStillDrawn) {
  x_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(x_->ok());
  const std::string config =
      WriteFontConfigOf(x_->directory(), {kDroidFile, kIpaGothicFile}, testfonts::kDroidFamily);
  if (config.empty()) GTEST_SKIP() << "Droid Sans Fallback or IPAGothic is not installed";
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"}, 1920, 1080,
                                {{"FONTCONFIG_FILE", config}}));
  ASSERT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1); }));
  ASSERT_TRUE(Barrier());  // each line's volume is drawn after its percentage
  // "4395 : JRS2014" and "4357 : JRS2001": as long as each other, in the same colours.
  EXPECT_FALSE(Area(280, kLineY[0], 100, 15) == Area(280, kLineY[1], 100, 15))
      << "the volume texts look alike: their glyphs are boxes";
  std::vector<Image> totals;
  for (const ScoreStep& step : kWorkedExample) {
    Click(FactorButton(step.factor));
    ASSERT_TRUE(WaitFor([&] { return ShowsStep(step); })) << "after factor " << step.factor;
    ASSERT_TRUE(Barrier());
    totals.push_back(Area(240, 318, 30, 20));
    EXPECT_GT(totals.back().Count(step.digit), 3) << "digits after factor " << step.factor;
  }
  // 12 and 13 are blue on the same yellow box.
  EXPECT_FALSE(totals[1] == totals[3]) << "12 and 13 look alike: their digits are boxes";
  EXPECT_EQ(app_.Stderr().find("lacks"), std::string::npos) << app_.Stderr();
}

// With Droid Sans Fallback alone no face has the Latin glyphs: the window still starts, with
// Droid, and says so once for each face it asks for.
TEST_F(QuindoWindowTest, WhenNoFaceHasEveryGlyphTheWindowSaysWhichFaceLacksHowMany) {
  x_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(x_->ok());
  const std::string config =
      WriteFontConfigOf(x_->directory(), {kDroidFile}, testfonts::kDroidFamily);
  if (config.empty()) GTEST_SKIP() << "Droid Sans Fallback is not installed";
  ASSERT_NO_FATAL_FAILURE(Start(false, {}, 1920, 1080, {{"FONTCONFIG_FILE", config}}));
  const std::string errors = app_.Stderr();
  std::istringstream stream(errors);
  std::size_t lines = 0;
  for (std::string line; std::getline(stream, line);) {
    const std::size_t lacks = line.find("which lacks ");
    if (lacks == std::string::npos) continue;
    ++lines;
    EXPECT_NE(line.find("\"Droid Sans Fallback\""), std::string::npos) << line;
    EXPECT_GT(std::atoi(line.c_str() + lacks + 12), 90) << "the printable ASCII at least: " << line;
  }
  EXPECT_EQ(lines, 2u) << "the control font's face and the panel's (empty) face:\n" << errors;
}

TEST_F(QuindoWindowTest, CommandLineValuesShowTheirResultsAtTheFirstRepaint) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=M", "/Age=70", "/Setake=165.5", "/VC=2800"}));
  EXPECT_TRUE(WaitFor([&] {
    for (int i = 0; i < 3; ++i) {
      if (PercentOfLine(i).Count([](const Rgb& c) { return IsBlue(c) || IsRed(c); }) < 5)
        return false;
    }
    return true;
  }));
}

TEST_F(QuindoWindowTest, MinimiseAndRestoreRepaintTheSameChoicesAndLines) {
  ASSERT_NO_FATAL_FAILURE(Start(true));
  Click(FactorButton(7));
  ASSERT_TRUE(WaitFor([&] { return RowIsRed(7); }));
  EnterValue(kAgeField, "45");
  EnterValue(kHeightField, "170");
  EnterValue(kVcField, "4000");
  Click(kAgeField);
  ASSERT_TRUE(
      WaitFor([&] { return RowIsRed(7) && LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
  // The panel as it stands once every drawing of the last refresh has reached the screen: the
  // barrier's repaint comes after all of them.
  ASSERT_TRUE(Barrier());
  const Image panel = Area(210, 30, 170, 430);

  x_->Iconify(window_);
  ASSERT_TRUE(WaitFor([&] { return !x_->Viewable(window_); }, 10)) << "not minimised";
  x_->Activate(window_);
  ASSERT_TRUE(WaitFor([&] { return x_->Viewable(window_); }, 10)) << "not restored";
  ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
  EXPECT_EQ(width_, 394);
  EXPECT_EQ(height_, 495);
  EXPECT_TRUE(WaitFor([&] { return Area(210, 30, 170, 430) == panel; }, 10))
      << "the restored panel differs from the one before";
}

TEST_F(QuindoWindowTest, SecondStartExitsWithoutMappingAWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  XSelectInput(x_->display(), x_->root(), SubstructureNotifyMask);
  XSync(x_->display(), True);  // forget what happened before
  Process second = x_->Launch(kQuindo, {"/Age=50"});
  EXPECT_EQ(second.WaitExit(10), 0) << second.Stderr();
  XSync(x_->display(), False);
  XEvent event;
  int maps = 0, creates = 0;
  while (XCheckMaskEvent(x_->display(), SubstructureNotifyMask, &event)) {
    maps += event.type == MapNotify ? 1 : 0;
    creates += event.type == CreateNotify ? 1 : 0;
  }
  EXPECT_GT(creates, 0) << "the second start made its window (it must exist to be closed)";
  EXPECT_EQ(maps, 0) << "the second start mapped a window";
  EXPECT_TRUE(app_.Running());
  EXPECT_TRUE(x_->Viewable(window_));
}

TEST_F(QuindoWindowTest, SecondStartBringsTheMinimisedFirstWindowToTheFront) {
  ASSERT_NO_FATAL_FAILURE(Start(true));
  const Window cover = x_->MapCover(0, 0, 1920, 1080, true);
  const auto index = [&](Window w) {
    const auto order = x_->StackingOrder();
    return std::find(order.begin(), order.end(), x_->TopAncestor(w)) - order.begin();
  };
  ASSERT_TRUE(WaitFor([&] { return index(cover) > index(window_); }));
  x_->Iconify(window_);
  ASSERT_TRUE(WaitFor([&] { return !x_->Viewable(window_); }));

  Process second = x_->Launch(kQuindo);
  EXPECT_EQ(second.WaitExit(10), 0) << second.Stderr();
  EXPECT_TRUE(WaitFor([&] { return x_->Viewable(window_) && index(window_) > index(cover); }))
      << "the first window is not restored in front";
  // The window manager takes the above and the not-above requests one after the other.
  EXPECT_TRUE(WaitFor([&] {
    const auto state = x_->NetWmState(window_);
    return std::count(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") == 0;
  })) << "left always on top";
  EXPECT_TRUE(x_->ClientWindows(second.pid()).empty());
}

// A second start with keys hands them to the first window, here while the first shows another
// patient with a factor switched (its button focused), an age message open and its record on the
// clipboard: the message goes, the record leaves the clipboard (what another program selected
// since stays), and the whole client area, controls and focus included, then looks exactly as a
// fresh start's with those keys (one of its own, beside the guard).
TEST_F(QuindoWindowTest, SecondStartWithKeysMakesTheFirstWindowShowWhatAFreshStartShows) {
  const std::vector<std::string> keys{"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  const std::optional<Image> fresh = FreshLook(keys);
  ASSERT_TRUE(fresh.has_value());

  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
  ASSERT_TRUE(WaitFor([&] { return LineIsBlue(0); }));
  ASSERT_TRUE(CopyTheRecord().has_value()) << "nothing was copied";
  const std::string selected = "another program's selection";
  x_->OfferSelection(selected, /*clipboard=*/false);
  Click(FactorButton(3));
  ASSERT_TRUE(WaitFor([&] { return RowIsRed(3); }));
  const auto box = OpenAgeBox();
  ASSERT_TRUE(box.has_value()) << "no age message";

  Process second = x_->Launch(kQuindo, keys);
  EXPECT_EQ(second.WaitExit(10), 0) << second.Stderr();
  EXPECT_TRUE(x_->ClientWindows(second.pid()).empty()) << "the second start left a window";
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }))
      << "the previous patient's message is still open";
  EXPECT_TRUE(WaitFor([&] { return Barrier() && ClientArea() == *fresh; }))
      << "the first window differs from a fresh start with the same keys";
  EXPECT_EQ(ReadSelection("CLIPBOARD"), std::nullopt) << "the last patient's record stays";
  EXPECT_EQ(ReadSelection("PRIMARY"), std::optional<std::string>(selected));

  // A start without keys only raises the window: what it shows stays.
  Process third = x_->Launch(kQuindo);
  EXPECT_EQ(third.WaitExit(10), 0) << third.Stderr();
  ASSERT_TRUE(Barrier());
  EXPECT_TRUE(ClientArea() == *fresh);
  EXPECT_TRUE(app_.Running());
}

// The panel's menu is open when the next patient's keys come: it closes, and nothing is copied
// (its item would copy the next patient's record under the last one's click).
TEST_F(QuindoWindowTest, AMenuOpenWhenTheNextKeysComeClosesAndCopiesNothing) {
  const std::vector<std::string> keys{"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  const std::optional<Image> fresh = FreshLook(keys);
  ASSERT_TRUE(fresh.has_value());
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
  const std::vector<Window> before = x_->StackingOrder();
  Click({250, 470}, 3);
  const std::optional<ShownMenu> menu = AwaitMenu(before);
  ASSERT_TRUE(menu.has_value()) << "no menu";

  Process second = x_->Launch(kQuindo, keys);
  EXPECT_EQ(second.WaitExit(10), 0) << second.Stderr();
  EXPECT_TRUE(WaitFor([&] { return !x_->Viewable(menu->window); })) << "the menu stayed open";
  ASSERT_TRUE(WaitFor([&] { return KeyboardFree(); })) << "the menu kept the keyboard";
  EXPECT_TRUE(WaitFor([&] { return Barrier() && ClientArea() == *fresh; }))
      << "the first window differs from a fresh start with the same keys";
  EXPECT_EQ(ReadSelection("CLIPBOARD"), std::nullopt) << "the menu copied";
}

// The window was closed with a rejected age in its field, and its message is open while the
// process ends: a start with the next patient's keys is refused by the closing window, which ends
// its message and its process; the start then shows the keys in a window of its own, silently.
TEST_F(QuindoWindowTest, AStartWhileTheClosingWindowShowsItsMessageShowsTheNextPatient) {
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Sex=F", "/Age=70", "/Setake=160", "/VC=3000"}));
  EnterValue(kAgeField, "150");
  ASSERT_TRUE(Barrier());
  x_->AskToClose(window_);
  ASSERT_TRUE(x_->WaitForWindow(app_.pid(), kAgeCaption).has_value()) << "no age message";

  Process next = x_->Launch(kQuindo, {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"});
  EXPECT_EQ(app_.WaitExit(10), 0) << "the closing window did not end: " << app_.DescribeExit();
  ASSERT_NO_FATAL_FAILURE(FindWindow(next));
  EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
  EXPECT_TRUE(next.Running()) << next.DescribeExit();
  EXPECT_EQ(next.Stderr(), "");
  next.Kill(SIGTERM);
}

// A first instance that has stopped answering (here stopped outright) holds up no later start:
// one without keys raises it and exits 0, one with keys gives it its timeout, then shows them in
// a window of its own and says so.
TEST_F(QuindoWindowTest, AFirstInstanceThatStoppedHoldsUpNoLaterStart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_EQ(kill(app_.pid(), SIGSTOP), 0);
  Process second = x_->Launch(kQuindo);
  EXPECT_EQ(second.WaitExit(10), 0) << second.DescribeExit() << " " << second.Stderr();
  Process third = x_->Launch(kQuindo, {"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"});
  const std::optional<Window> own = x_->WaitForWindow(third.pid(), kTitle);
  EXPECT_TRUE(own.has_value()) << third.DescribeExit() << " " << third.Stderr();
  EXPECT_NE(third.Stderr().find("did not take"), std::string::npos) << third.Stderr();
  if (own) {
    window_ = *own;
    ASSERT_TRUE(x_->ClientGeometry(window_, &originX_, &originY_, &width_, &height_));
    EXPECT_TRUE(WaitFor([&] { return LineIsBlue(0) && LineIsBlue(1) && LineIsBlue(2); }));
  }
  kill(app_.pid(), SIGCONT);
}

// Another program holds the guard object (locked, as a live holder does) with a word that is no
// window of Quindo's: the start runs as the first without the guard and says so.
TEST_F(QuindoWindowTest, AGuardObjectOfAnotherProgramLetsTheStartRunAndSaySo) {
  x_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(x_->ok());
  const std::string object = x_->directory() + "/AppName";
  const int fd = open(object.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const unsigned char word[8] = {0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0};
  ASSERT_EQ(write(fd, word, sizeof word), static_cast<ssize_t>(sizeof word));
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  ASSERT_NO_FATAL_FAILURE(Start(false, {"/Age=50"}));
  EXPECT_TRUE(WaitFor([&] {
    return app_.Stderr().find("running without the guard") != std::string::npos;
  })) << app_.Stderr();
  close(fd);
}

TEST_F(QuindoWindowTest, AFirstInstanceKilledWithSigkillDoesNotStopTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string object = x_->directory() + "/AppName";
  struct stat info {};
  ASSERT_EQ(stat(object.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  app_.Kill(SIGKILL);
  Process next = x_->Launch(kQuindo);
  ASSERT_NO_FATAL_FAILURE(FindWindow(next));
  EXPECT_TRUE(next.Running());
  // The object now holds the new window's id, little endian, and zeros after it.
  std::array<unsigned char, 8> bytes{};
  ASSERT_TRUE(WaitFor([&] {
    std::ifstream in(object, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    const unsigned long id = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                             (static_cast<unsigned long>(bytes[3]) << 24);
    return in.gcount() == 8 && id == window_;
  }));
  EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7], 0);
}

// With no font at all nothing can be written, but the window, its boxes and closing still work.
TEST_F(QuindoWindowTest, WithoutAnyFontTheWindowStillWorks) {
  x_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(x_->ok());
  const std::string config = testfonts::WriteFontConfig(x_->directory(), "");
  ASSERT_FALSE(config.empty());
  ASSERT_NO_FATAL_FAILURE(Start(false, {}, 1920, 1080, {{"FONTCONFIG_FILE", config}}));
  Click(FactorButton(3));
  Click(FactorButton(5));
  EXPECT_TRUE(WaitFor([&] { return Pixel(kScoreBox) == kYellow; }));
  Click(kAgeField);  // a field without text shows no caret: wait for the click another way
  ASSERT_TRUE(Barrier());
  x_->Type("16");
  Click(kHeightField);
  const auto box = x_->WaitForWindow(app_.pid(), kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "the age check did not run: " << app_.Stderr();
  x_->Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return x_->ClientWindows(app_.pid(), kAgeCaption).empty(); }));
  x_->SendDeleteWindow(window_);
  EXPECT_EQ(app_.WaitExit(10), 0) << app_.Stderr();
}

class QuindoCloseTest : public QuindoWindowTest, public ::testing::WithParamInterface<bool> {};

// The close box: WM_DELETE_WINDOW as a manager sends it, or a close request to openbox.
TEST_P(QuindoCloseTest, CloseRequestEndsTheProcessWithCode0) {
  const bool managed = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(managed));
  if (managed) {
    x_->RequestClose(window_);
  } else {
    x_->SendDeleteWindow(window_);
  }
  EXPECT_EQ(app_.WaitExit(10), 0) << app_.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Managers, QuindoCloseTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Openbox" : "NoManager"; });

struct CloseWay {
  const char* name;
  bool windowManager;
  bool altF4;  // else the close box: a close request to openbox, or WM_DELETE_WINDOW without one
};

void PrintTo(const CloseWay& way, std::ostream* out) { *out << way.name; }

class QuindoCloseWithARejectedValueTest : public QuindoWindowTest,
                                          public ::testing::WithParamInterface<CloseWay> {};

// Closing while the focused field holds a value it rejects: the field is left first, so its box
// shows and holds the close until it is answered; then the window goes and the process ends with
// 0, without a second close request.
TEST_P(QuindoCloseWithARejectedValueTest, TheFieldsBoxShowsThenTheProcessEndsWithCode0) {
  const CloseWay way = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(way.windowManager));
  EnterValue(kAgeField, "16");
  ASSERT_TRUE(Barrier());
  if (way.altF4) {
    // openbox's Alt+F4 closes the window it holds active: wait until it says so.
    ASSERT_TRUE(WaitFor([&] { return x_->IsActiveWindow(window_); }))
        << "openbox never made the window active: " << x_->DescribeState(window_);
    x_->Key(XK_F4, false, false, true);
  } else {
    x_->AskToClose(window_);
  }
  const auto box = x_->WaitForWindow(app_.pid(), kAgeCaption);
  ASSERT_TRUE(box.has_value()) << "closing did not leave the field; " << app_.DescribeExit() << "; "
                               << x_->DescribeState(window_);
  ASSERT_TRUE(WaitFor([&] { return x_->HasFocus(*box); })) << x_->DescribeState(*box);
  EXPECT_TRUE(app_.Running()) << "the close went on before the box was answered";
  x_->Key(XK_Return);
  EXPECT_EQ(app_.WaitExit(10), 0) << app_.DescribeExit() << "; " << app_.Stderr();
}

INSTANTIATE_TEST_SUITE_P(Ways, QuindoCloseWithARejectedValueTest,
                         ::testing::Values(CloseWay{"AltF4UnderOpenbox", true, true},
                                           CloseWay{"CloseBoxUnderOpenbox", true, false},
                                           CloseWay{"DeleteWindowWithoutManager", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no display the program says so on one line and exits with 2.
TEST(QuindoWithoutDisplay, ExitsWith2AndNamesDisplayAndTheReport) {
  char pattern[] = "/tmp/quindo-nodisplay-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string directory = pattern;
  int unused = 4000;
  const auto socketOf = [](int n) {
    return std::string("/tmp/.X11-unix/X").append(std::to_string(n));
  };
  while (access(socketOf(unused).c_str(), F_OK) == 0) ++unused;
  for (const std::string& display :
       {std::string(), std::string(":").append(std::to_string(unused))}) {
    Process process(kQuindo, {"/Age=45"}, {{"DISPLAY", display}, {"XDG_RUNTIME_DIR", directory}},
                    directory + "/run");
    EXPECT_EQ(process.WaitExit(10), 2) << "DISPLAY=" << display;
    const std::string message = process.Stderr();
    EXPECT_NE(message.find("DISPLAY"), std::string::npos) << message;
    EXPECT_NE(message.find("--report"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
  }
  std::remove((directory + "/run.out").c_str());
  std::remove((directory + "/run.err").c_str());
  rmdir(directory.c_str());
}

}  // namespace
}  // namespace quindo::xtest
