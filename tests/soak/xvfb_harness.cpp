/*
 * Runs programs under a private Xvfb server, with openbox on request, and drives them as a user
 * would while reading back windows, pixels, process state and memory. StartXSession must succeed
 * first: it fills the XSession whose display connection, child pids and work directory the window
 * and input helpers rely on, and StopXSession gives them up. Launched programs get the session's
 * DISPLAY and are tracked through an ExitInfo. X requests take effect asynchronously, so the
 * waiting helpers repeat a check through PollUntil. Selections use a second connection that is
 * opened on first use and answers requests while ServeSelection runs.
 */
#include "tests/soak/xvfb_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quindo::soak {
namespace {

using Clock = std::chrono::steady_clock;

// Windows come and go between a query and the next request; such errors are expected.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

Display* Dpy(const XSession& session) { return session.dpy; }

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Passing False creates a missing atom instead of returning None, so a name no client has used yet
// still gives a usable value.
Atom AtomOf(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// Copies the harness's environment minus DISPLAY and XDG_RUNTIME_DIR, then adds back the values
// given. An empty argument leaves that variable unset rather than inherited, so a child can't
// reach the developer's own desktop through it.
std::vector<std::string> EnvironmentWith(const std::string& display,
                                         const std::string& runtimeDir) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // rfind with position 0 is a prefix test, so WAYLAND_DISPLAY=... is kept although it contains
    // "DISPLAY=".
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("XDG_RUNTIME_DIR=", 0) == 0) continue;
    env.push_back(entry);
  }
  if (!display.empty()) env.push_back("DISPLAY=" + display);
  if (!runtimeDir.empty()) env.push_back("XDG_RUNTIME_DIR=" + runtimeDir);
  return env;
}

// Builds the null-terminated array that exec expects. The pointers refer into texts, which must
// outlive the result and stay unmodified while it is in use.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// In a forked child: redirect output, then exec. Never returns.
[[noreturn]] void ExecWith(std::vector<std::string> argv, std::vector<std::string> env,
                           const std::string& logPath) {
  // A harness killed by a timeout takes its servers and programs with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // O_APPEND lets several children share one log without overwriting each other. O_CLOEXEC closes
  // this descriptor at exec, while the copies made by dup2 stay open.
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (log >= 0) {
    dup2(log, STDOUT_FILENO);
    dup2(log, STDERR_FILENO);
  }
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, STDIN_FILENO);
  std::vector<char*> args = Pointers(argv);
  std::vector<char*> envp = Pointers(env);
  // Returns only on failure. The message then goes to stderr, which is normally the log by now,
  // and _exit leaves without running the parent's exit handlers in the forked copy.
  execvpe(args[0], args.data(), envp.data());
  std::fprintf(stderr, "exec %s: %s\n", args[0], std::strerror(errno));
  _exit(127);
}

bool HasProperty(Display* dpy, Window window, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(dpy, window, property, 0, 1, False, AnyPropertyType, &type,
                                    &format, &count, &after, &data);
  if (data != nullptr) XFree(data);
  // Asking for an absent property still yields Success, with type None, so both have to be tested.
  return rc == Success && type != None;
}

// A window manager following the EWMH convention sets this property on the root window. Several
// helpers choose between asking the manager and acting directly on this answer.
bool WindowManagerRunning(Display* dpy) {
  return HasProperty(dpy, DefaultRootWindow(dpy), AtomOf(dpy, "_NET_SUPPORTING_WM_CHECK"));
}

// Walks the window tree depth first and appends viewable windows of the given class, parents
// before their descendants. An empty wmClass accepts any class, but a window with no class hint is
// never appended. The search still goes below such a window, because a window manager's frame may
// hold the client.
void CollectViewable(Display* dpy, Window window, const std::string& wmClass,
                     std::vector<XWindow>* out) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(dpy, window, &root, &parent, &children, &count) == 0) return;
  for (unsigned int i = 0; i < count; ++i) {
    const Window child = children[i];
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(dpy, child, &attributes) == 0) continue;
    // A window can't be viewable under an unmapped ancestor, so the whole subtree can be skipped.
    if (attributes.map_state != IsViewable) continue;
    XClassHint hint{};
    if (XGetClassHint(dpy, child, &hint) != 0) {
      const bool match =
          wmClass.empty() || (hint.res_class != nullptr && wmClass == hint.res_class);
      if (hint.res_name != nullptr) XFree(hint.res_name);
      if (hint.res_class != nullptr) XFree(hint.res_class);
      if (match) out->push_back(child);
    }
    CollectViewable(dpy, child, wmClass, out);
  }
  if (children != nullptr) XFree(children);
}

