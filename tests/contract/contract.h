// The backend contract: what the shell relies on from any backend, stated once in the shell's own
// terms (contract_test.cpp), and the probe through which each backend is read and driven.
//
// The suite runs over every entry of the table of backends (app/backends.h), each backend made
// and probed by the one factory registered under its name: a backend of the table with no
// factory fails every case, and so does one whose MissingOperations() is not empty after a case
// (an operation of platform/operations.h it does not have). A factory file,
// tests/contract/<name>_factory.cpp, holds a class derived from Probe whose operations read what
// the backend shows (the pixels of the window, or a recorder's records) and act as the user would
// (the window system's own input, or the recorder's scripted events), and registers it:
//
//   const bool kRegistered = RegisterProbeFactory({"name", MakeNameProbe, {w, h}, {0, 0, w, h}});
//
// with the screen size and work area the backend will report. tests/contract/CMakeLists.txt
// builds the suite and every factory of the build's backends into one program; a backend that
// needs a server or an emulator runs there as one test of its own (FLTK in a private Xvfb, Win32
// under Wine in the Windows stage), every other backend's cases in the ordinary run.
// A case that one backend cannot pass is a difference to mend in that backend, not a case to
// leave out; the probe only reads and drives, it never decides what a case expects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace quindo::contract {

// What the user saw of the message box that the probe answered.
struct AnsweredBox {
  bool shown = false;  // a box with the asked caption was on screen while MessageBoxA ran
  bool ownedByTheWindow = false;  // it belonged to the owner given to MessageBoxA (modal to it)
};

// A backend under test with the means to read what it shows and to act as the user. Points and
// rectangles are in the client coordinates of the top-level window `window`; a control is named
// by its handle and by the rectangle it was created with.
class Probe {
 public:
  virtual ~Probe() = default;

  virtual Backend* backend() = 0;

  // Lets the backend deliver what the window system has for it until `done` holds or `seconds`
  // pass; false on the timeout. A backend whose events arrive synchronously only delivers what
  // is pending (a paint after showing) and asks `done` once.
  virtual bool Pump(const std::function<bool()>& done, double seconds) = 0;

  // The colour on screen at a point of the client area.
  virtual COLORREF ColourAt(HWND window, int x, int y) = 0;
  // Whether text of `colour` is on screen inside `area`.
  virtual bool TextShownIn(HWND window, const RECT& area, COLORREF colour) = 0;

  // The user's actions. Each returns once the action is under way; Pump until its effect.
  virtual void ClickControl(HWND window, HWND control, const RECT& place) = 0;
  // Types cp932 text: each character as the key that types it, as an input method commits it
  // when no key does (a full-width digit), DEL as the key that types it (Ctrl+Backspace on
  // Windows, Delete on X).
  virtual void TypeInto(HWND window, HWND control, const RECT& place, const std::string& text) = 0;
  // Whether an input method would compose for the control; none where the window system gives
  // a program no say for one field (the backend then takes what the method commits).
  virtual std::optional<bool> InputMethodComposesFor(HWND control) = 0;
  // Whether the top-level window is on the screen (shown, not hidden), as the window system has it.
  virtual bool Shown(HWND window) = 0;
  virtual void PressAt(HWND window, int x, int y) = 0;
  // Another window covered part of the client area and is gone again.
  virtual void Uncover(HWND window) = 0;
  // The window's close box.
  virtual void CloseBox(HWND window) = 0;
  // Alt+F4 pressed while the window is active, as the window system turns it into a close: the
  // window manager holds the keyboard while it acts on its binding (X), or the system key's
  // default handling asks the window to close (Windows).
  virtual void PressAltF4(HWND window) = 0;

  // A click of the right button: on a point of the client area, or on a control.
  virtual void RightClickAt(HWND window, int x, int y) = 0;
  virtual void RightClickControl(HWND window, HWND control, const RECT& place) = 0;
  // Shift+F10 (`shiftF10`) or the menu key, pressed and released while the window is active,
  // its keyboard focus where the last action left it (on the window itself, or on a button
  // that was clicked).
  virtual void PressContextMenuKey(HWND window, bool shiftF10) = 0;

  // Arranges that the next popup menu is answered while it is open: the user picks its first
  // item (`choose`) or dismisses it (Escape).
  virtual void AnswerNextPopupMenu(bool choose) = 0;
  // Arranges that once the next popup menu is on screen, `owner` is uncovered once (so that it
  // must repaint while the menu is open); should the menu still be open once the owner has
  // repainted, the user then picks its first item.
  virtual void UncoverWhileNextPopupMenuIsOpen(HWND owner) = 0;
  // After TrackPopupMenu has returned: whether that menu was on screen.
  virtual bool PopupMenuAnswered() = 0;

  // Another program puts text of its own on the clipboard (on X it takes the clipboard and the
  // primary selection).
  virtual void TakeClipboardAsAnotherProgram() = 0;

  // The text another program would paste from the clipboard now, as cp932 with LF line ends
  // (a system whose text has other line ends has them turned into LF); none when empty.
  virtual std::optional<std::string> ClipboardText() = 0;

  // Arranges that the next message box with `caption` (cp932) is answered: while it is open the
  // owner is uncovered once (so that it must repaint), then the user presses OK.
  virtual void AnswerNextMessageBox(HWND owner, const std::string& caption) = 0;
  // After MessageBoxA has returned: what the user saw of that box.
  virtual AnsweredBox MessageBoxAnswered() = 0;
};

struct ScreenSize {
  int width = 0, height = 0;
};

// The command line every factory makes its backend with (cp932): the program's path with a
// blank, then keys as a user gives them.
inline constexpr const char* kCommandLine =
    "\"/opt/Quindo 3/quindo\" /Sex=M /Age=45 /Setake=170 /VC=4000 /\x94\x4E\x97\xEE";  // 年齢

struct ProbeFactory {
  std::string_view backend;  // its name in the table of backends
  // The backend of that name, made with kCommandLine, and its probe; null when it cannot run.
  std::unique_ptr<Probe> (*make)();
  ScreenSize screen;  // what GetSystemMetrics must report for this backend's screen
  RECT workArea;      // what SPI_GETWORKAREA must report: the screen less what its panels hold
};

// Registers a factory under its backend's name (before main: a namespace-scope initializer);
// true, so that its result can initialise that variable.
bool RegisterProbeFactory(const ProbeFactory& factory);
// The factory of the backend of that name, or null when this program has none.
const ProbeFactory* FindProbeFactory(std::string_view backend);

// A case for one backend of the table, named by its name.
class BackendContract : public ::testing::TestWithParam<std::string_view> {
 protected:
  void SetUp() override;
  void TearDown() override;

  Probe& probe() { return *probe_; }
  const ProbeFactory& factory() const { return *factory_; }

 private:
  const ProbeFactory* factory_ = nullptr;
  std::unique_ptr<Probe> probe_;
};

}  // namespace quindo::contract
