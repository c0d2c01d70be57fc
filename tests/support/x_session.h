// A private X server for a test or benchmark (Xvfb, optionally openbox): programs on it, real
// input through XTEST, what the server shows read back. It knows nothing of Quindo's layout.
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

// A started program; the destructor kills it when it still runs.
class Process {
 public:
  Process() = default;
  Process(const std::string& program, const std::vector<std::string>& args,
          const std::map<std::string, std::string>& environment, const std::string& outputPrefix);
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
  // The peak resident memory (VmHWM) in KiB while the program runs; 0 when unknown.
  long PeakRssKib() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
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
  // A directory of this session's own (0700), for XDG_RUNTIME_DIR and output files.
  const std::string& directory() const { return directory_; }

  // Starts openbox and waits until it manages the screen.
  bool StartWindowManager();
  bool HasWindowManager() const { return windowManager_.pid() > 0; }

  // Starts `program` with DISPLAY and XDG_RUNTIME_DIR set to this session's.
  Process Launch(const std::string& program, const std::vector<std::string>& args = {},
                 std::map<std::string, std::string> environment = {});

  // Polls `done` (after syncing with the server) until it holds or `seconds` pass.
  bool WaitUntil(const std::function<bool()>& done, double seconds = 5.0);

  // Client windows (those with WM_CLASS) whose _NET_WM_PID is `pid`, any title when empty.
  std::vector<Window> ClientWindows(pid_t pid, const std::string& titleUtf8 = {});
  std::optional<Window> WaitForWindow(pid_t pid, const std::string& titleUtf8, double seconds = 15.0);

  std::string Title(Window window);        // _NET_WM_NAME (UTF-8)
  std::string LegacyTitle(Window window);  // WM_NAME
  std::string ClassName(Window window);    // the class part of WM_CLASS
  std::optional<Window> TransientFor(Window window);
  std::vector<std::string> NetWmState(Window window);
  bool Viewable(Window window);
  // The client area's top-left corner in root coordinates, and its size.
  bool ClientGeometry(Window window, int* rootX, int* rootY, int* width, int* height);
  // The child of the root window that holds `window` (its frame under a window manager).
  Window TopAncestor(Window window);
  // Root children from bottom to top.
  std::vector<Window> StackingOrder();

  Image Capture(int rootX, int rootY, int width, int height);
  // The whole screen as a binary PPM file, for looking at a failure.
  bool SaveScreen(const std::string& path);
  Rgb Pixel(int rootX, int rootY);

  void MoveTo(int rootX, int rootY);
  void Click(int rootX, int rootY, unsigned button = 1);
  void DoubleClick(int rootX, int rootY);
  void Key(unsigned long keysym, bool shift = false, bool control = false);
  void Type(const std::string& ascii);

  // Serves `text` as the owner of CLIPBOARD (clipboard true) or PRIMARY while WaitUntil polls.
  void OfferSelection(const std::string& text, bool clipboard);

  // Sends WM_DELETE_WINDOW to `window`, as a window manager's close box does.
  void SendDeleteWindow(Window window);
  // Asks the window manager to close, iconify or activate `window` (EWMH / ICCCM requests).
  void RequestClose(Window window);
  void Iconify(Window window);
  void Activate(Window window);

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

  Process server_;
  Process windowManager_;
  Display* display_ = nullptr;
  std::string name_;
  std::string directory_;
  Window selectionOwner_ = 0;
  std::map<Atom, std::string> selections_;
};

}  // namespace quindo::xtest