// Sends a request about a window to the window manager. The event names the window but goes to the
// root with the two substructure masks, which is where a manager listens. XSync returns once the
// server has processed the event, not once the manager has acted on it.
void SendRootMessage(Display* dpy, Window window, const char* type, long a0, long a1, long a2) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomOf(dpy, type);
  event.xclient.format = 32;
  event.xclient.data.l[0] = a0;
  event.xclient.data.l[1] = a1;
  event.xclient.data.l[2] = a2;
  XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XSync(dpy, False);
}

// Counts the zero bits below a colour mask, so 0xff0000 gives 16 and 0xff gives 0. The test for
// zero keeps an empty mask from looping forever.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Answers one paste request: it stores the result in a property on the requestor's window, then
// sends SelectionNotify to say where it is. The property must be written before the notice, since
// the requestor reads it on arrival. Text goes out in a single piece, and text replies are counted
// in selectionDataServed while TARGETS replies are not.
void AnswerRequest(XSession* session, const XSelectionRequestEvent& request) {
  Display* dpy = session->selectionDpy;
  const Atom targets = AtomOf(dpy, "TARGETS");
  const Atom utf8 = AtomOf(dpy, "UTF8_STRING");
  const Atom text = AtomOf(dpy, "TEXT");
  const Atom plain = AtomOf(dpy, "text/plain;charset=utf-8");
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Older clients may leave the property as None, and the convention is then to use the target's
  // atom as the property name.
  reply.xselection.property = request.property == None ? request.target : request.property;
  if (request.target == targets) {
    const Atom offered[] = {targets, utf8, XA_STRING, text, plain};
    XChangeProperty(dpy, request.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(offered), 5);
  } else if (request.target == utf8 || request.target == XA_STRING || request.target == text ||
             request.target == plain) {
    const Atom type = request.target == XA_STRING ? XA_STRING : utf8;
    XChangeProperty(dpy, request.requestor, reply.xselection.property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(session->offered.data()),
                    static_cast<int>(session->offered.size()));
    ++session->selectionDataServed;
  } else {
    // None in the reply tells the requestor that the conversion was refused, so it need not wait
    // for data.
    reply.xselection.property = None;
  }
  // With an event mask of 0 the server delivers the event to the client that created the requestor
  // window.
  XSendEvent(dpy, request.requestor, False, 0, &reply);
  XFlush(dpy);
}

}  // namespace

// Runs done about every 5 ms until it returns true or the time is up. The check comes before the
// deadline test, so done runs at least once even with a timeout of 0, and once more after the last
// sleep.
bool PollUntil(int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    SleepMs(5);
  }
}

// Creates a uniquely named directory and returns its path, or an empty string on failure. TMPDIR
// is used if it is an absolute path, otherwise /tmp.
std::string MakePrivateDir(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  std::string pattern = base + "/quindo-soak-" + tag + "-XXXXXX";
  // mkdtemp replaces the trailing X characters in place, so pattern holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return {};
  chmod(pattern.c_str(), 0700);
  return pattern;
}

// Deletes a directory depth first, because rmdir refuses one that still has entries. Errors are
// ignored, so a partly removed tree is possible.
void RemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  DIR* d = opendir(dir.c_str());
  if (d != nullptr) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      struct stat info {};
      // lstat doesn't follow links, so a symbolic link to a directory is unlinked itself and the
      // files it points to are left alone.
      if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        RemoveTree(path);
      } else {
        unlink(path.c_str());
      }
    }
    closedir(d);
  }
  rmdir(dir.c_str());
}

