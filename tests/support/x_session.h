// The one X harness of the tests and benchmarks: a private X server (Xvfb, optionally openbox),
// programs on it, real input through XTEST, what the server shows read back. Knows no Quindo.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quindo::xtest {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

std::string ToString(const Rgb& colour);

struct Image {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
  bool operator==(const Image&) const = default;
  // How many pixels satisfy `test`.
  int Count(const std::function<bool(const Rgb&)>& test) const;
};

// Reddish and bluish, as antialiased text of those colours shows.
bool IsRed(const Rgb& c);
bool IsBlue(const Rgb& c);

// A started program; the destructor kills it when it still runs. Its standard output and error
// go to `outputPrefix`.out and .err (nowhere when the prefix is empty); `environment` is set on
// top of the test's own, an empty value unsetting the variable. When `gate` is the read end of
// a pipe, the child runs `program` only once it has read a byte from it. It runs in a process
// group of its own, so that the test can stop it (SIGSTOP) without the kernel ever hanging it up.
class Process {
 public:
  Process() = default;
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& environment, const std::string& outputPrefix,
          int gate = -1);
  Process(Process&& other) noexcept;
  Process& operator=(Process&& other) noexcept;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  pid_t pid() const { return pid_; }
  // The exit code once the program has ended within `seconds`; -1 for a signal.
  std::optional<int> WaitExit(double seconds);
  bool Running();
  void Kill(int signal);
  std::string Stderr() const;
  std::string Stdout() const;
  // How it ended ("exit code 0", "killed by signal 9 (Killed)") or "still running".
  std::string DescribeExit();
  // The peak resident memory (VmHWM) in KiB while the program runs; 0 when unknown.
  long PeakRssKib() const;
  // The resident memory (VmRSS) in KiB now; -1 when unknown.
  long RssKib() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;  // as waitpid gives it
  std::string outputPrefix_;
};

class XSession {
 public:
  // Starts Xvfb with a screen of width x height x 24 and connects to it.
  XSession(int width, int height);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool ok() const { return display_ != nullptr; }
  Display* display() const { return display_; }
  const std::string& name() const { return name_; }
  Window root() const;
  // Publishes the work area of the one desktop (_NET_WORKAREA, as a window manager with a panel
  // does), with its corner and size.
  void PublishWorkArea(long x, long y, long width, long height);
  // A directory of this session's own (0700), for XDG_RUNTIME_DIR and output files.
  const std::string& directory() const { return directory_; }

  // Starts openbox and waits until it has finished starting: a window mapped after this returns
  // is managed.
  bool StartWindowManager();
  bool HasWindowManager() const { return windowManager_.pid() > 0; }
  // Returns once the window manager has handled every event that reached it before (it answers
  // a request for the frame extents of a window it does not manage, in the order of its events);
  // at once without one. False when it does not answer within 10 s.
  bool WaitForWindowManager();

  // Starts `program` with DISPLAY and XDG_RUNTIME_DIR set to this session's.
  // `environment` may name another XDG_RUNTIME_DIR.
  Process Launch(const std::string& program, const std::vector<std::string>& args = {},
                 std::map<std::string, std::string> environment = {});
  // Starts `count` copies of `program` that are all released at the same moment.
  std::vector<Process> LaunchTogether(const std::string& program, int count,
                                      std::map<std::string, std::string> environment = {});

  // Checks `done` (after syncing with the server, and answering selection requests) until it
  // holds or `seconds` pass; between checks it sleeps, a little longer each time up to 20 ms.
  bool WaitUntil(const std::function<bool()>& done, double seconds = 5.0);

  // Every window below the root, each before its children; with `viewableOnly` only the
  // viewable ones (and none below a window that is not).
  std::vector<Window> Windows(bool viewableOnly = false);
  // _NET_WM_PID of `window`; -1 when it has none.
  long Pid(Window window);
  // Client windows (those with WM_CLASS) whose _NET_WM_PID is `pid`, any title when empty.
  std::vector<Window> ClientWindows(pid_t pid, const std::string& titleUtf8 = {});
  std::optional<Window> WaitForWindow(pid_t pid, const std::string& titleUtf8,
                                      double seconds = 15.0);

