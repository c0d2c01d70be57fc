#include "tests/support/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace quindo::xtest {
namespace {

using Clock = std::chrono::steady_clock;

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<unsigned char> Property(Display* display, Window window, Atom property, Atom type,
                                    int* format = nullptr) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned char> bytes;
  if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType,
                         &actualFormat, &count, &after, &data) == Success &&
      data != nullptr) {
    const std::size_t unit =
        actualFormat == 32 ? sizeof(long) : static_cast<std::size_t>(actualFormat / 8);
    bytes.assign(data, data + count * unit);
    if (format != nullptr) *format = actualFormat;
  }
  if (data != nullptr) XFree(data);
  return bytes;
}

// The items of a property of format 32 (windows, atoms, cardinals), each held in a long.
std::vector<long> Longs(Display* display, Window window, Atom property, Atom type) {
  const std::vector<unsigned char> bytes = Property(display, window, property, type);
  std::vector<long> items(bytes.size() / sizeof(long));
  if (!items.empty()) std::memcpy(items.data(), bytes.data(), items.size() * sizeof(long));
  return items;
}

void Collect(Display* display, Window window, bool viewableOnly, std::vector<Window>* out) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned i = 0; i < count; ++i) {
    if (viewableOnly) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, children[i], &attributes) == 0 ||
          attributes.map_state != IsViewable) {
        continue;
      }
    }
    out->push_back(children[i]);
    Collect(display, children[i], viewableOnly, out);
  }
  if (children != nullptr) XFree(children);
}

// A "Name:   123 kB" line of /proc/PID/status, or `missing`.
long StatusField(pid_t pid, const std::string& name, long missing) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::strtol(line.c_str() + name.size(), nullptr, 10);
  }
  return missing;
}

}  // namespace

std::string ToString(const Rgb& c) {
  std::string text(1, '(');
  text += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
  return text;
}

int Image::Count(const std::function<bool(const Rgb&)>& test) const {
  int n = 0;
  for (const Rgb& p : pixels) n += test(p) ? 1 : 0;
  return n;
}

bool IsRed(const Rgb& c) { return c.r > 150 && c.g < 110 && c.b < 110; }
bool IsBlue(const Rgb& c) { return c.b > 150 && c.r < 110 && c.g < 110; }

// ---- processes ----

Process::Process(const std::string& program, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& environment,
                 const std::string& outputPrefix, int gate)
    : outputPrefix_(outputPrefix) {
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Whatever ends the test (a crash, a timeout) ends the servers and programs it started.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    // A process group of its own, whose parent (the test) lives outside it: the test's group
    // may be orphaned while the test runs (the shell job that started the run in the background
    // ends), and the kernel then hangs up (SIGHUP) each stopped process in it, so a program the
    // test has stopped on purpose would be ended under the test.
    setpgid(0, 0);
    if (gate >= 0) {
      char c = 0;
      while (read(gate, &c, 1) < 0 && errno == EINTR) {
      }
      close(gate);
    }
    for (const auto& [key, value] : environment) {
      if (value.empty()) {
        unsetenv(key.c_str());
      } else {
        setenv(key.c_str(), value.c_str(), 1);
      }
    }
    const std::string out = outputPrefix.empty() ? "/dev/null" : outputPrefix + ".out";
    const std::string err = outputPrefix.empty() ? "/dev/null" : outputPrefix + ".err";
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (outFd >= 0) dup2(outFd, 1);
    if (errFd >= 0) dup2(errFd, 2);
    if (nullFd >= 0) dup2(nullFd, 0);
    std::vector<char*> argv;
    for (std::string& a : argvText) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid > 0) setpgid(pid, pid);  // as the child does, so that it holds before the test goes on
  pid_ = pid;
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), status_(other.status_), outputPrefix_(std::move(other.outputPrefix_)) {
  other.pid_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0 && !status_) Kill(SIGKILL);
    pid_ = other.pid_;
    status_ = other.status_;
    outputPrefix_ = std::move(other.outputPrefix_);
    other.pid_ = -1;
  }
  return *this;
}

Process::~Process() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

std::optional<int> Process::WaitExit(double seconds) {
  if (pid_ <= 0) return std::nullopt;
  const auto start = Clock::now();
  while (!status_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_ = status;
      break;
    }
    if (SecondsSince(start) >= seconds) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!status_) return std::nullopt;
  return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
}