// A file that can't be opened gives an empty string, which lets the error messages below append a
// log that may not exist yet.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Starts the server, connects to it, checks for XTEST and, if asked, starts openbox, in that order
// because each step needs the one before. The session is overwritten at the start, so one that is
// still running must be stopped first. On failure it returns false with the reason in error.
bool StartXSession(bool withWindowManager, XSession* session, std::string* error) {
  *session = XSession{};
  session->workDir = MakePrivateDir("x");
  if (session->workDir.empty()) {
    *error = "cannot make a private directory";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    *error = "pipe failed";
    return false;
  }
  const pid_t xvfb = fork();
  if (xvfb == 0) {
    close(fds[0]);
    // The write end of the pipe has no close-on-exec flag, so Xvfb inherits it. With -displayfd
    // the server picks a free display number itself and writes it there, which lets several
    // harnesses run side by side.
    ExecWith({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1080x24",
              "-nolisten", "tcp"},
             EnvironmentWith("", ""), session->workDir + "/xvfb.log");
  }
  // Once the parent's copy is closed, the read below sees end of file if Xvfb dies, instead of
  // waiting for the full 20 seconds. A failed fork ends the same way, since no writer is left.
  close(fds[1]);
  session->xvfb = xvfb;
  std::string number;
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  // The newline marks the number as complete. Reading "99\n" gives display ":99", while "9"
  // followed by end of file is treated as a failure.
  while (number.empty() || number.back() != '\n') {
    pollfd p{fds[0], POLLIN, 0};
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char c = 0;
    if (read(fds[0], &c, 1) != 1) break;
    number += c;
  }
  close(fds[0]);
  if (number.empty() || number.back() != '\n') {
    *error = "Xvfb gave no display number: " + ReadWholeFile(session->workDir + "/xvfb.log");
    StopXSession(session);
    return false;
  }
  number.pop_back();
  session->display = ":" + number;
  // This handler applies to the whole process. Xlib's default one exits on an error, which would
  // end the harness when a window vanishes between two requests.
  XSetErrorHandler(IgnoreXError);
  PollUntil(10000, [&] {
    session->dpy = XOpenDisplay(session->display.c_str());
    return session->dpy != nullptr;
  });
  if (session->dpy == nullptr) {
    *error = "cannot connect to Xvfb at " + session->display;
    StopXSession(session);
    return false;
  }
  int event = 0, errorBase = 0, major = 0, minor = 0;
  // The pointer and key helpers send their input through XTEST, so a server without it is rejected
  // here.
  if (!XTestQueryExtension(session->dpy, &event, &errorBase, &major, &minor)) {
    *error = "the X server has no XTEST";
    StopXSession(session);
    return false;
  }
  if (withWindowManager) {
    const pid_t wm = fork();
    if (wm == 0) {
      ExecWith({"openbox", "--sm-disable"}, EnvironmentWith(session->display, ""),
               session->workDir + "/openbox.log");
    }
    session->windowManager = wm;
    // Waits for the manager to announce itself, so that later calls to WindowManagerRunning take
    // the manager's path from the start. The log is read before StopXSession deletes it.
    if (!PollUntil(15000, [&] { return WindowManagerRunning(session->dpy); })) {
      *error = "openbox did not start: " + ReadWholeFile(session->workDir + "/openbox.log");
      StopXSession(session);
      return false;
    }
  }
  return true;
}

// Also cleans up a half-started session, since each part is checked before it is released. The
// fields are reset, so a second call finds nothing to do.
void StopXSession(XSession* session) {
  // The connections close before the server is killed. Closing one whose server is gone raises an
  // Xlib I/O error, and that ends the process by default.
  if (session->selectionDpy != nullptr) XCloseDisplay(session->selectionDpy);
  if (session->dpy != nullptr) XCloseDisplay(session->dpy);
  session->selectionDpy = nullptr;
  session->dpy = nullptr;
  if (session->windowManager > 0) KillAndReap(session->windowManager);
  if (session->xvfb > 0) KillAndReap(session->xvfb);
  session->windowManager = -1;
  session->xvfb = -1;
  RemoveTree(session->workDir);
  session->workDir.clear();
}