  std::string Title(Window window);        // _NET_WM_NAME (UTF-8)
  std::string LegacyTitle(Window window);  // WM_NAME
  std::string ClassName(Window window);    // the class part of WM_CLASS
  std::optional<Window> TransientFor(Window window);
  std::vector<std::string> NetWmState(Window window);
  // The state in WM_STATE (NormalState, IconicState, WithdrawnState); -1 when it has none.
  long WmState(Window window);
  // The map state, WM_STATE, _NET_WM_STATE and the focus, as text for a failure's message.
  std::string DescribeState(Window window);
  bool Viewable(Window window);
  // The keyboard focus is on `window` or inside it.
  bool HasFocus(Window window);
  // The window manager names `window` its active one (_NET_ACTIVE_WINDOW on the root): the one
  // its key bindings, such as Alt+F4, act on.
  bool IsActiveWindow(Window window);
  // The client area's top-left corner in root coordinates, and its size.
  bool ClientGeometry(Window window, int* rootX, int* rootY, int* width, int* height);
  // The child of the root window that holds `window` (its frame under a window manager).
  Window TopAncestor(Window window);
  // Root children from bottom to top.
  std::vector<Window> StackingOrder();

  Image Capture(int rootX, int rootY, int width, int height);
  // A rectangle of `drawable` in its own coordinates; an empty image when the server refuses.
  Image Capture(Window drawable, int x, int y, int width, int height);
  // The whole screen as a binary PPM file, for looking at a failure.
  bool SaveScreen(const std::string& path);
  Rgb Pixel(int rootX, int rootY);

  void MoveTo(int rootX, int rootY);
  void Click(int rootX, int rootY, unsigned button = 1);
  void DoubleClick(int rootX, int rootY);
  void Key(unsigned long keysym, bool shift = false, bool control = false, bool alt = false);
  // A key by its keysym name ("5", "period", "Return", "KP_1"), with Shift when the keymap needs
  // it for that keysym; false when the keymap has no such key.
  bool KeyNamed(const std::string& keysymName, bool control = false);
  // Types UTF-8 text key by key: ASCII through the keymap (DEL as the Delete key), any other
  // character through a spare keycode mapped to its Unicode keysym.
  void Type(const std::string& text);
  void TypeUnicode(char32_t c);

  // Serves `text` as the owner of CLIPBOARD (clipboard true) or PRIMARY while WaitUntil polls.
  // The answers go out on the connection that sends the input, so a program sees a paste it
  // asked for before any input sent after the answer.
  void OfferSelection(const std::string& text, bool clipboard);
  // How many requests for the selections' text (TARGETS not counted) have been answered.
  int SelectionTextsServed() const { return selectionTextsServed_; }

  // Sends WM_DELETE_WINDOW to `window`, as a window manager's close box does.
  void SendDeleteWindow(Window window);
  // Asks the window manager to close, iconify or activate `window` (EWMH / ICCCM requests).
  void RequestClose(Window window);
  void Iconify(Window window);
  void Activate(Window window);
  // What a user's window manager does: RequestClose or Activate under one; without one the
  // harness sends WM_DELETE_WINDOW or sets the focus itself.
  void AskToClose(Window window);
  void GiveFocus(Window window);

  // A black window of the test's own at the given place, for covering others: left to the
  // window manager when `managed`, else placed exactly (override-redirect).
  Window MapCover(int x, int y, int width, int height, bool managed = false);
  void Unmap(Window window);

 private:
  // A 32-bit client message of `type` about `window`, to the window itself or, as EWMH asks
  // for requests, to the window manager through the root window.
  void SendClientMessage(Window window, const char* type, std::array<long, 3> data,
                         bool toWindowManager);
  void ServeSelections();
  Atom AtomNamed(const char* name);
  // A keycode the keymap gives no keysym (the highest); 0 when there is none.
  KeyCode SpareKeycode();

  Process server_;
  Process windowManager_;
  Display* display_ = nullptr;
  std::string name_;
  std::string directory_;
  Window selectionOwner_ = 0;
  Window extentsAsker_ = 0;  // an unmapped window of WaitForWindowManager's
  std::map<Atom, std::string> selections_;
  int selectionTextsServed_ = 0;
  int launched_ = 0;
};

}  // namespace quindo::xtest