std::string Process::DescribeExit() {
  if (!WaitExit(0)) return "still running";
  const int status = *status_;
  if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  return "ended with status " + std::to_string(status);
}

bool Process::Running() { return pid_ > 0 && !WaitExit(0); }

void Process::Kill(int signal) {
  if (pid_ <= 0 || status_) return;
  kill(pid_, signal);
  WaitExit(10);
}

std::string Process::Stderr() const {
  return outputPrefix_.empty() ? "" : ReadFile(outputPrefix_ + ".err");
}

std::string Process::Stdout() const {
  return outputPrefix_.empty() ? "" : ReadFile(outputPrefix_ + ".out");
}

long Process::PeakRssKib() const { return StatusField(pid_, "VmHWM:", 0); }

long Process::RssKib() const { return StatusField(pid_, "VmRSS:", -1); }

// ---- the session ----

XSession::XSession(int width, int height) {
  char pattern[] = "/tmp/quindo-x11-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  directory_ = pattern;
  int fds[2];
  if (pipe(fds) != 0) return;
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  server_ = Process("Xvfb",
                    {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                     "tcp", "-noreset"},
                    {}, directory_ + "/xvfb");
  close(fds[1]);
  std::string number;
  pollfd reader{fds[0], POLLIN, 0};
  const auto start = Clock::now();
  while (SecondsSince(start) < 15 && number.find('\n') == std::string::npos) {
    if (poll(&reader, 1, 100) > 0) {
      char buffer[32];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      number.append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) return;
  name_ = ":";
  name_ += number.substr(0, number.find('\n'));
  XSetErrorHandler(IgnoreErrors);
  display_ = XOpenDisplay(name_.c_str());
  int event = 0, error = 0, major = 0, minor = 0;
  if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

XSession::~XSession() {
  if (display_ != nullptr) XCloseDisplay(display_);
  windowManager_.Kill(SIGTERM);
  server_.Kill(SIGTERM);
  if (!directory_.empty()) nftw(directory_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

Window XSession::root() const { return DefaultRootWindow(display_); }

void XSession::PublishWorkArea(long x, long y, long width, long height) {
  const long area[4] = {x, y, width, height};
  XChangeProperty(display_, root(), AtomNamed("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(area), 4);
  XSync(display_, False);
}

Atom XSession::AtomNamed(const char* name) { return XInternAtom(display_, name, False); }

bool XSession::StartWindowManager() {
  // Its configuration, cache and data come from this session's directory only, never from a
  // HOME that other sessions share.
  windowManager_ = Process("openbox", {"--sm-disable"},
                           {{"DISPLAY", name_},
                            {"XDG_CONFIG_HOME", directory_},
                            {"XDG_CACHE_HOME", directory_},
                            {"XDG_DATA_HOME", directory_}},
                           directory_ + "/openbox");
  const Atom check = AtomNamed("_NET_SUPPORTING_WM_CHECK");
  if (!WaitUntil(
          [&] { return Property(display_, root(), check, XA_WINDOW).size() >= sizeof(long); },
          10.0)) {
    return false;
  }
  // The session's first XTEST key makes the server announce a new keyboard, and openbox then
  // drops every key binding and grabs them again one by one, two round trips each: a binding
  // pressed meanwhile (a test's Alt+F4) reaches the focused window as a plain key. One key that
  // no binding uses is sent before the probe below is mapped; openbox handles its events in
  // order, so once it has managed the probe it has grabbed its bindings again.
  if (const KeyCode unbound = SpareKeycode(); unbound != 0) {
    XTestFakeKeyEvent(display_, unbound, True, CurrentTime);
    XTestFakeKeyEvent(display_, unbound, False, CurrentTime);
    XSync(display_, False);
  }
  // openbox names itself the manager before its event loop runs. What reaches it in between
  // (a client's MapRequest) can wait in its own queue, unseen, until something else arrives on
  // its connection: the client's window then stays unmapped for good. So a window of the
  // harness's own is mapped, and a property of the root that openbox watches is touched at each
  // check, until openbox has managed that window: from then on its loop answers every request.
  const Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 8, 8, 0, 0, 0);
  XStoreName(display_, probe, "quindo-harness-probe");
  XMapWindow(display_, probe);
  const Atom wake = AtomNamed("_QUINDO_HARNESS_WAKE");
  const Atom clients = AtomNamed("_NET_CLIENT_LIST");
  long touches = 0;
  const auto listed = [&] {
    for (const long window : Longs(display_, root(), clients, XA_WINDOW)) {
      if (static_cast<Window>(window) == probe) return true;
    }
    return false;
  };
  const bool managed = WaitUntil(
      [&] {
        ++touches;
        XChangeProperty(display_, root(), wake, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&touches), 1);
        return listed() && Viewable(probe);
      },
      10.0);
  XDestroyWindow(display_, probe);
  XDeleteProperty(display_, root(), wake);
  return WaitUntil([&] { return !listed(); }, 10.0) && managed;
}

Process XSession::Launch(const std::string& program, const std::vector<std::string>& args,
                         std::map<std::string, std::string> environment) {
  environment.emplace("DISPLAY", name_);
  environment.emplace("XDG_RUNTIME_DIR", directory_);
  return Process(program, args, environment, directory_ + "/run" + std::to_string(++launched_));
}

std::vector<Process> XSession::LaunchTogether(const std::string& program, int count,
                                              std::map<std::string, std::string> environment) {
  environment.emplace("DISPLAY", name_);
  environment.emplace("XDG_RUNTIME_DIR", directory_);
  std::vector<Process> started;
  int gate[2];
  if (pipe(gate) != 0) return started;
  fcntl(gate[1], F_SETFD, FD_CLOEXEC);
  for (int i = 0; i < count; ++i) {
    started.emplace_back(program, std::vector<std::string>{}, environment,
                         directory_ + "/run" + std::to_string(++launched_), gate[0]);
  }
  close(gate[0]);
  const std::string release(started.size(), 'g');  // one byte for each child, all at once
  if (write(gate[1], release.data(), release.size()) != static_cast<ssize_t>(release.size())) {
    started.clear();
  }
  close(gate[1]);
  return started;
}

bool XSession::WaitUntil(const std::function<bool()>& done, double seconds) {
  const auto start = Clock::now();
  int sleepMs = 1;
  for (;;) {
    XSync(display_, False);
    ServeSelections();
    if (done()) return true;
    if (SecondsSince(start) >= seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    sleepMs = std::min(2 * sleepMs, 20);
  }
}

std::vector<Window> XSession::Windows(bool viewableOnly) {
  std::vector<Window> all;
  Collect(display_, root(), viewableOnly, &all);
  return all;
}

long XSession::Pid(Window window) {
  const std::vector<long> pid = Longs(display_, window, AtomNamed("_NET_WM_PID"), XA_CARDINAL);
  return pid.empty() ? -1 : pid[0];
}

std::vector<Window> XSession::ClientWindows(pid_t pid, const std::string& titleUtf8) {
  std::vector<Window> found;
  for (const Window window : Windows()) {
    if (Pid(window) != pid || ClassName(window).empty()) continue;
    if (!titleUtf8.empty() && Title(window) != titleUtf8) continue;
    found.push_back(window);
  }
  return found;
}

std::optional<Window> XSession::WaitForWindow(pid_t pid, const std::string& titleUtf8,
                                              double seconds) {
  std::optional<Window> window;
  WaitUntil(
      [&] {
        for (const Window w : ClientWindows(pid, titleUtf8)) {
          if (Viewable(w)) {
            window = w;
            return true;
          }
        }
        return false;
      },
      seconds);
  return window;
}

std::string XSession::Title(Window window) {
  const auto bytes =
      Property(display_, window, AtomNamed("_NET_WM_NAME"), AtomNamed("UTF8_STRING"));
  return std::string(bytes.begin(), bytes.end());
}

std::string XSession::LegacyTitle(Window window) {
  const auto bytes = Property(display_, window, XA_WM_NAME, XA_STRING);
  return std::string(bytes.begin(), bytes.end());
}

std::string XSession::ClassName(Window window) {
  XClassHint hint{};
  if (XGetClassHint(display_, window, &hint) == 0) return {};
  std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

std::optional<Window> XSession::TransientFor(Window window) {
  Window owner = 0;
  if (XGetTransientForHint(display_, window, &owner) == 0) return std::nullopt;
  return owner;
}

std::vector<std::string> XSession::NetWmState(Window window) {
  std::vector<std::string> names;
  for (const long atom : Longs(display_, window, AtomNamed("_NET_WM_STATE"), XA_ATOM)) {
    char* name = XGetAtomName(display_, static_cast<Atom>(atom));
    if (name != nullptr) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

long XSession::WmState(Window window) {
  const Atom wmState = AtomNamed("WM_STATE");
  const std::vector<long> state = Longs(display_, window, wmState, wmState);
  return state.empty() ? -1 : state[0];
}

std::string XSession::DescribeState(Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return "no such window";
  std::string out = attributes.map_state == IsViewable   ? "viewable"
                    : attributes.map_state == IsUnmapped ? "unmapped"
                                                         : "unviewable";
  const long state = WmState(window);
  if (state >= 0) {
    out += state == NormalState   ? ", WM_STATE Normal"
           : state == IconicState ? ", WM_STATE Iconic"
                                  : ", WM_STATE Withdrawn";
  }
  const std::vector<std::string> netState = NetWmState(window);
  if (!netState.empty()) out += ", _NET_WM_STATE";
  for (const std::string& name : netState) out += " " + name;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  char focusText[32];
  std::snprintf(focusText, sizeof focusText, ", focus 0x%lx", focus);
  return out + focusText + (IsActiveWindow(window) ? ", the manager's active window" : "");
}

bool XSession::IsActiveWindow(Window window) {
  const std::vector<long> active =
      Longs(display_, root(), AtomNamed("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  return !active.empty() && static_cast<Window>(active[0]) == window;
}

bool XSession::HasFocus(Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  while (focus != 0 && focus != PointerRoot) {
    if (focus == window) return true;
    Window rootWindow = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, focus, &rootWindow, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == rootWindow) return false;
    focus = parent;
  }
  return false;
}

bool XSession::Viewable(Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool XSession::ClientGeometry(Window window, int* rootX, int* rootY, int* width, int* height) {
  Window rootWindow = 0, child = 0;
  int x = 0, y = 0;
  unsigned w = 0, h = 0, border = 0, depth = 0;
  if (XGetGeometry(display_, window, &rootWindow, &x, &y, &w, &h, &border, &depth) == 0)
    return false;
  if (XTranslateCoordinates(display_, window, root(), 0, 0, rootX, rootY, &child) == 0)
    return false;
  *width = static_cast<int>(w);
  *height = static_cast<int>(h);
  return true;
}

Window XSession::TopAncestor(Window window) {
  Window current = window;
  for (;;) {
    Window rootWindow = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, current, &rootWindow, &parent, &children, &count) == 0) return current;
    if (children != nullptr) XFree(children);
    if (parent == rootWindow || parent == 0) return current;
    current = parent;
  }
}

std::vector<Window> XSession::StackingOrder() {
  Window rootWindow = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> order;
  if (XQueryTree(display_, root(), &rootWindow, &parent, &children, &count) == 0) return order;
  order.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return order;
}

Image XSession::Capture(int rootX, int rootY, int width, int height) {
  return Capture(root(), rootX, rootY, width, height);
}

Image XSession::Capture(Window drawable, int x0, int y0, int width, int height) {
  Image image;
  XImage* x = XGetImage(display_, drawable, x0, y0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (x == nullptr) return image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    for (int xx = 0; xx < width; ++xx) {
      const unsigned long p = XGetPixel(x, xx, y);
      image.pixels.push_back(Rgb{static_cast<int>((p & x->red_mask) >> 16),
                                 static_cast<int>((p & x->green_mask) >> 8),
                                 static_cast<int>(p & x->blue_mask)});
    }
  }
  XDestroyImage(x);
  return image;
}

bool XSession::SaveScreen(const std::string& path) {
  const int screen = DefaultScreen(display_);
  const Image image =
      Capture(0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen));
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  for (const Rgb& p : image.pixels) {
    const char rgb[3] = {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

Rgb XSession::Pixel(int rootX, int rootY) {
  const Image image = Capture(rootX, rootY, 1, 1);
  return image.pixels.empty() ? Rgb{-1, -1, -1} : image.pixels[0];
}

// ---- input ----

void XSession::MoveTo(int rootX, int rootY) {
  XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
  XSync(display_, False);
}

void XSession::Click(int rootX, int rootY, unsigned button) {
  MoveTo(rootX, rootY);
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
}

void XSession::DoubleClick(int rootX, int rootY) {
  MoveTo(rootX, rootY);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
  }
  XSync(display_, False);
}

void XSession::Key(unsigned long keysym, bool shift, bool control, bool alt) {
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return;
  const KeyCode shiftCode = XKeysymToKeycode(display_, XK_Shift_L);
  const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
  const KeyCode altCode = XKeysymToKeycode(display_, XK_Alt_L);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, True, CurrentTime);
  if (control) XTestFakeKeyEvent(display_, controlCode, True, CurrentTime);
  if (alt) XTestFakeKeyEvent(display_, altCode, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  if (alt) XTestFakeKeyEvent(display_, altCode, False, CurrentTime);
  if (control) XTestFakeKeyEvent(display_, controlCode, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(display_, shiftCode, False, CurrentTime);
  XSync(display_, False);
}

bool XSession::KeyNamed(const std::string& keysymName, bool control) {
  const KeySym keysym = XStringToKeysym(keysymName.c_str());
  if (keysym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(display_, keysym);
  if (code == 0) return false;
  const bool shift = XkbKeycodeToKeysym(display_, code, 0, 0) != keysym &&
                     XkbKeycodeToKeysym(display_, code, 0, 1) == keysym;
  Key(keysym, shift, control);
  return true;
}

namespace {

// The code point of the UTF-8 character at `i` (of up to three bytes), `i` moved past it.
char32_t NextCodePoint(const std::string& text, std::size_t* i) {
  const auto b = [&](std::size_t k) {
    return k < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[k])) : 0;
  };
  const char32_t lead = b(*i);
  if (lead >= 0xE0) {
    const char32_t c = ((lead & 0x0F) << 12) | ((b(*i + 1) & 0x3F) << 6) | (b(*i + 2) & 0x3F);
    *i += 3;
    return c;
  }
  if (lead >= 0xC0) {
    const char32_t c = ((lead & 0x1F) << 6) | (b(*i + 1) & 0x3F);
    *i += 2;
    return c;
  }
  *i += 1;
  return lead;
}

}  // namespace

KeyCode XSession::SpareKeycode() {
  int low = 0, high = 0;
  XDisplayKeycodes(display_, &low, &high);
  int perCode = 0;
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(low), high - low + 1, &perCode);
  KeyCode spare = 0;
  for (int code = high; map != nullptr && code >= low && spare == 0; --code) {
    const KeySym* syms = map + (code - low) * perCode;
    if (std::all_of(syms, syms + perCode, [](KeySym k) { return k == NoSymbol; })) {
      spare = static_cast<KeyCode>(code);
    }
  }
  if (map != nullptr) XFree(map);
  return spare;
}

bool XSession::WaitForWindowManager() {
  if (!HasWindowManager()) return true;
  if (extentsAsker_ == 0) {
    extentsAsker_ = XCreateSimpleWindow(display_, root(), 0, 0, 8, 8, 0, 0, 0);
  }
  const Atom extents = AtomNamed("_NET_FRAME_EXTENTS");
  XDeleteProperty(display_, extentsAsker_, extents);
  SendClientMessage(extentsAsker_, "_NET_REQUEST_FRAME_EXTENTS", {0, 0, 0}, true);
  return WaitUntil([&] { return !Longs(display_, extentsAsker_, extents, XA_CARDINAL).empty(); },
                   10.0);
}

// A character that no key of the keymap types (a full-width digit, as an input method commits
// it) is typed with a spare keycode mapped to its Unicode keysym for the press. The change of
// the keymap makes openbox drop its key bindings and grab them again (Xvfb announces the change
// four times): the press waits until it has, so that a binding pressed next is seen as one.
void XSession::TypeUnicode(char32_t c) {
  const KeyCode spare = SpareKeycode();
  if (spare == 0) return;
  KeySym keysym = 0x01000000 + c;
  XChangeKeyboardMapping(display_, spare, 1, &keysym, 1);
  XSync(display_, False);
  WaitForWindowManager();
  XTestFakeKeyEvent(display_, spare, True, CurrentTime);
  XTestFakeKeyEvent(display_, spare, False, CurrentTime);
  XSync(display_, False);
}

void XSession::Type(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const char32_t code = NextCodePoint(text, &i);
    if (code >= 0x80) {
      TypeUnicode(code);
      continue;
    }
    const char c = static_cast<char>(code);
    // DEL is what the Delete key types.
    const std::map<char, const char*> names{{'.', "period"},   {'-', "minus"}, {' ', "space"},
                                            {'/', "slash"},    {'=', "equal"}, {'*', "asterisk"},
                                            {'\x7F', "Delete"}};
    const auto named = names.find(c);
    const KeySym keysym =
        XStringToKeysym(named != names.end() ? named->second : std::string(1, c).c_str());
    if (keysym == NoSymbol) continue;
    const KeyCode keyCode = XKeysymToKeycode(display_, keysym);
    const bool shift = keyCode != 0 && XkbKeycodeToKeysym(display_, keyCode, 0, 0) != keysym;
    Key(keysym, shift);
  }
}

// ---- selections ----

void XSession::OfferSelection(const std::string& text, bool clipboard) {
  if (selectionOwner_ == 0) {
    selectionOwner_ = XCreateSimpleWindow(display_, root(), 0, 0, 1, 1, 0, 0, 0);
  }
  const Atom selection = clipboard ? AtomNamed("CLIPBOARD") : XA_PRIMARY;
  selections_[selection] = text;
  XSetSelectionOwner(display_, selection, selectionOwner_, CurrentTime);
  XSync(display_, False);
}

void XSession::ServeSelections() {
  XEvent event;
  while (XCheckTypedEvent(display_, SelectionRequest, &event)) {
    const XSelectionRequestEvent& request = event.xselectionrequest;
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.requestor = request.requestor;
    reply.selection = request.selection;
    reply.target = request.target;
    reply.time = request.time;
    reply.property = request.property != None ? request.property : request.target;
    const auto text = selections_.find(request.selection);
    const Atom utf8 = AtomNamed("UTF8_STRING");
    if (text == selections_.end()) {
      reply.property = None;
    } else if (request.target == AtomNamed("TARGETS")) {
      const Atom targets[] = {AtomNamed("TARGETS"), utf8, XA_STRING};
      XChangeProperty(display_, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 3);
    } else if (request.target == utf8 || request.target == XA_STRING ||
               request.target == AtomNamed("TEXT") || request.target == AtomNamed("text/plain") ||
               request.target == AtomNamed("text/plain;charset=utf-8")) {
      XChangeProperty(display_, request.requestor, reply.property,
                      request.target == XA_STRING ? XA_STRING : utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text->second.data()),
                      static_cast<int>(text->second.size()));
      ++selectionTextsServed_;
    } else {
      reply.property = None;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  }
  XFlush(display_);
}

// ---- requests to windows and the window manager ----

void XSession::SendClientMessage(Window window, const char* type, std::array<long, 3> data,
                                 bool toWindowManager) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomNamed(type);
  event.xclient.format = 32;
  for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
  if (toWindowManager) {
    XSendEvent(display_, root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    XSendEvent(display_, window, False, NoEventMask, &event);
  }
  XSync(display_, False);
}

void XSession::SendDeleteWindow(Window window) {
  SendClientMessage(window, "WM_PROTOCOLS",
                    {static_cast<long>(AtomNamed("WM_DELETE_WINDOW")), CurrentTime, 0}, false);
}

void XSession::RequestClose(Window window) {
  SendClientMessage(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2, 0}, true);
}

void XSession::Iconify(Window window) {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

void XSession::Activate(Window window) {
  SendClientMessage(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0}, true);
}

void XSession::AskToClose(Window window) {
  if (HasWindowManager()) {
    RequestClose(window);
  } else {
    SendDeleteWindow(window);
  }
}

void XSession::GiveFocus(Window window) {
  if (HasWindowManager()) {
    Activate(window);
  } else {
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
}

Window XSession::MapCover(int x, int y, int width, int height, bool managed) {
  const int screen = DefaultScreen(display_);
  const Window window = XCreateSimpleWindow(
      display_, root(), x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      BlackPixel(display_, screen), BlackPixel(display_, screen));
  if (!managed) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    XChangeWindowAttributes(display_, window, CWOverrideRedirect, &attributes);
  }
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = USPosition | USSize;
  hints->x = x;
  hints->y = y;
  hints->width = width;
  hints->height = height;
  XSetWMNormalHints(display_, window, hints);
  XFree(hints);
  XStoreName(display_, window, "cover");
  XMapRaised(display_, window);
  WaitUntil([&] { return Viewable(window); });
  return window;
}

void XSession::Unmap(Window window) {
  XWithdrawWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
  WaitUntil([&] { return !Viewable(window); });
}

}  // namespace quindo::xtest