// Starts argv on the session's display and returns its pid, or -1 if fork fails. The caller must
// reap the child, for example with KillAndReap.
pid_t Launch(const XSession& session, const std::vector<std::string>& argv,
             const std::string& runtimeDir, const std::string& logPath) {
  std::vector<std::string> env = EnvironmentWith(session.display, runtimeDir);
  const pid_t pid = fork();
  if (pid == 0) ExecWith(argv, env, logPath);
  return pid;
}

// Starts up to count copies as nearly at once as possible, for testing races at start-up. The
// children block on a shared pipe until they have all been forked. The result is empty if the pipe
// can't be made, and shorter than count if some forks fail.
std::vector<pid_t> LaunchTogether(const XSession& session, const std::vector<std::string>& argv,
                                  const std::string& runtimeDir, const std::string& logPath,
                                  int count) {
  std::vector<std::string> env = EnvironmentWith(session.display, runtimeDir);
  std::vector<pid_t> pids;
  int gate[2];
  if (pipe(gate) != 0) return pids;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Each child must drop its own copy of the write end, because the gate opens only when no
      // process holds one.
      close(gate[1]);
      char c = 0;
      // End of file returns 0 and ends the loop; only a read interrupted by a signal is repeated.
      while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      close(gate[0]);
      ExecWith(argv, env, logPath);
    }
    if (pid > 0) pids.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // every child's read returns now
  return pids;
}

// Checks for an exit without blocking. A child can be reaped only once, so the status is kept in
// info, and callers must pass the same ExitInfo for a pid each time. While the child runs, waitpid
// returns 0 and info stays unchanged.
bool PollExit(pid_t pid, ExitInfo* info) {
  if (info->ended) return true;
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r == pid) {
    info->ended = true;
    info->status = status;
  }
  return info->ended;
}

bool WaitExit(pid_t pid, int timeoutMs, ExitInfo* info) {
  return PollUntil(timeoutMs, [&] { return PollExit(pid, info); });
}

// A process that is still running or was killed by a signal counts as false.
bool EndedWithZero(const ExitInfo& info) {
  return info.ended && WIFEXITED(info.status) && WEXITSTATUS(info.status) == 0;
}

std::string DescribeExit(const ExitInfo& info) {
  if (!info.ended) return "still running";
  if (WIFEXITED(info.status)) return "exit code " + std::to_string(WEXITSTATUS(info.status));
  if (WIFSIGNALED(info.status)) {
    return std::string("killed by signal ") + std::to_string(WTERMSIG(info.status)) + " (" +
           strsignal(WTERMSIG(info.status)) + ")";
  }
  return "ended with status " + std::to_string(info.status);
}

// Asks with SIGTERM, waits up to 3 seconds, then uses SIGKILL. Pass a child that has not been
// reaped yet: until then the kernel keeps its pid from being reused, so the signals reach the
// right process.
void KillAndReap(pid_t pid) {
  // kill gives 0 and negative values a wider meaning: 0 signals the harness's own process group
  // and -1 every process it may signal.
  if (pid <= 0) return;
  ExitInfo info;
  if (PollExit(pid, &info)) return;
  kill(pid, SIGTERM);
  if (WaitExit(pid, 3000, &info)) return;
  kill(pid, SIGKILL);
  WaitExit(pid, 3000, &info);
}

// Reads the resident memory from /proc, so a line "VmRSS:   5120 kB" gives 5120. The result is -1
// if the process is gone or has no such line, as with a zombie.
long ResidentKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

std::vector<XWindow> ViewableClientWindows(const XSession& session, const std::string& wmClass) {
  std::vector<XWindow> out;
  CollectViewable(Dpy(session), DefaultRootWindow(Dpy(session)), wmClass, &out);
  return out;
}

