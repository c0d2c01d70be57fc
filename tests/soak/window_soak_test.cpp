// The real window under stress, in Xvfb: a soak of seeded random real events with a memory bound,
// a short session under valgrind's memcheck, absurd command lines, and twenty starts at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/soak/xvfb_harness.h"

namespace quindo::soak {
namespace {

// Filled by main before the tests run and read through TheOptions from then on; nothing else in
// the program writes to it.
struct Options {
  std::string quindo;        // the program under test
  std::string valgrind;      // empty: the memcheck case is not registered
  std::string suppressions;  // valgrind suppression file for toolkit and X noise
};

// Built on the first call and returned by reference, so main and the tests share the same object.
Options& TheOptions() {
  static Options options;
  return options;
}

// A top left corner and a size. The right and bottom edges are outside, as Inside reads it: x 65
// with w 45 covers 65..109.
struct Rect {
  int x, y, w, h;
};

// Client coordinates of the window's controls and drawing.
constexpr Rect kAgeField{65, 375, 45, 26};
constexpr Rect kHeightField{65, 404, 45, 26};
constexpr Rect kVcField{65, 433, 45, 26};
// Besides being pressed itself, this rectangle and the fields are what OnAControl keeps presses on
// the bare surface away from.
constexpr Rect kVcButton{115, 408, 82, 23};
constexpr std::array<Rect, 3> kFields = {kAgeField, kHeightField, kVcField};
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 481;
// The rows stand 40 pixels apart, so row 7's button covers x 60..206 and y 280..300. Valid numbers
// are 1 to 7.
Rect FactorButton(int n) { return {60, 40 * n, 147, 21}; }
// The left part of the score box (210,315)-(290,340), clear of the total drawn from x 250.
constexpr Rect kScoreSample{212, 317, 34, 21};
// The whole box, sample and total included; the soak's cover is sized from it so that all of it
// has to be repainted.
constexpr Rect kScoreBox{210, 315, 80, 25};
// A factor row's option label, drawn from x 250 at y 40n.
Rect RowLabel(int n) { return {250, 40 * n, 130, 20}; }
// The position in this array is also the position in the report's `lines`, so the two must stay in
// the same order.
constexpr std::array<int, 3> kResultLineY = {380, 410, 440};

constexpr int kStartTimeoutMs = 15000;
constexpr int kAnswerTimeoutMs = 4000;
constexpr int kExitTimeoutMs = 10000;

// Also used by ClickClear with a rectangle that may start at negative coordinates, when a message
// box reaches out over the main window's left or top edge.
bool Inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

// Covers the three fields, the %VC button and the seven factor buttons. SurfacePoint draws again
// while this is true, so a new control has to be added here to stay out of the surface presses.
bool OnAControl(int x, int y) {
  for (const Rect& f : kFields) {
    if (Inside(f, x, y)) return true;
  }
  if (Inside(kVcButton, x, y)) return true;
  for (int n = 1; n <= 7; ++n) {
    if (Inside(FactorButton(n), x, y)) return true;
  }
  return false;
}

// `out` starts empty, and the callers take an empty result as "could not be read", not as a
// picture.
std::vector<Rgb> Pixels(const XSession& s, XWindow w, const Rect& r) {
  std::vector<Rgb> out;
  ReadPixels(s, w, r.x, r.y, r.w, r.h, &out);
  return out;
}

// "cyan", "yellow" or "red" when the sample of the score box is one plain band colour.
std::string ScoreBoxColour(const XSession& s, XWindow w) {
  const std::vector<Rgb> px = Pixels(s, w, kScoreSample);
  if (px.empty()) return "unreadable";
  // The whole sample must have one colour: a box caught half drawn gives "mixed", and the callers
  // that poll simply try again.
  for (const Rgb& p : px) {
    if (!(p == px[0])) return "mixed";
  }
  if (px[0] == Rgb{0, 255, 255}) return "cyan";
  if (px[0] == Rgb{255, 255, 0}) return "yellow";
  if (px[0] == Rgb{255, 0, 0}) return "red";
  // A plain colour that is no band goes into the failure messages as numbers. The longest text,
  // "rgb(255,255,255)", has 16 characters.
  char text[48];
  std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", px[0].r, px[0].g, px[0].b);
  return text;
}

bool IsBand(const std::string& colour) {
  return colour == "cyan" || colour == "yellow" || colour == "red";
}

// Describe only asks whether a count is zero, so the exact shape of the letters and their font do
// not decide a test.
struct Ink {
  int red = 0, blue = 0, dark = 0, other = 0;  // pixels by what was drawn there
};

// What the band of one result line (x 220..379) holds besides the panel colour.
Ink LineInk(const XSession& s, XWindow w, int y) {
  Ink ink;
  for (const Rgb& p : Pixels(s, w, Rect{220, y, 160, 20})) {
    if (p == Rgb{245, 245, 245}) continue;
    // Pixels between the limits count as `other`, blended letter edges above all: (200,150,150) is
    // too green for red, and (100,100,100) is too light for dark.
    if (p.r > 160 && p.g < 110 && p.b < 110) {
      ++ink.red;
    } else if (p.b > 160 && p.r < 110 && p.g < 110) {
      ++ink.blue;
    } else if (p.r < 90 && p.g < 90 && p.b < 90) {
      ++ink.dark;
    } else {
      ++ink.other;
    }
  }
  return ink;
}

std::string Show(const Ink& ink) {
  return "red " + std::to_string(ink.red) + ", blue " + std::to_string(ink.blue) + ", dark " +
         std::to_string(ink.dark) + ", other " + std::to_string(ink.other);
}

// "red", "blue" (a percentage of that colour with the black volume), "black" (a mark only),
// "none" (the panel colour only) or "mixed".
std::string Describe(const Ink& ink) {
  if (ink.red + ink.blue + ink.dark + ink.other == 0) return "none";
  // A coloured line needs dark pixels too, so one whose second part is not drawn yet is "mixed"
  // and the caller polls on. `other` does not count here: red 40, dark 25, other 10 is "red".
  if (ink.dark > 0 && ink.red > 0 && ink.blue == 0) return "red";
  if (ink.dark > 0 && ink.blue > 0 && ink.red == 0) return "blue";
  if (ink.dark > 0 && ink.red == 0 && ink.blue == 0) return "black";
  return "mixed";
}

// One running quindo with its own runtime directory (so its guard meets no other instance).
struct Instance {
  // -1 says that nothing was launched. Discard checks for it because kill(2) takes -1 as every
  // process it may signal.
  pid_t pid = -1;
  XWindow window = 0;
  std::string dir;  // XDG_RUNTIME_DIR and the log
  std::string log;
  // Remembers that the process has ended. After that its pid must not be killed or waited for
  // again, as the system may give the number to another process.
  ExitInfo exit;
};

// Directory, log path, pid and window are stored in `in` as they come to exist, so after a failure
// Discard finds what there is to clear away. Under valgrind the prefix comes first in argv and
// quindo becomes one of its arguments.
bool Start(const XSession& s, const std::vector<std::string>& prefix,
           const std::vector<std::string>& args, int timeoutMs, Instance* in, std::string* why) {
  in->dir = MakePrivateDir("run");
  in->log = in->dir + "/quindo.log";
  std::vector<std::string> argv = prefix;
  argv.push_back(TheOptions().quindo);
  argv.insert(argv.end(), args.begin(), args.end());
  in->pid = Launch(s, argv, in->dir, in->log);
  in->window = WaitForWindowOf(s, in->pid, "NORMAL0", timeoutMs);
  if (in->window == 0) {
    // Asks once whether the process is already gone, so the message can tell a crash at start from
    // a window that is only late.
    PollExit(in->pid, &in->exit);
    *why = "no NORMAL0 window of pid " + std::to_string(in->pid) + " (" + DescribeExit(in->exit) +
           "); log: " + ReadWholeFile(in->log).substr(0, 2000);
    return false;
  }
  std::string colour;
  // The window can exist before its first drawing, so a band colour is the sign that it is ready.
  // This wait has the full timeout again, and `colour` keeps the last value seen for the message.
  if (!PollUntil(timeoutMs, [&] { return IsBand(colour = ScoreBoxColour(s, in->window)); })) {
    *why = "the score box was never drawn (it shows " + colour + ")";
    return false;
  }
  return true;
}

// Asks the window to close and waits for the process; true when it ended with exit code 0.
bool Close(const XSession& s, Instance* in, int timeoutMs) {
  AskToClose(s, in->window);
  // The exit code is looked at only if the process ended in time. After a timeout the record does
  // not say it ended, and Discard then kills it.
  return WaitExit(in->pid, timeoutMs, &in->exit) && EndedWithZero(in->exit);
}

void Discard(Instance* in) {
  // Works after a failed Start and after a Close alike: a process already recorded as ended is
  // left alone. The directory goes last, since a running quindo still uses it; the log inside goes
  // with it, so read that before.
  if (in->pid > 0 && !in->exit.ended) KillAndReap(in->pid);
  RemoveTree(in->dir);
}

std::vector<XWindow> MessageBoxes(const XSession& s, const Instance& in) {
  std::vector<XWindow> boxes;
  // The empty class means any class, because a message box need not carry the main window's.
  for (const XWindow w : ViewableClientWindows(s, "")) {
    if (w == in.window) continue;
    // One of the two signs is enough, so a box is also found when it lacks one of them.
    if (WindowPid(s, w) == in.pid || TransientFor(s, w) == in.window) boxes.push_back(w);
  }
  return boxes;
}

bool WaitForMessageBox(const XSession& s, const Instance& in, int timeoutMs, XWindow* box) {
  return PollUntil(timeoutMs, [&] {
    const std::vector<XWindow> boxes = MessageBoxes(s, in);
    // `*box` is written only when a box was found. On a timeout it keeps its value, and callers
    // set it to 0 beforehand to tell.
    if (boxes.empty()) return false;
    *box = boxes[0];
    return true;
  });
}

// Enter in the box, as the user would; true once it is gone.
bool CloseMessageBox(const XSession& s, XWindow box, int timeoutMs) {
  GiveFocus(s, box);
  // The result is ignored on purpose: after at most a second the key is sent whether or not the
  // box has the focus.
  PollUntil(1000, [&] { return HasFocus(s, box); });
  PressKey(s, "Return", false);
  return PollUntil(timeoutMs, [&] { return !IsShown(s, box); });
}

bool ChangesFrom(const XSession& s, XWindow w, const Rect& r, const std::vector<Rgb>& before,
                 int timeoutMs) {
  return PollUntil(timeoutMs, [&] {
    const std::vector<Rgb> now = Pixels(s, w, r);
    // An empty read is a failed one and must not count as a change. `before` in turn must not be
    // empty, or the first good read would pass.
    return !now.empty() && now != before;
  });
}

// The program answers: two presses on row 7's surface switch that factor and switch it back,
// and the row shows first something else, then exactly what it showed before.
bool Answers(const XSession& s, const Instance& in, std::string* why) {
  MovePointer(s, in.window, 370, 470);  // away from any earlier press: no double click
  const Rect area = RowLabel(7);
  const std::vector<Rgb> before = Pixels(s, in.window, area);
  if (before.empty()) {
    *why = "row 7 cannot be read";
    return false;
  }
  // Both presses are on row 7 but beside its button, here at x 20 and below at x 300, so they test
  // the bare surface. Their distance also keeps them from being a double click.
  Click(s, in.window, 20, 285, 1);
  if (!ChangesFrom(s, in.window, area, before, kAnswerTimeoutMs)) {
    *why = "a press on row 7 was not answered";
    return false;
  }
  Click(s, in.window, 300, 290, 1);
  // The change must have been seen first; without that step this comparison would hold at once on
  // a window that answers nothing.
  if (!PollUntil(kAnswerTimeoutMs, [&] { return Pixels(s, in.window, area) == before; })) {
    *why = "a second press on row 7 did not bring back its first drawing";
    return false;
  }
  return true;
}

std::string ReportFor(const XSession& s, const std::vector<std::string>& args,
                      const std::string& dir) {
  std::vector<std::string> argv{TheOptions().quindo, "--report=json"};
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string out = dir + "/report.json";
  const pid_t pid = Launch(s, argv, dir, out);
  ExitInfo info;
  // A report still running after ten seconds is killed. `info` then shows no clean end, so the
  // next line returns a text starting with "report ", which the JSON parser refuses.
  if (!WaitExit(pid, kExitTimeoutMs, &info)) KillAndReap(pid);
  if (!EndedWithZero(info)) return "report " + DescribeExit(info);
  return ReadWholeFile(out);
}

// A log with each line cut to `width` bytes (a command line may be 100 000 characters long).
std::string ClipLines(const std::string& text, std::size_t width, std::size_t limit) {
  std::string out;
  std::size_t start = 0;
  // The limit is tested before each line, so the output may pass it by one cut line. Empty text
  // gives empty output, which is what the checks for a silent program compare with.
  while (start < text.size() && out.size() < limit) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t length = end - start;
    out += text.substr(start, std::min(length, width));
    if (length > width) out += "...";
    out += '\n';
    // Steps over the line end. On a last line without one, `start` lands past the size and the
    // loop ends.
    start = end + 1;
  }
  return out;
}

std::string Printable(const std::string& bytes, std::size_t limit) {
  std::string out;
  // The limit counts written characters, not input bytes. An escape is added whole, so the text
  // can pass the limit by up to three characters: three bytes 7, NUL, 8 become 7\x008.
  for (std::size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
    // The cast above keeps bytes from 0x80 up positive, so they fail this range test and print as
    // exactly two hex digits.
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (out.size() >= limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

// A new fixture object is made for each test, so no X server or window is carried from one to the
// next.
class WindowSoak : public ::testing::Test {
 protected:
  void StartServer(bool withWindowManager) {
    std::string error;
    // ASSERT_TRUE returns from the function it is used in, which has to be void for that.
    ASSERT_TRUE(StartXSession(withWindowManager, &session_, &error)) << error;
  }
  // GoogleTest calls this after a fatal failure in the test body as well, so the server is stopped
  // then too.
  void TearDown() override { StopXSession(&session_); }
  XSession session_;
};

// ---------------------------------------------------------------------------------------------
// Absurd command lines: each gives a window that shows what the report says it shows, and
// closes with exit code 0.

struct AbsurdLine {
  std::string name;
  std::vector<std::string> args;
  // Only the lines built by withFiller set this: whatever comes before the keys, they must still
  // be found.
  bool keysAccepted;  // the keys must reach the window: its result lines are computed
};

// The two filler lines put their keys behind a long first argument. For the longest that is 99 960
// bytes, then 34 for the keys and four blanks between arguments: 99 998 characters.
std::vector<AbsurdLine> AbsurdLines() {
  const std::vector<std::string> keys{"/Sex=F", "/Age=70", "/Setake=165.5", "/VC=2800"};
  auto withFiller = [&](std::size_t fillerBytes) {
    std::vector<std::string> args{std::string(fillerBytes, 'z')};
    args.insert(args.end(), keys.begin(), keys.end());
    return args;
  };
  const std::string digits400(400, '9');
  // Grows by nine digits at a time to 1 + 9 x 45 = 406 and is then cut to 400, so its digits vary
  // where digits400 has only nines.
  std::string decimal400 = "1";
  while (decimal400.size() < 400) decimal400 += "234567890";
  decimal400.resize(400);
  return {
      {"one argument of 100 000 characters", {std::string(100000, 'x')}, false},
      {"a line of 100 000 characters ending in the keys", withFiller(100000 - 40), true},
      {"keys after the 255th character", withFiller(300), true},
      {"three values of 400 digits",
       {"/Age=" + digits400, "/Setake=" + decimal400, "/VC=" + digits400},
       false},
      {"one value of 400 digits", {"/Age=70", "/Setake=" + digits400, "/VC=2800"}, false},
      {"&H with 30 digits",
       {"/Sex=M", "/Age=70", "/Setake=170", "/VC=&H123456789ABCDEF0123456789ABCDE"},
       false},
      {"&H with 30 digits in every field",
       {"/Age=&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "/Setake=&h000000000000000000000000000001",
        "/VC=&H7FFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
       false},
      {"/Setake= with twenty digits",
       {"/Age=70", "/Setake=12345678901234567890", "/VC=2800"},
       false},
      {"bytes neither UTF-8 nor cp932",
       {"\xFF\xFE\xFD", "/Sex=\xFF", "/Age=7\x81", "/Setake=\x80\xA0\xFD\xFE\xFF",
        "/VC=\xEF\x80\x81\xFF\x81"},
       false},
      {"a cp932 lead byte before every blank",
       {"/Age=70\x81", "/Setake=165\x9F", "/VC=2800\xE0", "\x81"},
       false},
      {"every key empty", {"/Sex=", "/Age=", "/Setake=", "/VC="}, false},
  };
}

// What the report says the window shows: the score box's colour and, for each result line,
// what Describe would call its pixels.
struct ReportedWindow {
  // Stays false on each early return of ReadReport, so a half-read report is not compared with the
  // window.
  bool valid = false;
  std::string box;
  // "none" is right for a report with an empty `lines` array: nothing was computed and the panel
  // stays blank.
  std::array<std::string, 3> lines{"none", "none", "none"};
};

ReportedWindow ReadReport(const nlohmann::json& report) {
  ReportedWindow out;
  // A text that did not parse arrives as a discarded value, which is no object and ends here.
  if (!report.is_object() || !report.contains("total") || !report.contains("lines")) return out;
  const nlohmann::json& total = report["total"];
  const nlohmann::json& lines = report["lines"];
  if (!total.is_object() || !lines.is_array()) return out;
  out.box = total.value("box", "");
  if (!lines.empty()) {
    // Either no lines or exactly three are accepted, matching the three places in kResultLineY.
    if (lines.size() != 3) return out;
    for (std::size_t i = 0; i < 3; ++i) {
      if (!lines[i].is_object()) return out;
      // A mark decides over a colour, since it is drawn in black. A missing colour becomes "?",
      // which Describe never returns, so the comparison fails and shows it.
      out.lines[i] = lines[i].contains("mark") ? "black" : lines[i].value("colour", "?");
    }
  }
  // Set last, and only for a box colour that ScoreBoxColour can also return as a band.
  out.valid = IsBand(out.box);
  return out;
}

// For each line, the report of a second process with the same arguments is the expectation for the
// window of the first. One line's failure does not keep the others from running, and SCOPED_TRACE
// names the line in the messages.
TEST_F(WindowSoak, AbsurdCommandLinesGiveTheReportedWindowAndExitZero) {
  StartServer(false);
  for (const AbsurdLine& line : AbsurdLines()) {
    SCOPED_TRACE(line.name);
    Instance in;
    std::string why;
    const bool started = Start(session_, {}, line.args, kStartTimeoutMs, &in, &why);
    EXPECT_TRUE(started) << why;
    // EXPECT_ and `continue` are used where ASSERT_ would end the whole loop. The instance is
    // discarded first because a process may still be running without a window.
    if (!started) {
      Discard(&in);
      continue;
    }
    EXPECT_EQ(WindowTitle(session_, in.window), "Quindo ver.3");

    const std::string reportText = ReportFor(session_, line.args, in.dir);
    // The last argument turns exceptions off, so a failure text in place of JSON gives a discarded
    // value and not a throw.
    const nlohmann::json report = nlohmann::json::parse(reportText, nullptr, false);
    const ReportedWindow expected = ReadReport(report);
    EXPECT_TRUE(expected.valid) << "the report is not the expected JSON: "
                                << Printable(reportText, 400);
    if (expected.valid) {
      std::string seen;
      EXPECT_TRUE(
          PollUntil(kAnswerTimeoutMs,
                    [&] { return (seen = ScoreBoxColour(session_, in.window)) == expected.box; }))
          << "score box " << seen << ", report " << expected.box;
      // Comparing window and report is not enough here: both could agree on blank lines. The first
      // line must really have been computed.
      if (line.keysAccepted) {
        EXPECT_TRUE(expected.lines[0] == "red" || expected.lines[0] == "blue") << reportText;
      }
      for (std::size_t i = 0; i < kResultLineY.size(); ++i) {
        Ink ink;
        // Each line is polled by itself, as it may be drawn later than the score box. `ink` stays
        // outside the condition to show the last counts on failure.
        EXPECT_TRUE(PollUntil(kAnswerTimeoutMs,
                              [&] {
                                return Describe(
                                           ink = LineInk(session_, in.window, kResultLineY[i])) ==
                                       expected.lines[i];
                              }))
            << "result line at y " << kResultLineY[i] << " shows " << Show(ink)
            << "; the report has " << expected.lines[i];
      }
    }
    // Read before Answers, whose presses redraw the window, and before Close, after which there is
    // nothing left to read.
    std::string shown = ScoreBoxColour(session_, in.window) + " box, lines";
    for (const int y : kResultLineY) shown += " " + Describe(LineInk(session_, in.window, y));
    EXPECT_TRUE(Answers(session_, in, &why)) << why;
    EXPECT_TRUE(Close(session_, &in, kExitTimeoutMs)) << DescribeExit(in.exit);
    // The log sits in the instance's directory, so it is checked after the process has ended and
    // before Discard.
    EXPECT_EQ(ClipLines(ReadWholeFile(in.log), 300, 4000), "") << "quindo printed something";
    std::printf("[absurd] %-48s %s; closed: %s\n", line.name.c_str(), shown.c_str(),
                DescribeExit(in.exit).c_str());
    Discard(&in);
  }
}

// ---------------------------------------------------------------------------------------------
// Twenty starts at the same moment while none runs.

void TwentyStartsAtOnce(const XSession& session) {
  // The starts share one runtime directory, unlike those made by Start, because they have to meet
  // at the same guard. They share a log too, so one check at the end covers them all.
  constexpr int kStarts = 20;
  const std::string dir = MakePrivateDir("race");
  const std::string log = dir + "/quindo.log";
  const std::vector<pid_t> pids = LaunchTogether(session, {TheOptions().quindo}, dir, log, kStarts);
  ASSERT_EQ(pids.size(), static_cast<std::size_t>(kStarts));

  // Runs parallel to `pids`: the same index means the same process throughout.
  std::vector<ExitInfo> exits(pids.size());
  std::map<pid_t, XWindow> windows;
  // Settled: every process has ended or shows a window of its own.
  const bool settled = PollUntil(30000, [&] {
    // Built anew in each round, as a window seen earlier may have gone with its process.
    windows.clear();
    for (const XWindow w : ViewableClientWindows(session, "NORMAL0")) {
      windows[static_cast<pid_t>(WindowPid(session, w))] = w;
    }
    bool all = true;
    for (std::size_t i = 0; i < pids.size(); ++i) {
      // The loop does not stop at the first open case, so the exit of each process is picked up in
      // the same round.
      if (!PollExit(pids[i], &exits[i]) && windows.count(pids[i]) == 0) all = false;
    }
    return all;
  });
  int ended = 0, endedZero = 0;
  // Asks again after the wait, so that the counts also take in processes that ended when the
  // condition had given up.
  for (std::size_t i = 0; i < pids.size(); ++i) {
    if (!PollExit(pids[i], &exits[i])) continue;
    ++ended;
    if (EndedWithZero(exits[i])) ++endedZero;
    EXPECT_TRUE(EndedWithZero(exits[i]))
        << "start " << i << " (pid " << pids[i] << "): " << DescribeExit(exits[i]);
  }
  // Read again after the exits were counted, so that both numbers describe nearly the same moment.
  windows.clear();
  for (const XWindow w : ViewableClientWindows(session, "NORMAL0")) {
    windows[static_cast<pid_t>(WindowPid(session, w))] = w;
  }
  std::printf("[race] %d starts: %d ended (%d with exit code 0), %zu kept a window%s\n", kStarts,
              ended, endedZero, windows.size(), settled ? "" : " (did not settle)");
  EXPECT_TRUE(settled) << "some start neither ended nor showed a window within 30 s";
  EXPECT_GE(windows.size(), 1u) << "no start showed a window; log: "
                                << ReadWholeFile(log).substr(0, 2000);
  EXPECT_EQ(windows.size(), 1u) << "only one instance may run at a time";
  // Each start has to be in exactly one group: 19 ended and 1 window make 20. A process that
  // neither ended nor shows a window makes the sum too small.
  EXPECT_EQ(ended + static_cast<int>(windows.size()), kStarts);

  for (auto& [pid, window] : windows) {
    const auto it = std::find(pids.begin(), pids.end(), pid);
    EXPECT_NE(it, pids.end()) << "a window of an unknown pid " << pid;
    // A pid that is not among the starts has no exit record here and must not be waited for.
    if (it == pids.end()) continue;
    // A reference, so the exit found below is stored in `exits` and the clean-up loop does not
    // kill a process that is gone.
    ExitInfo& info = exits[static_cast<std::size_t>(it - pids.begin())];
    std::string colour;
    EXPECT_TRUE(PollUntil(kAnswerTimeoutMs,
                          [&] { return IsBand(colour = ScoreBoxColour(session, window)); }))
        << "the kept window shows no score box (" << colour << ")";
    AskToClose(session, window);
    EXPECT_TRUE(WaitExit(pid, kExitTimeoutMs, &info) && EndedWithZero(info))
        << "closing the window of pid " << pid << ": " << DescribeExit(info);
  }
  for (std::size_t i = 0; i < pids.size(); ++i) {
    // Whatever still runs would hold the guard and spoil the next start, so it has to go first.
    if (!exits[i].ended) KillAndReap(pids[i]);
  }

  // The guard is free again: the next start shows its window.
  Instance next;
  // The same directory as the race on purpose: a fresh one would have a fresh guard and prove
  // nothing. Start cannot be used for this, because it makes its own.
  next.dir = dir;
  next.log = log;
  next.pid = Launch(session, {TheOptions().quindo}, dir, log);
  next.window = WaitForWindowOf(session, next.pid, "NORMAL0", kStartTimeoutMs);
  EXPECT_NE(next.window, 0u) << "a start after the race showed no window";
  if (next.window != 0) {
    EXPECT_TRUE(Close(session, &next, kExitTimeoutMs)) << DescribeExit(next.exit);
  }
  // Also covers the case of no window, in which Close was not called.
  if (!next.exit.ended) KillAndReap(next.pid);
  // Nothing went wrong quietly: no X error or toolkit warning from any of the starts.
  EXPECT_EQ(ClipLines(ReadWholeFile(log), 300, 4000), "") << "the starts printed something";
  RemoveTree(dir);
}

TEST_F(WindowSoak, TwentySimultaneousStartsLeaveOneWindowAndExitZero) {
  StartServer(false);
  // Without a window manager the starts meet only each other and the bare server.
  TwentyStartsAtOnce(session_);
}

// The same under a window manager, which the later starts ask to raise the first window.
TEST_F(WindowSoak, TwentySimultaneousStartsUnderAWindowManager) {
  StartServer(true);
  TwentyStartsAtOnce(session_);
}

// ---------------------------------------------------------------------------------------------
// The soak: seeded random real events for about a minute.

const std::vector<std::string>& PasteTexts() {
  // Static, so the references handed out stay valid. The text 7, NUL, 8 is built with its length,
  // because a plain literal would end at the NUL. Adding or moving entries changes what a given
  // seed does.
  static const std::vector<std::string> texts{
      "170cm",
      "\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90",  // "１７０"
      "45",
      "4000",
      "-12.5",
      "+3",
      "1.2.3",
      "170.5.2",
      "0.5",
      "95.5",
      "&H1F",
      "&h7fffffff",
      "1e308",
      "1E400",
      std::string(400, '9'),
      "\xE5\xB9\xB4\xE9\xBD\xA2",              // "年齢"
      "\xEF\xBC\xB6\xEF\xBC\xA3(cc)",          // "ＶＣ(cc)"
      "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3",  // half-width katakana
      "\xE2\x91\xA0\xE2\x91\xA1",              // circled digits
      "\xC3\xA9\xF0\x9F\x98\x80",              // a Latin letter and an emoji, not in cp932
      " 17 ",
      "*.5",
      "12*.5",
      "\t99\n",
      "",
      std::string("7\0008", 3),
      "0x10",
      "１.５cm"};
  return texts;
}

const std::vector<std::string>& KeyNames() {
  // A name listed twice is drawn twice as often, as each entry has the same chance: the digits of
  // the main block hold 20 of the 44 places, so that fields often get numbers.
  static const std::vector<std::string> keys{
      "0",         "1",         "2",      "3",    "4",          "5",        "6",
      "7",         "8",         "9",      "0",    "1",          "2",        "3",
      "4",         "5",         "6",      "7",    "8",          "9",        "period",
      "minus",     "plus",      "a",      "H",    "ampersand",  "asterisk", "space",
      "BackSpace", "BackSpace", "Delete", "Left", "Right",      "Home",     "End",
      "Tab",       "Return",    "Escape", "KP_5", "KP_Decimal", "KP_Enter", "Up",
      "Down",      "Insert"};
  return keys;
}

// A new kind also needs a name in NameOf, a weight in PickKind and a case in SendEvent.
enum class EventKind {
  FactorButton,
  PanelPress,
  FieldClick,
  VcButton,
  Key,
  ControlKey,
  PasteKey,
  PasteMiddle,
  DoubleClick,
  OtherButton,
  Motion,
  Expose,
  Iconify,
};

// These names are the keys of `tally` and `sendMs`, so two kinds with the same name would be
// counted as one.
const char* NameOf(EventKind k) {
  switch (k) {
    case EventKind::FactorButton:
      return "factor button";
    case EventKind::PanelPress:
      return "press on the surface";
    case EventKind::FieldClick:
      return "click into a field";
    case EventKind::VcButton:
      return "%VC button";
    case EventKind::Key:
      return "key";
    case EventKind::ControlKey:
      return "Ctrl+key";
    case EventKind::PasteKey:
      return "paste with Ctrl+V";
    case EventKind::PasteMiddle:
      return "paste with the middle button";
    case EventKind::DoubleClick:
      return "double click";
    case EventKind::OtherButton:
      return "right button or wheel";
    case EventKind::Motion:
      return "pointer motion";
    case EventKind::Expose:
      return "cover and uncover";
    case EventKind::Iconify:
      return "minimise and restore";
  }
  return "?";
}

// What the soak's functions share. They report trouble by filling `failure`; while it is empty the
// run goes on. The session and the instance are only pointed to and must outlive this object.
struct Soak {
  XSession* session = nullptr;
  Instance* in = nullptr;
  // The single source of random numbers. A seed fixes the sequence of draws, but a message box
  // uses a draw as well, so what a draw decides can depend on when boxes appear.
  std::mt19937 random;
  bool windowManager = false;
  std::map<std::string, int> tally;
  // Milliseconds spent in sending, by kind; divided by the count in `tally` for the summary.
  std::map<std::string, double> sendMs;
  int events = 0;
  int boxesClosed = 0;
  int boxEventsLeft = -1;  // events still to send while a box is open; -1: none open
  int pastesServed = 0;
  int clicksLeftOut = 0;           // presses that would have landed on a message box's frame
  int boxesWhileMinimised = 0;     // boxes raised by a field left as the window was minimised
  std::deque<std::string> recent;  // the last events, for a failure's message
  std::string failure;
};

int Uniform(Soak* soak, int lo, int hi) {
  // Both ends are included. The distribution is made anew for each call, so only the generator
  // carries state.
  return std::uniform_int_distribution<int>(lo, hi)(soak->random);
}

void Note(Soak* soak, const std::string& what) {
  // The number is the count of events already finished, so the first event is noted as 0.
  soak->recent.push_back(std::to_string(soak->events) + ": " + what);
  if (soak->recent.size() > 25) soak->recent.pop_front();
}

std::string Recent(const Soak& soak) {
  std::string out;
  for (const std::string& r : soak.recent) out += "\n  " + r;
  return out;
}

// Half of the draws aim at the factor rows beside their buttons: row 3 and offset 12 give y 132,
// with x in 0..59 or 208..383. The other half falls anywhere. Row draws cannot hit a control, so
// each round has at least an even chance to end the loop.
void SurfacePoint(Soak* soak, int* x, int* y) {
  do {
    if (Uniform(soak, 0, 1) == 0) {
      *y = 40 * Uniform(soak, 1, 7) + Uniform(soak, 0, 19);
      *x = Uniform(soak, 0, 1) == 0 ? Uniform(soak, 0, 59) : Uniform(soak, 208, kClientWidth - 1);
    } else {
      *x = Uniform(soak, 0, kClientWidth - 1);
      *y = Uniform(soak, 0, kClientHeight - 1);
    }
  } while (OnAControl(*x, *y));
}

// Stays one pixel inside the edges: kAgeField covers x 65..109 and gives 66..108. The rectangle
// must be at least 3 by 3, or the range given to Uniform would be upside down.
void PointIn(Soak* soak, const Rect& r, int* x, int* y) {
  *x = r.x + Uniform(soak, 1, r.w - 2);
  *y = r.y + Uniform(soak, 1, r.h - 2);
}

// A press on an open message box's frame starts the window manager's move, which under
// XTEST never ends and keeps the pointer and keyboard grabbed; presses meant for the main
// window that would land there are left out (the box itself is closed with Enter).
bool ClickClear(Soak* soak, int x, int y, int button) {
  // Returns whether the press was sent. The double click needs this, since its second press goes
  // wherever the pointer is.
  const XSession& s = *soak->session;
  int mx = 0, my = 0, mw = 0, mh = 0;
  // Without the window's position the boxes cannot be placed in its coordinates, so nothing is
  // pressed.
  if (!ClientGeometry(s, soak->in->window, &mx, &my, &mw, &mh)) return false;
  for (const XWindow box : MessageBoxes(s, *soak->in)) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (!ClientGeometry(s, box, &bx, &by, &bw, &bh)) continue;
    constexpr int kFrame = 32;  // title bar and borders
    // Taking off the main window's origin gives its own coordinates. With the main window at
    // (100,80) and a box of 300 x 120 at (150,200), the frame is (18,88) with 364 x 184, and a
    // press at (20,100) is left out.
    const Rect frame{bx - mx - kFrame, by - my - kFrame, bw + 2 * kFrame, bh + 2 * kFrame};
    if (Inside(frame, x, y)) {
      ++soak->clicksLeftOut;
      return false;
    }
  }
  Click(s, soak->in->window, x, y, button);
  return true;
}

void Paste(Soak* soak, const std::string& text, bool middle) {
  const XSession& s = *soak->session;
  // The selections must be owned before the key or the button is sent, because the request for the
  // text can follow at once.
  if (!OfferSelection(soak->session, text)) {
    soak->failure = "could not take the selections";
    return;
  }
  if (middle) {
    int x = 0, y = 0;
    PointIn(soak, kFields[static_cast<std::size_t>(Uniform(soak, 0, 2))], &x, &y);
    // If a box lies over the field no press goes out, so there is no request to wait for.
    if (!ClickClear(soak, x, y, 2)) return;
  } else {
    PressKey(s, "v", true);
  }
  // A paste where the focus is not in a field asks for nothing; do not wait long for it.
  soak->pastesServed += ServeSelection(soak->session, 60, 1);
}

// Picks a kind in proportion to its weight. The weights add up to 99, so `pick` is 0..98: a 30
// becomes 17 after the factor buttons and 3 after the surface presses, which is under 14 and gives
// a click into a field.
EventKind PickKind(Soak* soak) {
  struct Weighted {
    EventKind kind;
    int weight;
  };
  static const Weighted table[] = {
      {EventKind::FactorButton, 13}, {EventKind::PanelPress, 14}, {EventKind::FieldClick, 14},
      {EventKind::VcButton, 4},      {EventKind::Key, 34},        {EventKind::ControlKey, 3},
      {EventKind::PasteKey, 4},      {EventKind::PasteMiddle, 3}, {EventKind::DoubleClick, 2},
      {EventKind::OtherButton, 2},   {EventKind::Motion, 3},      {EventKind::Expose, 2},
      {EventKind::Iconify, 1},
  };
  int total = 0;
  // Added up here, so a weight can be changed alone; it does change what a given seed plays,
  // though.
  for (const Weighted& w : table) total += w.weight;
  int pick = Uniform(soak, 0, total - 1);
  for (const Weighted& w : table) {
    if (pick < w.weight) return w.kind;
    pick -= w.weight;
  }
  // Not reached by a draw, since `pick` starts below the total; it is there for the return type.
  return EventKind::Key;
}

// The window repaints what a real expose uncovered: the score box shows a band colour again.
void ExpectRepaint(Soak* soak, const char* after) {
  const XSession& s = *soak->session;
  if (!MessageBoxes(s, *soak->in).empty()) return;  // a box may lie over the score box
  std::string seen;
  // A real expose has to be answered by a drawing, so this waits for a band colour and keeps the
  // last one seen for the message.
  if (!PollUntil(kAnswerTimeoutMs,
                 [&] { return IsBand(seen = ScoreBoxColour(s, soak->in->window)); })) {
    soak->failure =
        std::string("the score box was not repainted after ") + after + " (it shows " + seen + ")";
  }
}

// Closes boxes one by one until a look after 200 ms finds none. Answers needs this first, since a
// modal box would take its presses.
bool CloseAllBoxes(Soak* soak) {
  const XSession& s = *soak->session;
  // The bound keeps a box that comes back after each Enter from holding the test for ever.
  for (int round = 0; round < 10; ++round) {
    PollUntil(200, [] { return false; });  // a box that follows the last one may be on its way
    // The list is read again in each round, since closing one box can remove or raise others.
    const std::vector<XWindow> boxes = MessageBoxes(s, *soak->in);
    if (boxes.empty()) return true;
    if (!CloseMessageBox(s, boxes[0], kAnswerTimeoutMs)) return false;
    ++soak->boxesClosed;
  }
  return MessageBoxes(s, *soak->in).empty();
}

std::string BoxesText(const Soak& soak) {
  std::string out;
  for (const XWindow box : MessageBoxes(*soak.session, *soak.in)) {
    // X ids fit into eight hex digits, so the text needs at most 32 + 3 x 8 = 56 characters.
    char ids[80];
    std::snprintf(ids, sizeof ids, " (0x%lx, transient for 0x%lx; main 0x%lx)", box,
                  TransientFor(*soak.session, box), soak.in->window);
    out += "; message box \"" + WindowTitle(*soak.session, box) + "\"" + ids + " " +
           DescribeWindowState(*soak.session, box);
  }
  return out;
}

// Plays one event and notes it. Most kinds leave the switch for the common note at the end; the
// two that wait for a result write their note first and return, so that a failure's list of events
// already has them.
void SendEvent(Soak* soak, EventKind kind) {
  const XSession& s = *soak->session;
  const XWindow w = soak->in->window;
  // Both still 0 at the end means that this kind has no position to note.
  int x = 0, y = 0;
  std::string what = NameOf(kind);
  switch (kind) {
    case EventKind::FactorButton: {
      const int n = Uniform(soak, 1, 7);
      PointIn(soak, FactorButton(n), &x, &y);
      // The result is not needed: a press left out over a box is counted by ClickClear and still
      // noted as an event.
      ClickClear(soak, x, y, 1);
      what += " " + std::to_string(n);
      break;
    }
    case EventKind::PanelPress:
      SurfacePoint(soak, &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::FieldClick:
      PointIn(soak, kFields[static_cast<std::size_t>(Uniform(soak, 0, 2))], &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::VcButton:
      PointIn(soak, kVcButton, &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::Key: {
      const std::string& key = KeyNames()[static_cast<std::size_t>(
          Uniform(soak, 0, static_cast<int>(KeyNames().size()) - 1))];
      // Goes to whatever has the focus: a field, the bare window or an open message box, which
      // Return may then close.
      PressKey(s, key, false);
      what += " " + key;
      break;
    }
    case EventKind::ControlKey: {
      static const char* const keys[] = {"a", "c", "x", "z", "e", "k", "u"};
      const char* key = keys[Uniform(soak, 0, 6)];
      PressKey(s, key, true);
      what += std::string(" ") + key;
      break;
    }
    case EventKind::PasteKey:
    case EventKind::PasteMiddle: {
      const std::string& text = PasteTexts()[static_cast<std::size_t>(
          Uniform(soak, 0, static_cast<int>(PasteTexts().size()) - 1))];
      Paste(soak, text, kind == EventKind::PasteMiddle);
      what += " \"" + Printable(text, 24) + "\"";
      break;
    }
    case EventKind::DoubleClick:
      if (Uniform(soak, 0, 1) == 0) {
        SurfacePoint(soak, &x, &y);
      } else {
        PointIn(soak, FactorButton(Uniform(soak, 1, 7)), &x, &y);
      }
      // Only after a press that was sent. Otherwise the pointer would still be where an earlier
      // event left it, perhaps over a box's frame.
      if (ClickClear(soak, x, y, 1)) ClickHere(s, 1);
      break;
    case EventKind::OtherButton: {
      // In X button 3 is the right one, and 4 and 5 are the wheel's two directions.
      static const int buttons[] = {3, 4, 5};
      SurfacePoint(soak, &x, &y);
      const int b = buttons[Uniform(soak, 0, 2)];
      ClickClear(soak, x, y, b);
      what += " " + std::to_string(b);
      break;
    }
    case EventKind::Motion:
      MovePointer(s, w, Uniform(soak, 0, kClientWidth - 1), Uniform(soak, 0, kClientHeight - 1));
      break;
    case EventKind::Expose: {
      x = Uniform(soak, 0, kScoreBox.x);
      y = Uniform(soak, 0, kScoreBox.y);
      // The cover starts left of and above the score box and ends at or past its far edges. With x
      // 100 and 20 extra the width is 210 + 80 - 100 + 20 = 210, which reaches x 310, while the
      // box ends at 290.
      CoverAndUncover(s, w, x, y, kScoreBox.x + kScoreBox.w - x + Uniform(soak, 0, 80),
                      kScoreBox.y + kScoreBox.h - y + Uniform(soak, 0, 120));
      Note(soak, what);
      ExpectRepaint(soak, "a cover was taken away");
      return;
    }
    case EventKind::Iconify:
      Note(soak, what);
      // Without this wait the restore could run before the window was ever hidden and prove
      // nothing.
      if (!Iconify(s, w, kAnswerTimeoutMs)) {
        soak->failure =
            "the window manager did not minimise the window: " + DescribeWindowState(s, w) +
            BoxesText(*soak);
        return;
      }
      // Losing the focus leaves the field that had it, whose check may raise its box over the
      // minimised window; openbox restores no window whose modal box is open, so Enter first.
      if (PollUntil(200, [&] { return !MessageBoxes(s, *soak->in).empty(); })) {
        if (!CloseAllBoxes(soak)) {
          soak->failure = "a message box raised by minimising stayed open" + BoxesText(*soak);
          return;
        }
        // Counts minimisings that raised a box, not boxes; CloseAllBoxes adds each box it closes
        // to `boxesClosed`.
        ++soak->boxesWhileMinimised;
      }
      if (!Restore(s, w, kAnswerTimeoutMs)) {
        soak->failure =
            "the window did not come back from minimised: " + DescribeWindowState(s, w) +
            BoxesText(*soak);
        return;
      }
      // The manager hands the focus back a moment later; keys sent before then go nowhere.
      PollUntil(kAnswerTimeoutMs, [&] { return HasFocus(s, w); });
      ExpectRepaint(soak, "restoring from minimised");
      return;
  }
  if (x != 0 || y != 0) what += " at " + std::to_string(x) + "," + std::to_string(y);
  Note(soak, what);
}

// After each event: the process runs; an open message box stays open for a few more events,
// then Enter closes it.
void Follow(Soak* soak) {
  // Runs after an event that did not fail. A process that has ended is looked for first, as the
  // window calls below need a living window.
  const XSession& s = *soak->session;
  if (PollExit(soak->in->pid, &soak->in->exit)) {
    soak->failure = "the process ended during the soak: " + DescribeExit(soak->in->exit);
    return;
  }
  // With no time and no wanted number this does not wait; it only gives late requests for a pasted
  // text a chance.
  ServeSelection(soak->session, 0, 0);
  const std::vector<XWindow> boxes = MessageBoxes(s, *soak->in);
  if (boxes.empty()) {
    soak->boxEventsLeft = -1;
    return;
  }
  // Drawn once, when a box is first seen, so that some events also meet an open box.
  if (soak->boxEventsLeft < 0) soak->boxEventsLeft = Uniform(soak, 0, 3);
  // A draw of 2 lets this call and the next one return, and the third closes the box, two events
  // later. A draw of 0 closes it now.
  if (soak->boxEventsLeft-- > 0) return;
  Note(soak, "Enter in the message box \"" + WindowTitle(s, boxes[0]) + "\"");
  if (!CloseMessageBox(s, boxes[0], kAnswerTimeoutMs)) {
    soak->failure = "Enter did not close the message box \"" + WindowTitle(s, boxes[0]) +
                    "\"; main window " + DescribeWindowState(s, soak->in->window) +
                    BoxesText(*soak);
    return;
  }
  ++soak->boxesClosed;
  // If another box is still open, the next call draws a new number for it.
  soak->boxEventsLeft = -1;
}

void Step(Soak* soak, EventKind kind, int intervalMs) {
  // A window whose modal box is open takes no input, its minimise button included; and
  // without a window manager nothing minimises.
  if (kind == EventKind::Iconify &&
      (!soak->windowManager || !MessageBoxes(*soak->session, *soak->in).empty())) {
    kind = EventKind::Expose;
  }
  // From here on the replaced kind counts: an Iconify turned into an Expose is tallied and timed
  // as an Expose.
  const auto start = std::chrono::steady_clock::now();
  // The earliest moment for the next event. The loop at the end fills the time left by answering
  // selection requests; an event that took longer is followed at once, and lost time is not made
  // up.
  const auto next = start + std::chrono::milliseconds(intervalMs);
  SendEvent(soak, kind);
  ++soak->events;
  ++soak->tally[NameOf(kind)];
  // Taken before Follow, so closing a message box does not count towards the event's time.
  const auto sent = std::chrono::steady_clock::now();
  soak->sendMs[NameOf(kind)] += std::chrono::duration<double, std::milli>(sent - start).count();
  // Skipped after a failure, so that the first message is not written over by a later one.
  if (soak->failure.empty()) Follow(soak);
  while (std::chrono::steady_clock::now() < next) ServeSelection(soak->session, 2, 0);
}

int SoakSeconds() {
  const char* text = std::getenv("QUINDO_SOAK_SECONDS");
  // atoi gives 0 for text that is no number, and the next line turns 0 and negative values into
  // 60.
  const int seconds = text != nullptr ? std::atoi(text) : 60;
  return seconds > 0 ? seconds : 60;
}

unsigned SoakSeed() {
  const char* text = std::getenv("QUINDO_SOAK_SEED");
  // Text that is no number gives seed 0, which is used as it is. The seed is printed with the
  // results so that a run can be repeated.
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20250105u;
}

// Runs in three phases: start, a warm-up that ends with a memory reading, then random events until
// the time is up with a second reading. Growth is the difference of the two readings, so both are
// taken in the same state, with no box open and right after Answers.
TEST_F(WindowSoak, ThousandsOfRandomEventsNeitherCrashNorHangNorGrow) {
  StartServer(true);
  // Applies to the growth after the warm-up, not to the size after start-up or to the peak, which
  // are only printed.
  constexpr long kGrowthBoundKiB = 2048;
  constexpr int kIntervalMs = 10;
  constexpr int kWarmUpEvents = 400;
  constexpr int kEventsPerCheck = 250;
  const unsigned seed = SoakSeed();
  const int seconds = SoakSeconds();

  Instance in;
  std::string why;
  ASSERT_TRUE(Start(session_, {}, {"/Sex=M", "/Age=70", "/Setake=165.5", "/VC=2800"},
                    kStartTimeoutMs, &in, &why))
      << why;
  const long rssStart = ResidentKiB(in.pid);
  // The clock starts before the warm-up, so the soak's seconds include it.
  const auto begin = std::chrono::steady_clock::now();

  Soak soak;
  soak.session = &session_;
  soak.in = &in;
  soak.random.seed(seed);
  soak.windowManager = session_.windowManager > 0;
  // The warm-up meets every paste text, a message box, an expose and a minimise once, so that
  // caches the toolkit fills once are full before the memory is measured.
  Click(session_, in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  // Goes through Paste directly so that each text is used once, whatever the seed. Follow still
  // runs after each one, as a text can raise a box.
  for (const std::string& text : PasteTexts()) {
    const auto sent = std::chrono::steady_clock::now();
    Paste(&soak, text, false);
    soak.sendMs[NameOf(EventKind::PasteKey)] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    Note(&soak, "warm-up paste \"" + Printable(text, 24) + "\"");
    ++soak.events;
    ++soak.tally[NameOf(EventKind::PasteKey)];
    Follow(&soak);
  }
  // Leaves the field with the last pasted text still in it, so that its contents are checked
  // during the warm-up.
  Click(session_, in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  Step(&soak, EventKind::Expose, kIntervalMs);
  Step(&soak, EventKind::Iconify, kIntervalMs);
  // The 28 pastes and the two fixed steps count as events, so 370 random ones follow to reach 400.
  while (soak.failure.empty() && soak.events < kWarmUpEvents) {
    Step(&soak, PickKind(&soak), kIntervalMs);
  }
  ASSERT_TRUE(soak.failure.empty()) << soak.failure << "\nlast events:" << Recent(soak);
  // Must come before Answers, whose presses an open modal box would swallow, and before the
  // reading, so that no box is part of it.
  ASSERT_TRUE(CloseAllBoxes(&soak)) << "a message box stayed open";
  ASSERT_TRUE(Answers(session_, in, &why)) << why << "\nlast events:" << Recent(soak);
  const long rssWarm = ResidentKiB(in.pid);

  int checks = 0;
  long rssPeak = rssWarm;
  while (soak.failure.empty() &&
         std::chrono::steady_clock::now() - begin < std::chrono::seconds(seconds)) {
    Step(&soak, PickKind(&soak), kIntervalMs);
    rssPeak = std::max(rssPeak, ResidentKiB(in.pid));
    // Counts from the very first event: the warm-up ends at 400, so the first check comes at 500.
    // It shows a hang soon after it begins and not only at the end.
    if (soak.failure.empty() && soak.events % kEventsPerCheck == 0) {
      if (!CloseAllBoxes(&soak)) {
        soak.failure = "a message box stayed open";
      } else if (!Answers(session_, in, &why)) {
        soak.failure = why;
      }
      ++checks;
    }
  }
  ASSERT_TRUE(soak.failure.empty())
      << soak.failure << " (seed " << seed << ")\nlast events:" << Recent(soak)
      << "\nlog: " << ReadWholeFile(in.log);
  ASSERT_TRUE(CloseAllBoxes(&soak)) << "a message box stayed open";
  ASSERT_TRUE(Answers(session_, in, &why)) << why << "\nlast events:" << Recent(soak);
  ++checks;
  // Taken after the same two steps as `rssWarm`, so the two can be compared.
  const long rssEnd = ResidentKiB(in.pid);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  std::printf(
      "[soak] seed %u: %d random events in %.1f s (%d after the warm-up of %d), "
      "%d message boxes closed with Enter, %d pastes served, %d answer checks, "
      "%d boxes raised by minimising, %d presses left out over a box\n",
      seed, soak.events, elapsed, soak.events - kWarmUpEvents, kWarmUpEvents, soak.boxesClosed,
      soak.pastesServed, checks, soak.boxesWhileMinimised, soak.clicksLeftOut);
  // A kind is in the map only after it was counted, so the division below is never by zero.
  for (const auto& [kind, count] : soak.tally) {
    std::printf("[soak]   %-30s %5d  (%.1f ms each)\n", kind.c_str(), count,
                soak.sendMs[kind] / count);
  }
  std::printf(
      "[soak] VmRSS: %ld KiB after start-up, %ld KiB after the warm-up, %ld KiB after "
      "the soak (peak %ld KiB); growth after the warm-up %ld KiB, bound %ld KiB\n",
      rssStart, rssWarm, rssEnd, rssPeak, rssEnd - rssWarm, kGrowthBoundKiB);
  // At 60 seconds more than 1200 events are needed, while one every 10 ms would give 6000. A soak
  // that mostly waited therefore does not pass as a good one.
  EXPECT_GT(soak.events, 20 * seconds) << "the soak sent too few events to mean much";
  EXPECT_GT(soak.pastesServed, 0);
  // A shrinking process gives a negative number and passes.
  EXPECT_LE(rssEnd - rssWarm, kGrowthBoundKiB) << "resident memory grew during the soak";

  EXPECT_TRUE(Close(session_, &in, kExitTimeoutMs)) << DescribeExit(in.exit);
  EXPECT_EQ(ClipLines(ReadWholeFile(in.log), 300, 4000), "") << "quindo printed something";
  Discard(&in);
}

// ---------------------------------------------------------------------------------------------
// A short scripted session under valgrind's memcheck: no definite leak, no memory error.

constexpr int kSlowMs = 60000;  // everything runs some twenty times slower under memcheck

// Start appends quindo and its arguments to this. Only definite leaks count as errors, and an
// error turns the exit code into 99, so the check for exit code 0 covers memory errors and leaks
// alike.
std::vector<std::string> MemcheckPrefix(const std::string& log) {
  std::vector<std::string> prefix{TheOptions().valgrind,        "--tool=memcheck",
                                  "--leak-check=full",          "--errors-for-leak-kinds=definite",
                                  "--show-leak-kinds=definite", "--error-exitcode=99",
                                  "--num-callers=40",           "--gen-suppressions=all",
                                  "--log-file=" + log};
  if (!TheOptions().suppressions.empty()) {
    prefix.push_back("--suppressions=" + TheOptions().suppressions);
  }
  return prefix;
}

// Closes the window and expects exit code 0, which memcheck turns into 99 on any error or
// definite leak; prints memcheck's summary lines under `tag`.
void CloseUnderMemcheck(const XSession& s, Instance* in, const std::string& log,
                        const std::string& tag) {
  AskToClose(s, in->window);
  // Three minutes, as memcheck searches for leaks while the process ends.
  const bool ended = WaitExit(in->pid, 3 * kSlowMs, &in->exit);
  // Read after the wait, because the leak summary is written at the end of the run.
  const std::string text = ReadWholeFile(log);
  std::string summary;
  for (const char* key : {"definitely lost:", "indirectly lost:", "possibly lost:", "suppressed:",
                          "ERROR SUMMARY:"}) {
    const std::size_t at = text.find(key);
    // Takes the text from the key to the end of its line. On a last line without a line end the
    // length is huge, and substr cuts it to what is there.
    if (at != std::string::npos) summary += "\n  " + text.substr(at, text.find('\n', at) - at);
  }
  std::printf("[memcheck] %s: %s%s\n", tag.c_str(), DescribeExit(in->exit).c_str(),
              summary.c_str());
  // Checked apart from the exit code, so that a hang and an error found by memcheck can be told
  // from each other.
  EXPECT_TRUE(ended) << "quindo under memcheck did not end after the close";
  EXPECT_TRUE(EndedWithZero(in->exit)) << DescribeExit(in->exit) << " (99: memcheck found errors)\n"
                                       << ClipLines(text, 300, 20000);
}

TEST_F(WindowSoak, ScriptedSessionUnderMemcheckLeaksNothing) {
  // Without a path the test fails here, before a server is started.
  ASSERT_FALSE(TheOptions().valgrind.empty()) << "pass --valgrind=PATH";
  StartServer(false);
  // A directory apart from the instance's, because the prefix must name the log before Start has
  // made the other one.
  const std::string vgDir = MakePrivateDir("vg");
  const std::string vgLog = vgDir + "/memcheck.log";
  const std::vector<std::string> prefix = MemcheckPrefix(vgLog);
  Instance in;
  std::string why;
  // The command line carries bytes that are no cp932, so that their conversion runs too.
  ASSERT_TRUE(Start(session_, prefix, {"/Sex=F", "/Age=7\x81", "/Setake=\xFF\xA0", "/VC=3,000"},
                    kSlowMs, &in, &why))
      << why << "\n"
      << ClipLines(ReadWholeFile(vgLog), 300, 4000);

  // Reads the row before the press, as a quick answer could otherwise already be in the picture it
  // is compared with.
  auto expectRowChange = [&](int n, int x, int y) {
    const std::vector<Rgb> before = Pixels(session_, in.window, RowLabel(n));
    Click(session_, in.window, x, y, 1);
    EXPECT_TRUE(ChangesFrom(session_, in.window, RowLabel(n), before, kSlowMs)) << "row " << n;
  };
  // The middle of row 2's button, at (130,90). The next two press the bare rows 5 and 1, one left
  // and one right of the buttons, so that both ways to switch a factor run.
  expectRowChange(2, FactorButton(2).x + 70, FactorButton(2).y + 10);
  expectRowChange(5, 20, 205);
  expectRowChange(1, 300, 45);  // back to male

  Click(session_, in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  // End puts the cursor behind the text so that the BackSpaces clear it. The letter between the
  // digits is there for the field's handling of input that is no number; 45 years are expected
  // further down.
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "4", "a", "5"}) {
    PressKey(session_, key, false);
  }
  Click(session_, in.window, kHeightField.x + 20, kHeightField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace"}) {
    PressKey(session_, key, false);
  }
  // Offered before Ctrl+V is sent, since quindo asks for the text as soon as it gets the key.
  ASSERT_TRUE(OfferSelection(&session_, "170cm"));
  PressKey(session_, "v", true);
  EXPECT_EQ(ServeSelection(&session_, kSlowMs, 1), 1) << "the paste asked for no text";
  Click(session_, in.window, kVcField.x + 20, kVcField.y + 13, 1);
  // Five BackSpaces, because the command line's 3,000 has five characters.
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                          "4", "0", "0", "0"}) {
    PressKey(session_, key, false);
  }
  Click(session_, in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  Ink ink;
  // Waits for this one state, blue and dark without red, which only comes once all three new
  // values have been taken in.
  EXPECT_TRUE(PollUntil(kSlowMs,
                        [&] {
                          ink = LineInk(session_, in.window, kResultLineY[0]);
                          return ink.blue > 0 && ink.dark > 0 && ink.red == 0;
                        }))
      << "45 years, 170 cm and 4000 mL of a man give a blue first line; it shows " << Show(ink);

  Click(session_, in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "1", "6"}) {
    PressKey(session_, key, false);
  }
  // The press outside the field makes it lose the focus with 16 in it, and that is when the box is
  // raised.
  Click(session_, in.window, FactorButton(7).x + 70, FactorButton(7).y + 10, 1);
  XWindow box = 0;
  EXPECT_TRUE(WaitForMessageBox(session_, in, kSlowMs, &box)) << "age 16 raised no box";
  // Still 0 if no box came. The failure is noted then, and the script goes on without pressing
  // Enter.
  if (box != 0) {
    EXPECT_TRUE(CloseMessageBox(session_, box, kSlowMs)) << "Enter left the box open";
  }

  ASSERT_TRUE(OfferSelection(&session_, "\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90\xC3\xA9"));
  // The middle button pastes from PRIMARY, where Ctrl+V above took CLIPBOARD. The text ends in a
  // letter that is not in cp932.
  Click(session_, in.window, kVcField.x + 20, kVcField.y + 13, 2);
  EXPECT_EQ(ServeSelection(&session_, kSlowMs, 1), 1)
      << "the middle-button paste asked for no text";
  // The age field still holds 16: the %VC button raises its box again.
  Click(session_, in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  box = 0;
  EXPECT_TRUE(WaitForMessageBox(session_, in, kSlowMs, &box)) << "the %VC button raised no box";
  if (box != 0) {
    EXPECT_TRUE(CloseMessageBox(session_, box, kSlowMs)) << "Enter left the box open";
  }

  // Covers x 150..349 and y 250..369, which holds the whole score box at (210,315)-(290,340).
  CoverAndUncover(session_, in.window, 150, 250, 200, 120);
  std::string seen;
  EXPECT_TRUE(
      PollUntil(kSlowMs, [&] { return IsBand(seen = ScoreBoxColour(session_, in.window)); }))
      << "no repaint after an expose: " << seen;
  // An open modal box would keep the window from closing, so this failure explains the one that
  // would follow.
  EXPECT_TRUE(MessageBoxes(session_, in).empty());

  CloseUnderMemcheck(session_, &in, vgLog, "scripted session");
  Discard(&in);
  // Last, since CloseUnderMemcheck reads its log from this directory.
  RemoveTree(vgDir);
}

// Every absurd command line again under memcheck: the conversions of its bytes for the
// window read and write nothing outside their buffers.
TEST_F(WindowSoak, AbsurdCommandLinesUnderMemcheck) {
  ASSERT_FALSE(TheOptions().valgrind.empty()) << "pass --valgrind=PATH";
  StartServer(false);
  for (const AbsurdLine& line : AbsurdLines()) {
    SCOPED_TRACE(line.name);
    // A new directory for each line, so that one line's memcheck log is not mixed with another's.
    const std::string vgDir = MakePrivateDir("vg");
    const std::string vgLog = vgDir + "/memcheck.log";
    Instance in;
    std::string why;
    // The window is not compared with a report here; what counts is that it starts, answers and
    // ends without a memcheck error.
    const bool started = Start(session_, MemcheckPrefix(vgLog), line.args, kSlowMs, &in, &why);
    EXPECT_TRUE(started) << why << "\n" << ClipLines(ReadWholeFile(vgLog), 300, 4000);
    if (started) {
      EXPECT_TRUE(Answers(session_, in, &why)) << why;
      CloseUnderMemcheck(session_, &in, vgLog, line.name);
    }
    // Runs whether or not the start worked, so a failed line leaves no process behind for the next
    // one.
    Discard(&in);
    RemoveTree(vgDir);
  }
}

}  // namespace
}  // namespace quindo::soak

int main(int argc, char** argv) {
  // GoogleTest removes the flags it knows from argv, and the loop reads what is left. Words that
  // match none of the three options are passed over.
  testing::InitGoogleTest(&argc, argv);
  quindo::soak::Options& options = quindo::soak::TheOptions();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // rfind from position 0 can only match at the start, so this is a test for a prefix; 9 is the
    // length of --quindo= with its equals sign.
    if (arg.rfind("--quindo=", 0) == 0) options.quindo = arg.substr(9);
    if (arg.rfind("--valgrind=", 0) == 0) options.valgrind = arg.substr(11);
    if (arg.rfind("--suppressions=", 0) == 0) options.suppressions = arg.substr(15);
  }
  if (options.quindo.empty()) {
    std::fprintf(stderr, "usage: %s --quindo=PATH [--valgrind=PATH --suppressions=FILE]\n",
                 argv[0]);
    // 2 keeps a wrong call apart from failed tests, for which RUN_ALL_TESTS returns 1.
    return 2;
  }
  return RUN_ALL_TESTS();
}
