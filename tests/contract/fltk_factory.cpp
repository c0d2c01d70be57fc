// The contract on the FLTK backend in a private Xvfb: the probe reads the window's pixels back
// through the X server and acts as the user through XTEST, as tests/x11 does.
#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/backends.h"
#include "platform/text_encoding.h"
#include "tests/contract/contract.h"
#include "tests/support/x_session_environment.h"

namespace quindo::contract {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
// The work area that the probe publishes as a window manager with a panel at the top would.
constexpr RECT kWorkArea{0, 24, kScreenWidth, kScreenHeight};
// How far each channel of an antialiased glyph's pixel may stray from the text colour.
constexpr int kGlyphTolerance = 80;
// A text shows as more pixels of its colour than a stray edge of antialiasing gives.
constexpr int kGlyphPixels = 5;
constexpr double kPatience = 10.0;  // seconds for an answer to come back through the server

// The one X session of the program, started by the first FLTK case (a run of the other backends'
// cases starts none) and ended after the last case.
class SessionOnDemand final : public xtest::SessionEnvironment {
 public:
  using SessionEnvironment::SessionEnvironment;
  void SetUp() override {}
  xtest::XSession* Started() {
    if (session() == nullptr) SessionEnvironment::SetUp();
    return session();
  }
};

SessionOnDemand* const g_environment = static_cast<SessionOnDemand*>(
    ::testing::AddGlobalTestEnvironment(new SessionOnDemand(kScreenWidth, kScreenHeight)));
xtest::XSession* Session() { return g_environment->session(); }

COLORREF AsColorref(const xtest::Rgb& c) {
  return static_cast<COLORREF>(c.r) | (static_cast<COLORREF>(c.g) << 8) |
         (static_cast<COLORREF>(c.b) << 16);
}

bool Near(const xtest::Rgb& pixel, COLORREF colour) {
  const auto close = [](int a, unsigned b) {
    return std::abs(a - static_cast<int>(b & 0xFF)) <= kGlyphTolerance;
  };
  return close(pixel.r, colour) && close(pixel.g, colour >> 8) && close(pixel.b, colour >> 16);
}

// A connection of the user's own to the session's server, for a close: the session's may be in
// use by the thread that answers a message box.
class UserConnection {
 public:
  UserConnection() : display_(XOpenDisplay(Session()->name().c_str())) {}
  ~UserConnection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  UserConnection(const UserConnection&) = delete;
  UserConnection& operator=(const UserConnection&) = delete;

