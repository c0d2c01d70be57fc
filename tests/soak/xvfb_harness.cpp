#include "tests/soak/xvfb_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/x11/x_session.h"

namespace quindo::soak {
namespace {

using Clock = std::chrono::steady_clock;

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Atom AtomOf(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

// The session's display and `runtimeDir` (none when empty) for a program started in it.
std::map<std::string, std::string> ChildEnvironment(const XSession& session,
                                                    const std::string& runtimeDir) {
  return {{"DISPLAY", session.x->name()}, {"XDG_RUNTIME_DIR", runtimeDir}};
}

// A point of `window` in root coordinates.
void ToRoot(const XSession& session, XWindow window, int x, int y, int* rootX, int* rootY) {
  Window child = 0;
  XTranslateCoordinates(session.x->display(), window, session.x->root(), x, y, rootX, rootY,
                        &child);
}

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
    reply.xselection.property = None;
  }
  XSendEvent(dpy, request.requestor, False, 0, &reply);
  XFlush(dpy);
}

}  // namespace

XSession::XSession() = default;
XSession::XSession(XSession&&) noexcept = default;
XSession& XSession::operator=(XSession&&) noexcept = default;
XSession::~XSession() = default;

bool PollUntil(int timeoutMs, const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    SleepMs(5);
  }
}

std::string MakePrivateDir(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  std::string pattern = base + "/quindo-soak-" + tag + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  chmod(pattern.c_str(), 0700);
  return pattern;
}

void RemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  DIR* d = opendir(dir.c_str());
  if (d != nullptr) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = dir + "/" + name;
      struct stat info {};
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

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool StartXSession(bool withWindowManager, XSession* session, std::string* error) {
  *session = XSession{};
  session->x = std::make_unique<xtest::XSession>(1920, 1080);
  if (!session->x->ok()) {
    *error = "Xvfb did not start: " + ReadWholeFile(session->x->directory() + "/xvfb.err");
    StopXSession(session);
    return false;
  }
  int event = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(session->x->display(), &event, &errorBase, &major, &minor)) {
    *error = "the X server has no XTEST";
    StopXSession(session);
    return false;
  }
  if (withWindowManager) {
    if (!session->x->StartWindowManager(15.0)) {
      *error = "openbox did not start: " + ReadWholeFile(session->x->directory() + "/openbox.err");
      StopXSession(session);
      return false;
    }
    session->windowManager = true;
  }
  return true;
}

void StopXSession(XSession* session) {
  if (session->selectionDpy != nullptr) XCloseDisplay(session->selectionDpy);
  session->selectionDpy = nullptr;
  session->x.reset();
  session->windowManager = false;
}

pid_t Launch(const XSession& session, const std::vector<std::string>& argv,
             const std::string& runtimeDir, const std::string& logPath) {
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    xtest::ExecInChild(parent, argv, ChildEnvironment(session, runtimeDir), logPath, logPath, true);
  }
  return pid;
}

std::vector<pid_t> LaunchTogether(const XSession& session, const std::vector<std::string>& argv,
                                  const std::string& runtimeDir, const std::string& logPath,
                                  int count) {
  std::vector<pid_t> pids;
  int gate[2];
  if (pipe(gate) != 0) return pids;
  const pid_t parent = getpid();
  for (int i = 0; i < count; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(gate[1]);
      char c = 0;
      while (read(gate[0], &c, 1) < 0 && errno == EINTR) {
      }
      close(gate[0]);
      xtest::ExecInChild(parent, argv, ChildEnvironment(session, runtimeDir), logPath, logPath,
                         true);
    }
    if (pid > 0) pids.push_back(pid);
  }
  close(gate[0]);
  close(gate[1]);  // every child's read returns now
  return pids;
}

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

void KillAndReap(pid_t pid) {
  if (pid <= 0) return;
  ExitInfo info;
  if (PollExit(pid, &info)) return;
  kill(pid, SIGTERM);
  if (WaitExit(pid, 3000, &info)) return;
  kill(pid, SIGKILL);
  WaitExit(pid, 3000, &info);
}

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
  for (const Window window : session.x->ViewableWindows()) {
    XClassHint hint{};
    if (XGetClassHint(session.x->display(), window, &hint) == 0) continue;
    const bool match = wmClass.empty() || (hint.res_class != nullptr && wmClass == hint.res_class);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    if (match) out.push_back(window);
  }
  return out;
}

std::string WindowClass(const XSession& session, XWindow window) {
  return session.x->ClassName(window);
}

std::string WindowTitle(const XSession& session, XWindow window) {
  return session.x->Title(window);
}

long WindowPid(const XSession& session, XWindow window) { return session.x->Pid(window); }

XWindow TransientFor(const XSession& session, XWindow window) {
  return session.x->TransientFor(window).value_or(0);
}

bool IsShown(const XSession& session, XWindow window) { return session.x->Viewable(window); }

