// Drives a real X server for the window soak tests: Xvfb (and openbox), processes in it, their
// windows, XTEST input, selections, pixels. It knows nothing of Quindo; the tests decide.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct _XDisplay;

namespace quindo::soak {

using XWindow = unsigned long;

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One X server of our own, its optional window manager and the harness's connections to it.
struct XSession {
  pid_t xvfb = -1;
  pid_t windowManager = -1;
  std::string display;  // ":N", as Xvfb chose it through -displayfd
  std::string workDir;  // private directory for the server's log; removed by StopXSession
  _XDisplay* dpy = nullptr;
  _XDisplay* selectionDpy = nullptr;  // the connection that owns CLIPBOARD and PRIMARY
  XWindow selectionWindow = 0;
  std::string offered;          // the UTF-8 text those selections hold
  int selectionDataServed = 0;  // data requests answered (TARGETS not counted)
};

// Starts Xvfb on a free display with a 1920 x 1080 x 24 screen and, when asked, openbox; waits
// until both answer. On failure says why in `error` and leaves nothing running.
bool StartXSession(bool withWindowManager, XSession* session, std::string* error);
void StopXSession(XSession* session);

// Polls `done` every few milliseconds until it holds or `timeoutMs` has passed.
bool PollUntil(int timeoutMs, const std::function<bool()>& done);

// A fresh directory with mode 0700 under $TMPDIR (or /tmp); empty on failure.
std::string MakePrivateDir(const std::string& tag);
void RemoveTree(const std::string& dir);
std::string ReadWholeFile(const std::string& path);

// Starts argv[0] with DISPLAY set to the session's and XDG_RUNTIME_DIR to `runtimeDir`, its
// standard output and error appended to `logPath`. -1 when fork fails.
pid_t Launch(const XSession& session, const std::vector<std::string>& argv,
             const std::string& runtimeDir, const std::string& logPath);
// Forks `count` processes that all wait on one pipe, then releases them at once.
std::vector<pid_t> LaunchTogether(const XSession& session, const std::vector<std::string>& argv,
                                  const std::string& runtimeDir, const std::string& logPath,
                                  int count);

struct ExitInfo {
  bool ended = false;
  int status = 0;  // as waitpid gives it
};
// Non-blocking: true once the process has ended (and is reaped).
bool PollExit(pid_t pid, ExitInfo* info);
bool WaitExit(pid_t pid, int timeoutMs, ExitInfo* info);
bool EndedWithZero(const ExitInfo& info);
std::string DescribeExit(const ExitInfo& info);
void KillAndReap(pid_t pid);
// VmRSS of /proc/PID/status in KiB; -1 when it cannot be read.
long ResidentKiB(pid_t pid);

// Viewable windows carrying WM_CLASS, anywhere in the tree (under a window manager's frames
// too). An empty `wmClass` takes every class.
std::vector<XWindow> ViewableClientWindows(const XSession& session, const std::string& wmClass);
std::string WindowClass(const XSession& session, XWindow window);
std::string WindowTitle(const XSession& session, XWindow window);
long WindowPid(const XSession& session, XWindow window);  // _NET_WM_PID, -1 when absent
XWindow TransientFor(const XSession& session, XWindow window);
bool IsShown(const XSession& session, XWindow window);
bool ClientGeometry(const XSession& session, XWindow window, int* rootX, int* rootY, int* width,
                    int* height);
// WM_STATE, _NET_WM_STATE and the map state, as text for a failure's message.
std::string DescribeWindowState(const XSession& session, XWindow window);
// The viewable window of class `wmClass` whose _NET_WM_PID is `pid`; 0 after the timeout.
XWindow WaitForWindowOf(const XSession& session, pid_t pid, const std::string& wmClass,
                        int timeoutMs);

// Pixels of a rectangle in window coordinates, row by row; false when the server refuses.
bool ReadPixels(const XSession& session, XWindow window, int x, int y, int w, int h,
                std::vector<Rgb>* pixels);
bool PixelAt(const XSession& session, XWindow window, int x, int y, Rgb* pixel);

// Real input through XTEST, at window coordinates; each call ends with XSync.
void MovePointer(const XSession& session, XWindow window, int x, int y);
void Click(const XSession& session, XWindow window, int x, int y, int button);
void ClickHere(const XSession& session, int button);
// A key by its keysym name ("5", "period", "Return", "KP_1"), with Shift when the keymap needs
// it for that keysym and Control when asked. False when the keymap has no such key.
bool PressKey(const XSession& session, const std::string& keysymName, bool control);

// Takes CLIPBOARD and PRIMARY with `utf8` as their content.
bool OfferSelection(XSession* session, const std::string& utf8);
// Answers selection requests for up to `timeoutMs`, returning early once `wantData` data
// requests have been answered during this call; returns how many were.
int ServeSelection(XSession* session, int timeoutMs, int wantData);

// What a window manager would do for the user: ask a window to close (WM_DELETE_WINDOW),
// give it the focus, minimise and restore it. Without a manager the harness does it itself.
void AskToClose(const XSession& session, XWindow window);
void GiveFocus(const XSession& session, XWindow window);
// The keyboard focus is on `window` or inside it.
bool HasFocus(const XSession& session, XWindow window);
bool Iconify(const XSession& session, XWindow window, int timeoutMs);
bool Restore(const XSession& session, XWindow window, int timeoutMs);
// Maps a window of our own over a part of `window` (window coordinates) and takes it away, so
// that the part is exposed again.
void CoverAndUncover(const XSession& session, XWindow window, int x, int y, int w, int h);

}  // namespace quindo::soak