std::string WindowClass(const XSession& session, XWindow window) {
  XClassHint hint{};
  std::string out;
  if (XGetClassHint(Dpy(session), window, &hint) != 0) {
    if (hint.res_class != nullptr) out = hint.res_class;
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  return out;
}

// Returns the UTF-8 title, or an empty string if the window has none. The length of 1024 counts
// 32-bit units, so a title is cut at 4096 bytes.
std::string WindowTitle(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(dpy, window, AtomOf(dpy, "_NET_WM_NAME"), 0, 1024, False,
                         AtomOf(dpy, "UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    out.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return out;
}

long WindowPid(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(dpy, window, AtomOf(dpy, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32 && count == 1) {
    // Xlib hands out format 32 data as an array of long, even where long is 64 bits wide, so the
    // pointer must not be read as a 32-bit type.
    pid = *reinterpret_cast<const long*>(data);
  }
  if (data != nullptr) XFree(data);
  return pid;
}

XWindow TransientFor(const XSession& session, XWindow window) {
  Window owner = 0;
  if (XGetTransientForHint(Dpy(session), window, &owner) == 0) return 0;
  return owner;
}

// Viewable means that the window and all its ancestors are mapped. A window hidden behind another
// still counts as shown, and one that no longer exists does not.
bool IsShown(const XSession& session, XWindow window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(Dpy(session), window, &attributes) == 0) return false;
  return attributes.map_state == IsViewable;
}

bool ClientGeometry(const XSession& session, XWindow window, int* rootX, int* rootY, int* width,
                    int* height) {
  Display* dpy = Dpy(session);
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return false;
  Window child = 0;
  // The attributes give a position relative to the parent, which may be a window manager's frame.
  // Translating the client's own (0, 0) gives root coordinates: a frame at (100, 50) with the
  // client at (1, 20) inside it gives (101, 70).
  if (!XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, rootX, rootY, &child)) {
    return false;
  }
  *width = attributes.width;
  *height = attributes.height;
  return true;
}

// Builds a line for failure messages, such as "viewable, WM_STATE Normal, focus 0x400003".
// Properties the window lacks are left out, and the focus shown is the display's current one,
// whichever window that is.
std::string DescribeWindowState(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  std::string out;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return "no such window";
  out = attributes.map_state == IsViewable   ? "viewable"
        : attributes.map_state == IsUnmapped ? "unmapped"
                                             : "unviewable";
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom wmState = AtomOf(dpy, "WM_STATE");
  if (XGetWindowProperty(dpy, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count >= 1) {
    const long state = *reinterpret_cast<const long*>(data);
    out += state == NormalState   ? ", WM_STATE Normal"
           : state == IconicState ? ", WM_STATE Iconic"
                                  : ", WM_STATE Withdrawn";
  }
  if (data != nullptr) XFree(data);
  // The pointer was just freed, so it is cleared in case the next request fails without setting
  // it.
  data = nullptr;
  if (XGetWindowProperty(dpy, window, AtomOf(dpy, "_NET_WM_STATE"), 0, 32, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    out += ", _NET_WM_STATE";
    for (unsigned long i = 0; i < count; ++i) {
      char* name = XGetAtomName(dpy, reinterpret_cast<const Atom*>(data)[i]);
      if (name != nullptr) {
        out += std::string(" ") + name;
        XFree(name);
      }
    }
  }
  if (data != nullptr) XFree(data);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  char focusText[32];
  std::snprintf(focusText, sizeof focusText, ", focus 0x%lx", focus);
  return out + focusText;
}

// Waits for a viewable window of the given class whose _NET_WM_PID equals pid, and returns 0 on
// timeout. The tree is searched afresh on each try, and the first match wins.
XWindow WaitForWindowOf(const XSession& session, pid_t pid, const std::string& wmClass,
                        int timeoutMs) {
  XWindow found = 0;
  PollUntil(timeoutMs, [&] {
    for (const XWindow w : ViewableClientWindows(session, wmClass)) {
      if (WindowPid(session, w) == pid) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

// Reads a rectangle of the window row by row, so the pixel at column c and row r lands at index r
// * w + c. It returns false with pixels empty if the server refuses, for instance when the
// rectangle reaches outside the window.
bool ReadPixels(const XSession& session, XWindow window, int x, int y, int w, int h,
                std::vector<Rgb>* pixels) {
  Display* dpy = Dpy(session);
  pixels->clear();
  XImage* image = XGetImage(dpy, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const int rs = ShiftOf(image->red_mask), gs = ShiftOf(image->green_mask),
            bs = ShiftOf(image->blue_mask);
  pixels->reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      // Each channel is masked and shifted down. With masks of 8 bits each and red highest,
      // 0x3366cc becomes 51, 102, 204.
      pixels->push_back(Rgb{static_cast<int>((p & image->red_mask) >> rs),
                            static_cast<int>((p & image->green_mask) >> gs),
                            static_cast<int>((p & image->blue_mask) >> bs)});
    }
  }
  XDestroyImage(image);
  return true;
}

bool PixelAt(const XSession& session, XWindow window, int x, int y, Rgb* pixel) {
  std::vector<Rgb> one;
  if (!ReadPixels(session, window, x, y, 1, 1, &one) || one.size() != 1) return false;
  *pixel = one[0];
  return true;
}

// Takes window coordinates and translates them, because XTEST moves the pointer in root
// coordinates. The screen number -1 means the one the pointer is on.
void MovePointer(const XSession& session, XWindow window, int x, int y) {
  Display* dpy = Dpy(session);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(dpy, -1, rx, ry, CurrentTime);
  XSync(dpy, False);
}

void ClickHere(const XSession& session, int button) {
  Display* dpy = Dpy(session);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), False, CurrentTime);
  XSync(dpy, False);
}

// The move has to come first, since XTEST button events happen wherever the pointer is.
void Click(const XSession& session, XWindow window, int x, int y, int button) {
  MovePointer(session, window, x, y);
  ClickHere(session, button);
}

// Types one key by its X name, with Control held if asked. The key goes to whichever window has
// the focus, so give focus beforehand. It returns false, before sending anything, if the name is
// unknown or no key produces it; true doesn't show that a program received the key.
bool PressKey(const XSession& session, const std::string& keysymName, bool control) {
  Display* dpy = Dpy(session);
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code == 0) return false;
  // Shift is needed when the symbol sits on the key's second level and not its first. "A" shares a
  // key with "a", so it gets Shift, while "a" doesn't.
  const bool shift =
      XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym;
  const KeyCode shiftCode = XKeysymToKeycode(dpy, XK_Shift_L);
  const KeyCode controlCode = XKeysymToKeycode(dpy, XK_Control_L);
  if (control) XTestFakeKeyEvent(dpy, controlCode, True, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy, code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy, shiftCode, False, CurrentTime);
  if (control) XTestFakeKeyEvent(dpy, controlCode, False, CurrentTime);
  XSync(dpy, False);
  return true;
}

// Claims both CLIPBOARD and PRIMARY for the given text. The second connection and its window are
// made once and reused, which keeps selection events out of the main connection's queue. Pastes
// are not answered until ServeSelection runs.
bool OfferSelection(XSession* session, const std::string& utf8) {
  if (session->selectionDpy == nullptr) {
    session->selectionDpy = XOpenDisplay(session->display.c_str());
    if (session->selectionDpy == nullptr) return false;
    Display* dpy = session->selectionDpy;
    session->selectionWindow =
        XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  }
  Display* dpy = session->selectionDpy;
  session->offered = utf8;
  XSetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD"), session->selectionWindow, CurrentTime);
  XSetSelectionOwner(dpy, XA_PRIMARY, session->selectionWindow, CurrentTime);
  XSync(dpy, False);
  // XSetSelectionOwner reports no result, so ownership is read back for both selections.
  return XGetSelectionOwner(dpy, XA_PRIMARY) == session->selectionWindow &&
         XGetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD")) == session->selectionWindow;
}

// Answers paste requests until wantData texts have been delivered or the time is up, and returns
// how many this call delivered. With wantData of 0 or less it serves for the whole timeout.
int ServeSelection(XSession* session, int timeoutMs, int wantData) {
  if (session->selectionDpy == nullptr) return 0;
  Display* dpy = session->selectionDpy;
  // The session's counter keeps growing across calls, so a start of 4 and an end of 6 gives 2.
  const int before = session->selectionDataServed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Xlib may already have read events into its own queue, where poll on the socket can't see
    // them, so the queue is emptied before waiting.
    while (XPending(dpy) > 0) {
      XEvent event{};
      XNextEvent(dpy, &event);
      if (event.type == SelectionRequest) AnswerRequest(session, event.xselectionrequest);
    }
    const int served = session->selectionDataServed - before;
    if ((wantData > 0 && served >= wantData) || Clock::now() >= deadline) return served;
    pollfd p{ConnectionNumber(dpy), POLLIN, 0};
    poll(&p, 1, 5);
  }
}

// Requests a close without waiting for it, so the program may still save, ask or refuse. Without a
// window manager the harness sends WM_DELETE_WINDOW itself, as a manager would.
void AskToClose(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  if (WindowManagerRunning(dpy)) {
    // Here the time comes first and the source second, the reverse of _NET_ACTIVE_WINDOW. Source 2
    // marks the request as a direct user action.
    SendRootMessage(dpy, window, "_NET_CLOSE_WINDOW", CurrentTime, 2, 0);
    return;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = AtomOf(dpy, "WM_PROTOCOLS");
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(AtomOf(dpy, "WM_DELETE_WINDOW"));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, window, False, NoEventMask, &event);
  XSync(dpy, False);
}

// Doesn't wait for the change, so poll HasFocus before sending keys.
void GiveFocus(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  if (WindowManagerRunning(dpy)) {
    SendRootMessage(dpy, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
  } else {
    XSetInputFocus(dpy, window, RevertToPointerRoot, CurrentTime);
    XSync(dpy, False);
  }
}

// Climbs from the focused window towards the root, so focus on a child inside the window counts
// too.
bool HasFocus(const XSession& session, XWindow window) {
  Display* dpy = Dpy(session);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  // None and PointerRoot are special values rather than windows, so there is no tree to climb.
  while (focus != 0 && focus != PointerRoot) {
    if (focus == window) return true;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, focus, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    if (parent == root) return false;
    focus = parent;
  }
  return false;
}

// XIconifyWindow merely sends a request to the root, so without a window manager this normally
// times out and returns false. A window that disappears meanwhile also counts as no longer shown.
bool Iconify(const XSession& session, XWindow window, int timeoutMs) {
  Display* dpy = Dpy(session);
  XIconifyWindow(dpy, window, DefaultScreen(dpy));
  XSync(dpy, False);
  return PollUntil(timeoutMs, [&] { return !IsShown(session, window); });
}

// Tries the window manager for half the timeout, then maps the window directly and waits for the
// full timeout. With 2000 ms the whole call can therefore take about 3 seconds.
bool Restore(const XSession& session, XWindow window, int timeoutMs) {
  Display* dpy = Dpy(session);
  if (WindowManagerRunning(dpy)) {
    SendRootMessage(dpy, window, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
    if (PollUntil(timeoutMs / 2, [&] { return IsShown(session, window); })) return true;
  }
  XMapWindow(dpy, window);
  XSync(dpy, False);
  return PollUntil(timeoutMs, [&] { return IsShown(session, window); });
}

// Lays a black window over a rectangle and removes it again, so that the program has to repaint
// what was hidden. Width and height must be above zero, because X rejects empty windows.
void CoverAndUncover(const XSession& session, XWindow window, int x, int y, int w, int h) {
  Display* dpy = Dpy(session);
  int rx = 0, ry = 0;
  Window child = 0;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  XSetWindowAttributes attributes{};
  // Override-redirect keeps the window manager from framing or moving the cover, so it lands
  // exactly on the translated position.
  attributes.override_redirect = True;
  attributes.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
  const Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), rx, ry, static_cast<unsigned>(w),
                                     static_cast<unsigned>(h), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(dpy, cover);
  XSync(dpy, False);
  // Gives the cover time to appear before it is destroyed; the call goes on after 500 ms either
  // way.
  PollUntil(500, [&] { return IsShown(session, cover); });
  XDestroyWindow(dpy, cover);
  XSync(dpy, False);
}

}  // namespace quindo::soak