bool ClientGeometry(const XSession& session, XWindow window, int* rootX, int* rootY, int* width,
                    int* height) {
  return session.x->ClientGeometry(window, rootX, rootY, width, height);
}

std::string DescribeWindowState(const XSession& session, XWindow window) {
  Display* dpy = session.x->display();
  std::string out;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(dpy, window, &attributes) == 0) return "no such window";
  out = attributes.map_state == IsViewable   ? "viewable"
        : attributes.map_state == IsUnmapped ? "unmapped"
                                             : "unviewable";
  const long state = session.x->WmState(window);
  if (state >= 0) {
    out += state == NormalState   ? ", WM_STATE Normal"
           : state == IconicState ? ", WM_STATE Iconic"
                                  : ", WM_STATE Withdrawn";
  }
  const std::vector<std::string> netState = session.x->NetWmState(window);
  if (!netState.empty()) out += ", _NET_WM_STATE";
  for (const std::string& name : netState) out += " " + name;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  char focusText[32];
  std::snprintf(focusText, sizeof focusText, ", focus 0x%lx", focus);
  return out + focusText;
}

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

bool ReadPixels(const XSession& session, XWindow window, int x, int y, int w, int h,
                std::vector<Rgb>* pixels) {
  pixels->clear();
  const xtest::Image image = session.x->Capture(window, x, y, w, h);
  if (image.pixels.empty()) return false;
  pixels->reserve(image.pixels.size());
  for (const xtest::Rgb& p : image.pixels) pixels->push_back(Rgb{p.r, p.g, p.b});
  return true;
}

bool PixelAt(const XSession& session, XWindow window, int x, int y, Rgb* pixel) {
  std::vector<Rgb> one;
  if (!ReadPixels(session, window, x, y, 1, 1, &one) || one.size() != 1) return false;
  *pixel = one[0];
  return true;
}

void MovePointer(const XSession& session, XWindow window, int x, int y) {
  int rx = 0, ry = 0;
  ToRoot(session, window, x, y, &rx, &ry);
  session.x->MoveTo(rx, ry);
}

void ClickHere(const XSession& session, int button) {
  Display* dpy = session.x->display();
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), False, CurrentTime);
  XSync(dpy, False);
}

void Click(const XSession& session, XWindow window, int x, int y, int button) {
  int rx = 0, ry = 0;
  ToRoot(session, window, x, y, &rx, &ry);
  session.x->Click(rx, ry, static_cast<unsigned>(button));
}

bool PressKey(const XSession& session, const std::string& keysymName, bool control) {
  Display* dpy = session.x->display();
  const KeySym sym = XStringToKeysym(keysymName.c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(dpy, sym);
  if (code == 0) return false;
  const bool shift =
      XkbKeycodeToKeysym(dpy, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy, code, 0, 1) == sym;
  session.x->Key(sym, shift, control);
  return true;
}

bool OfferSelection(XSession* session, const std::string& utf8) {
  if (session->selectionDpy == nullptr) {
    session->selectionDpy = XOpenDisplay(session->x->name().c_str());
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
  return XGetSelectionOwner(dpy, XA_PRIMARY) == session->selectionWindow &&
         XGetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD")) == session->selectionWindow;
}

int ServeSelection(XSession* session, int timeoutMs, int wantData) {
  if (session->selectionDpy == nullptr) return 0;
  Display* dpy = session->selectionDpy;
  const int before = session->selectionDataServed;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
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

void AskToClose(const XSession& session, XWindow window) {
  if (session.windowManager) {
    session.x->RequestClose(window);
  } else {
    session.x->SendDeleteWindow(window);
  }
}

void GiveFocus(const XSession& session, XWindow window) {
  if (session.windowManager) {
    session.x->Activate(window);
  } else {
    XSetInputFocus(session.x->display(), window, RevertToPointerRoot, CurrentTime);
    XSync(session.x->display(), False);
  }
}

bool HasFocus(const XSession& session, XWindow window) {
  Display* dpy = session.x->display();
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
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

bool Iconify(const XSession& session, XWindow window, int timeoutMs) {
  session.x->Iconify(window);
  return PollUntil(timeoutMs, [&] { return !IsShown(session, window); });
}

bool Restore(const XSession& session, XWindow window, int timeoutMs) {
  if (session.windowManager) {
    session.x->Activate(window);
    if (PollUntil(timeoutMs / 2, [&] { return IsShown(session, window); })) return true;
  }
  XMapWindow(session.x->display(), window);
  XSync(session.x->display(), False);
  return PollUntil(timeoutMs, [&] { return IsShown(session, window); });
}

void CoverAndUncover(const XSession& session, XWindow window, int x, int y, int w, int h) {
  int rx = 0, ry = 0;
  ToRoot(session, window, x, y, &rx, &ry);
  const Window cover = session.x->MapCover(rx, ry, w, h);
  XDestroyWindow(session.x->display(), cover);
  XSync(session.x->display(), False);
}

}  // namespace quindo::soak