  void SendDeleteWindow(Window window) {
    if (display_ == nullptr) return;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
  }
  void GrabKeyboard() {
    if (display_ == nullptr) return;
    XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync,
                  CurrentTime);
    XSync(display_, False);
  }
  void UngrabKeyboard() {
    if (display_ == nullptr) return;
    XUngrabKeyboard(display_, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

class FltkProbe final : public Probe {
 public:
  explicit FltkProbe(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}
  ~FltkProbe() override {
    if (user_.joinable()) user_.join();
    if (otherProgram_ != 0) {
      XDestroyWindow(Session()->display(), otherProgram_);
      XSync(Session()->display(), False);
    }
  }

  Backend* backend() override { return backend_.get(); }

  // Runs the toolkit's loop on this thread's own connection only: the session's connection may
  // be in use by the thread that answers a message box.
  bool Pump(const std::function<bool()>& done, double seconds) override {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      Fl::wait(0.005);
      XSync(fl_display, False);
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
    }
  }

  COLORREF ColourAt(HWND window, int x, int y) override {
    const Origin o = OriginOf(window);
    XSync(fl_display, False);
    return AsColorref(Session()->Pixel(o.x + x, o.y + y));
  }

  bool TextShownIn(HWND window, const RECT& area, COLORREF colour) override {
    const Origin o = OriginOf(window);
    XSync(fl_display, False);
    const xtest::Image image = Session()->Capture(o.x + area.left, o.y + area.top,
                                                  area.right - area.left, area.bottom - area.top);
    return image.Count([&](const xtest::Rgb& c) { return Near(c, colour); }) > kGlyphPixels;
  }

  void ClickControl(HWND window, HWND, const RECT& place) override {
    const Origin o = OriginOf(window);
    Session()->Click(o.x + (place.left + place.right) / 2, o.y + (place.top + place.bottom) / 2);
  }

  void TypeInto(HWND window, HWND control, const RECT& place, const std::string& text) override {
    ClickControl(window, control, place);
    Session()->Type(Cp932ToUtf8(text));
  }
  std::optional<bool> InputMethodComposesFor(HWND) override { return std::nullopt; }
  bool Shown(HWND window) override {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(Session()->display(), HandleToULong(window), &attributes) != 0 &&
           attributes.map_state == IsViewable;
  }

  void PressAt(HWND window, int x, int y) override {
    const Origin o = OriginOf(window);
    Session()->Click(o.x + x, o.y + y);
  }

  void Uncover(HWND window) override {
    const Origin o = OriginOf(window);
    const Window cover = Session()->MapCover(o.x + 300, o.y + 10, 20, 20);
    Session()->Unmap(cover);
  }

  void CloseBox(HWND window) override {
    UserConnection user;
    user.SendDeleteWindow(HandleToULong(window));
  }

  // What openbox does for its Alt+F4 binding: the key's press starts a grab of the keyboard
  // (the window hears a FocusOut of the grab, though its focus stays), the window is sent
  // WM_DELETE_WINDOW, and the release ends the grab.
  void PressAltF4(HWND window) override {
    UserConnection user;
    user.GrabKeyboard();
    user.SendDeleteWindow(HandleToULong(window));
    user.UngrabKeyboard();
  }

  // A user on another thread: waits for the box on screen, uncovers the owner, presses Return.
  void AnswerNextMessageBox(HWND owner, const std::string& caption) override {
    answered_ = AnsweredBox{};
    const Window ownerId = HandleToULong(owner);
    const Origin o = OriginOf(owner);
    const std::string title = Cp932ToUtf8(caption);
    user_ = std::thread([this, ownerId, o, title] {
      std::optional<Window> box;
      Session()->WaitUntil(
          [&] {
            for (const Window w : Session()->ClientWindows(getpid(), title)) {
              if (Session()->Viewable(w)) box = w;
            }
            return box.has_value();
          },
          15.0);
      if (!box) return;
      answered_.shown = true;
      answered_.ownedByTheWindow = Session()->TransientFor(*box) == ownerId;
      const Window cover = Session()->MapCover(o.x, o.y, 100, 100);
      Session()->Unmap(cover);
      Session()->WaitUntil([] { return false; }, 0.3);
      Session()->Key(XK_Return);
    });
  }

  AnsweredBox MessageBoxAnswered() override {
    if (user_.joinable()) user_.join();
    return answered_;
  }

  void RightClickAt(HWND window, int x, int y) override {
    const Origin o = OriginOf(window);
    Session()->Click(o.x + x, o.y + y, 3);
  }

  void RightClickControl(HWND window, HWND, const RECT& place) override {
    const Origin o = OriginOf(window);
    Session()->Click(o.x + (place.left + place.right) / 2, o.y + (place.top + place.bottom) / 2, 3);
  }

  void PressContextMenuKey(HWND window, bool shiftF10) override {
    Session()->GiveFocus(HandleToULong(window));
    Session()->Key(shiftF10 ? XK_F10 : XK_Menu, shiftF10);
  }

  // A user on another thread: waits for a new window on screen (the menu), then clicks into its
  // first item or presses Escape.
  void AnswerNextPopupMenu(bool choose) override {
    OnNextMenu([choose](Window menu) {
      if (choose) {
        ClickFirstItem(menu);
      } else {
        Session()->Key(XK_Escape);
      }
    });
  }

  // The owner is uncovered (a cover mapped over it and taken away), then, once the menu should be
  // gone or has stayed too long, its first item is clicked where it still shows.
  void UncoverWhileNextPopupMenuIsOpen(HWND owner) override {
    const Origin o = OriginOf(owner);
    OnNextMenu([o](Window menu) {
      const Window cover = Session()->MapCover(o.x + 300, o.y + 10, 20, 20);
      Session()->Unmap(cover);
      XDestroyWindow(Session()->display(), cover);
      if (!Session()->WaitUntil([&] { return !Session()->Viewable(menu); }, kPatience)) {
        ClickFirstItem(menu);
      }
    });
  }

  void TakeClipboardAsAnotherProgram() override {
    if (user_.joinable()) user_.join();
    Display* display = Session()->display();
    if (otherProgram_ == 0) {
      otherProgram_ = XCreateSimpleWindow(display, Session()->root(), 0, 0, 1, 1, 0, 0, 0);
    }
    for (const char* selection : {"CLIPBOARD", "PRIMARY"}) {
      XSetSelectionOwner(display, XInternAtom(display, selection, False), otherProgram_,
                         CurrentTime);
    }
    XSync(display, False);
  }

  bool PopupMenuAnswered() override {
    if (user_.joinable()) user_.join();
    return menuShown_;
  }

  // Asks the X server for the CLIPBOARD as UTF-8, as another program's paste does, while the
  // toolkit's loop answers for the backend that owns it.
  std::optional<std::string> ClipboardText() override {
    if (user_.joinable()) user_.join();
    Display* display = Session()->display();
    const Window asker = XCreateSimpleWindow(display, Session()->root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "QUINDO_CONTRACT_PASTE", False);
    XConvertSelection(display, clipboard, utf8, property, asker, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    bool answered = false;
    Pump(
        [&] {
          XEvent event;
          if (XCheckTypedWindowEvent(display, asker, SelectionNotify, &event) == 0) return false;
          answered = true;
          if (event.xselection.property == 0) return true;
          Atom type = 0;
          int format = 0;
          unsigned long count = 0, after = 0;
          unsigned char* data = nullptr;
          if (XGetWindowProperty(display, asker, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                 &format, &count, &after, &data) == 0 &&
              data != nullptr) {
            text = Utf8ToCp932(std::string(reinterpret_cast<const char*>(data), count));
          }
          if (data != nullptr) XFree(data);
          return true;
        },
        kPatience);
    XDestroyWindow(display, asker);
    XFlush(display);
    return answered ? text : std::nullopt;
  }

 private:
  struct Origin {
    int x = 0, y = 0;
  };

  Origin OriginOf(HWND window) {
    Origin o;
    int width = 0, height = 0;
    XSync(fl_display, False);
    Session()->ClientGeometry(HandleToULong(window), &o.x, &o.y, &width, &height);
    return o;
  }

  // Runs `answer` on the user's thread once a new window (the menu) is on screen.
  void OnNextMenu(std::function<void(Window)> answer) {
    if (user_.joinable()) user_.join();
    menuShown_ = false;
    const std::vector<Window> before = Session()->StackingOrder();
    user_ = std::thread([this, answer = std::move(answer), before] {
      std::optional<Window> menu;
      Session()->WaitUntil(
          [&] {
            for (const Window w : Session()->StackingOrder()) {
              if (std::find(before.begin(), before.end(), w) == before.end() &&
                  Session()->Viewable(w)) {
                menu = w;
              }
            }
            return menu.has_value();
          },
          15.0);
      if (!menu) return;
      menuShown_ = true;
      answer(*menu);
    });
  }

  static void ClickFirstItem(Window menu) {
    Display* display = Session()->display();
    Window root = 0, child = 0;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, menu, &root, &x, &y, &width, &height, &border, &depth);
    XTranslateCoordinates(display, menu, root, 0, 0, &rootX, &rootY, &child);
    Session()->Click(rootX + 12, rootY + 10);  // inside the first item
  }

  std::unique_ptr<Backend> backend_;
  std::thread user_;
  AnsweredBox answered_;
  bool menuShown_ = false;
  Window otherProgram_ = 0;  // the window of "another program" that takes the selections
};

// _NET_WORKAREA on the root, for the one desktop, as x, y, width and height.
std::unique_ptr<Probe> MakeFltkProbe() {
  if (g_environment->Started() == nullptr) return nullptr;
  Session()->PublishWorkArea(kWorkArea.left, kWorkArea.top, kWorkArea.right - kWorkArea.left,
                             kWorkArea.bottom - kWorkArea.top);
  std::unique_ptr<Backend> backend = MakeBackend("fltk", kCommandLine);
  if (!backend) return nullptr;
  return std::make_unique<FltkProbe>(std::move(backend));
}

constexpr ScreenSize kScreen{kScreenWidth, kScreenHeight};
const bool kRegistered = RegisterProbeFactory({"fltk", MakeFltkProbe, kScreen, kWorkArea});

}  // namespace
}  // namespace quindo::contract
