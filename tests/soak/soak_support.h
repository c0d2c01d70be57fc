// What the four families of window soak tests share: the window's layout, one started quindo,
// its message boxes, reading its score box and result lines, and the X harness in its terms.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/x_session.h"

namespace quindo::soak {

using xtest::Process;
using xtest::Rgb;
using xtest::XSession;
using XWindow = unsigned long;

struct Options {
  std::string quindo;        // the program under test
  std::string valgrind;      // empty: the memcheck cases fail at once
  std::string suppressions;  // valgrind suppression file for toolkit and X noise
};

Options& TheOptions();

struct Rect {
  int x, y, w, h;
};

// Client coordinates of the window's controls and drawing.
constexpr Rect kAgeField{65, 375, 45, 26};
constexpr Rect kHeightField{65, 404, 45, 26};
constexpr Rect kVcField{65, 433, 45, 26};
constexpr Rect kVcButton{115, 408, 82, 23};
constexpr std::array<Rect, 3> kFields = {kAgeField, kHeightField, kVcField};
constexpr int kClientWidth = 394;
constexpr int kClientHeight = 495;
inline Rect FactorButton(int n) { return {60, 40 * n, 147, 21}; }
// The left part of the score box (210,315)-(290,340), clear of the total drawn from x 250.
constexpr Rect kScoreSample{212, 317, 34, 21};
constexpr Rect kScoreBox{210, 315, 80, 25};
// A factor row's option label, drawn from x 250 at y 40n.
inline Rect RowLabel(int n) { return {250, 40 * n, 130, 20}; }
constexpr std::array<int, 3> kResultLineY = {380, 410, 440};

constexpr int kStartTimeoutMs = 15000;
constexpr int kAnswerTimeoutMs = 4000;
constexpr int kExitTimeoutMs = 10000;

bool Inside(const Rect& r, int x, int y);
bool OnAControl(int x, int y);

// ---- the X harness in window coordinates ----

// Checks `done` until it holds or `timeoutMs` pass (XSession::WaitUntil).
bool PollUntil(XSession& s, int timeoutMs, const std::function<bool()>& done);
// A fresh directory with mode 0700 under $TMPDIR (or /tmp); empty on failure.
std::string MakePrivateDir(const std::string& tag);
void RemoveTree(const std::string& dir);
std::string ReadWholeFile(const std::string& path);
// What a process wrote to its standard output and error.
std::string Output(const Process& process);
// Viewable windows carrying WM_CLASS `wmClass` (any class when empty), frames looked into.
std::vector<XWindow> ViewableClientWindows(XSession& s, const std::string& wmClass);
// The viewable window of class `wmClass` whose _NET_WM_PID is `pid`; 0 after the timeout.
XWindow WaitForWindowOf(XSession& s, pid_t pid, const std::string& wmClass, int timeoutMs);
std::vector<Rgb> Pixels(XSession& s, XWindow w, const Rect& r);
void MovePointer(XSession& s, XWindow window, int x, int y);
void Click(XSession& s, XWindow window, int x, int y, int button);
void ClickHere(XSession& s, int button);
// Offers `utf8` as CLIPBOARD and PRIMARY; false when the harness could not take both.
bool OfferSelection(XSession& s, const std::string& utf8);
// Answers selection requests for up to `timeoutMs`, returning early once `wantData` requests
// for the text have been answered during this call; returns how many were.
int ServeSelection(XSession& s, int timeoutMs, int wantData);
bool Iconify(XSession& s, XWindow window, int timeoutMs);
bool Restore(XSession& s, XWindow window, int timeoutMs);
// Maps a window of the harness's own over a part of `window` (window coordinates) and takes it
// away, so that the part is exposed again.
void CoverAndUncover(XSession& s, XWindow window, int x, int y, int w, int h);

// ---- the window's drawing ----

// "cyan", "yellow" or "red" when the sample of the score box is one plain band colour.
std::string ScoreBoxColour(XSession& s, XWindow w);
bool IsBand(const std::string& colour);

struct Ink {
  int red = 0, blue = 0, dark = 0, other = 0;  // pixels by what was drawn there
};

// What the band of one result line (x 220..379) holds besides the panel colour.
Ink LineInk(XSession& s, XWindow w, int y);
std::string Show(const Ink& ink);
// "red", "blue" (a percentage of that colour with the black volume), "black" (a mark only),
// "none" (the panel colour only) or "mixed".
std::string Describe(const Ink& ink);

// ---- one started quindo ----

// One running quindo with its own runtime directory (so its guard meets no other instance).
struct Instance {
  Process process;
  XWindow window = 0;
  std::string dir;  // XDG_RUNTIME_DIR
};

// Starts quindo (after `prefix`, a valgrind command line or nothing) with `args`, and waits
// for its window and its first drawn score box.
bool Start(XSession& s, const std::vector<std::string>& prefix,
           const std::vector<std::string>& args, int timeoutMs, Instance* in, std::string* why);
// Asks the window to close and waits for the process, answering with Enter the box that the
// field holding the focus may show as it is left; true when it ended with exit code 0.
bool Close(XSession& s, Instance* in, int timeoutMs);
void Discard(Instance* in);
std::vector<XWindow> MessageBoxes(XSession& s, const Instance& in);
bool WaitForMessageBox(XSession& s, const Instance& in, int timeoutMs, XWindow* box);
// Enter in the box, as the user would; true once it is gone.
bool CloseMessageBox(XSession& s, XWindow box, int timeoutMs);
bool ChangesFrom(XSession& s, XWindow w, const Rect& r, const std::vector<Rgb>& before,
                 int timeoutMs);
// The program answers: two presses on row 7's surface switch that factor and switch it back,
// and the row shows first something else, then exactly what it showed before.
bool Answers(XSession& s, const Instance& in, std::string* why);
// The JSON report of `args`, or what went wrong.
std::string ReportFor(XSession& s, const std::vector<std::string>& args, const std::string& dir);

// A log with each line cut to `width` bytes (a command line may be 100 000 characters long).
std::string ClipLines(const std::string& text, std::size_t width, std::size_t limit);
std::string Printable(const std::string& bytes, std::size_t limit);

// Command lines no user types: each must still give a working window.
struct AbsurdLine {
  std::string name;
  std::vector<std::string> args;
  bool keysAccepted;  // the keys must reach the window: its result lines are computed
};
std::vector<AbsurdLine> AbsurdLines();

// Each test has its own X server (1920 x 1080), with openbox when asked.
class WindowSoak : public ::testing::Test {
 protected:
  void StartServer(bool withWindowManager);
  XSession& S() { return *session_; }

 private:
  std::unique_ptr<XSession> session_;
};

}  // namespace quindo::soak
