// The main window and its controls as records: classes, creation and destruction, texts, styles,
// position and showing, and the calls that reach another instance's window.
#include "platform/emulation.h"
#include "platform/headless/headless_state.h"
#include "platform/text_encoding.h"

namespace quindo::headless {
namespace {

// Where and how large a window made with CW_USEDEFAULT starts.
constexpr int kDefaultX = 24;
constexpr int kDefaultY = 24;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

std::string TextOf(LPARAM text) {
  const char* p = reinterpret_cast<const char*>(text);
  return p ? std::string(p) : std::string();
}

// An edit control keeps its text in Unicode, as the real ones do: a byte that is no cp932
// character comes back as "?", a character with two codes as the one Unicode gives back.
std::string AsEditHoldsIt(std::string_view cp932) { return Utf8ToCp932(Cp932ToUtf8(cp932)); }

}  // namespace

const HeadlessBackend::State::WindowClass* HeadlessBackend::State::FindClass(
    std::string_view name) const {
  for (const WindowClass& c : classes) {
    if (emulation::SameClassName(c.name, name)) return &c;
  }
  return nullptr;
}

ControlRecord* HeadlessBackend::State::ControlByHandle(HWND window) {
  if (window == nullptr) return nullptr;
  for (ControlRecord& c : controls) {
    if (c.handle == window) return &c;
  }
  return nullptr;
}

ControlRecord* HeadlessBackend::State::ControlById(int id) {
  if (id == 0) return nullptr;
  for (ControlRecord& c : controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

RECT HeadlessBackend::State::Client() const {
  RECT r;
  r.right = emulation::ClientWidthOf(main.style, main.width);
  r.bottom = emulation::ClientHeightOf(main.style, main.height);
  return r;
}

POINT HeadlessBackend::State::ClientToScreen(int x, int y) const {
  return POINT{main.position.x + kFixedFrameLeft + x, main.position.y + kFixedFrameTop + y};
}

void HeadlessBackend::State::Invalidate() {
  main.paintPending = true;
  main.erasePending = true;
  main.paintOffered = false;
}

void HeadlessBackend::State::SetVisible(bool visible) {
  if (visible && !main.position.visible) Invalidate();
  main.position.visible = visible;
}

void HeadlessBackend::State::ApplyShow(int command) {
  if (emulation::MinimisesWindow(command)) {
    main.minimised = true;
    SetVisible(true);
    return;
  }
  switch (command) {
    case SW_HIDE:
      SetVisible(false);
      return;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      if (main.minimised) Invalidate();
      main.minimised = false;
      SetVisible(true);
      return;
    default:
      SetVisible(true);
      return;
  }
}

void HeadlessBackend::State::ApplyPosition(HWND insertAfter, int x, int y, int cx, int cy,
                                           UINT flags) {
  if ((flags & SWP_NOMOVE) == 0) {
    main.position.x = x;
    main.position.y = y;
  }
  if ((flags & SWP_NOSIZE) == 0) {
    main.width = std::max(0, cx);
    main.height = std::max(0, cy);
  }
  if ((flags & SWP_NOZORDER) == 0) {
    if (insertAfter == HWND_TOPMOST) main.topMost = true;
    if (insertAfter == HWND_NOTOPMOST) main.topMost = false;
  }
  if ((flags & SWP_SHOWWINDOW) != 0) SetVisible(true);
  if ((flags & SWP_HIDEWINDOW) != 0) SetVisible(false);
}

HeadlessBackend::State* HeadlessBackend::State::OwnerOf(HWND window) {
  if (!space || window == nullptr) return nullptr;
  for (HeadlessBackend* member : space->members) {
    if (member == self) continue;
    State& other = *member->state_;
    if (other.IsMain(window)) return &other;
  }
  return nullptr;
}

void HeadlessBackend::State::ResetWindow() {
  main.exists = false;
  main.destroying = false;
  main.position.visible = false;
  main.minimised = false;
  main.paintPending = main.erasePending = main.paintOffered = false;
  controls.clear();
  focus = 0;
  dcs.clear();
  main.windowDc = nullptr;
}

HWND HeadlessBackend::MainWindow() const {
  return state_->main.exists ? state_->main.handle : nullptr;
}

bool HeadlessBackend::MainWindowExists() const { return state_->main.exists; }

std::string HeadlessBackend::WindowTitle() const { return state_->main.title; }

std::string HeadlessBackend::WindowClassName() const { return state_->main.className; }

WindowPosition HeadlessBackend::Position() const { return state_->main.position; }

const std::vector<ControlRecord>& HeadlessBackend::Controls() const { return state_->controls; }

const ControlRecord* HeadlessBackend::Control(int id) const {
  for (const ControlRecord& c : state_->controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

const std::vector<ForeignCall>& HeadlessBackend::ForeignCalls() const {
  return state_->foreignCalls;
}

RECT HeadlessBackend::ClientRect() const { return state_->Client(); }

bool HeadlessBackend::TopMost() const { return state_->main.topMost; }

bool HeadlessBackend::Minimised() const { return state_->main.minimised; }

int HeadlessBackend::RaisedCount() const { return state_->raisedCount; }

ATOM HeadlessBackend::RegisterClassExA(const WNDCLASSEXA* windowClass) {
  State& s = *state_;
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr) {
    return 0;
  }
  const std::string name = windowClass->lpszClassName;
  if (emulation::ControlClassOf(name) || s.FindClass(name) != nullptr) return 0;
  s.classes.push_back(State::WindowClass{name, windowClass->lpfnWndProc, windowClass->style,
                                         windowClass->hbrBackground});
  return static_cast<ATOM>(0xC000 + s.classes.size());
}

HWND HeadlessBackend::CreateWindowExA(DWORD exStyle, const char* className, const char* windowName,
                                      DWORD style, int x, int y, int width, int height, HWND parent,
                                      HMENU menu, HINSTANCE, void*) {
  State& s = *state_;
  if (className == nullptr) return nullptr;
  const std::string name = className;

  if (const auto controlClass = emulation::ControlClassOf(name)) {
    if (!s.IsMain(parent)) return nullptr;
    ControlRecord control;
    control.id = static_cast<int>(menu);
    control.className = *controlClass == emulation::ControlClass::Edit     ? "EDIT"
                        : *controlClass == emulation::ControlClass::Static ? "STATIC"
                                                                           : "BUTTON";
    control.text = windowName ? windowName : "";
    if (IsEdit(control)) control.text = AsEditHoldsIt(control.text);
    control.style = style;
    control.exStyle = exStyle;
    control.rect.left = x;
    control.rect.top = y;
    control.rect.right = x + width;
    control.rect.bottom = y + height;
    control.handle = NewHandle<HWND>();
    s.controls.push_back(control);
    return control.handle;
  }

  const State::WindowClass* windowClass = s.FindClass(name);
  if (windowClass == nullptr || parent != nullptr || s.main.exists) return nullptr;

  const HWND handle = NewHandle<HWND>();
  s.main = State::MainWindowRecord{};
  s.main.exists = true;
  s.main.handle = handle;
  s.main.title = windowName ? windowName : "";
  s.main.className = windowClass->name;
  s.main.procedure = windowClass->procedure;
  s.main.classStyle = windowClass->style;
  s.main.background = windowClass->background;
  s.main.style = style;
  s.main.exStyle = exStyle;
  const bool defaultPlace = x == CW_USEDEFAULT;
  s.main.position.x = defaultPlace ? kDefaultX : x;
  s.main.position.y = defaultPlace ? kDefaultY : y;
  const bool defaultSize = width == CW_USEDEFAULT;
  s.main.width = defaultSize ? kDefaultWidth : std::max(0, width);
  s.main.height = defaultSize ? kDefaultHeight : std::max(0, height);
  s.texts.clear();
  s.fills.clear();

  const LRESULT created = s.CallMain(WM_CREATE, 0, 0);
  if (!s.IsMain(handle)) return nullptr;
  if (created == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0) s.SetVisible(true);
  return handle;
}

BOOL HeadlessBackend::DestroyWindow(HWND window) {
  State& s = *state_;
  if (s.IsMain(window)) {
    if (s.main.destroying) return 0;
    s.main.destroying = true;
    // Hidden first, the window gives up the focus: the field that held it hears EN_KILLFOCUS
    // (and may show its box) before WM_DESTROY, as on Windows.
    s.SetVisible(false);
    s.MoveFocus(0);
    s.CallMain(WM_DESTROY, 0, 0);
    s.ResetWindow();
    return 1;
  }
  for (auto it = s.controls.begin(); it != s.controls.end(); ++it) {
    if (it->handle == window) {
      if (s.focus == it->id) s.focus = 0;
      s.controls.erase(it);
      return 1;
    }
  }
  return 0;
}

LRESULT HeadlessBackend::DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = *state_;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_PAINT:
      if (s.IsMain(window)) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
      }
      return 0;
    case WM_CONTEXTMENU:
      // A child that does not answer a right-click passes it to its parent.
      if (s.ControlByHandle(window) != nullptr && s.main.exists) {
        return s.CallMain(WM_CONTEXTMENU, wParam, lParam);
      }
      return 0;
    case WM_ERASEBKGND: {
      const auto colour = s.IsMain(window) ? s.BrushColour(s.main.background) : std::nullopt;
      if (!colour || s.FindDc(reinterpret_cast<HDC>(wParam)) == nullptr) return 0;
      s.PaintFill(s.Client(), *colour);
      return 1;
    }
    case WM_SETTEXT:
      if (s.IsMain(window)) {
        s.main.title = TextOf(lParam);
        return 1;
      }
      if (ControlRecord* control = s.ControlByHandle(window)) {
        control->text = IsEdit(*control) ? AsEditHoldsIt(TextOf(lParam)) : TextOf(lParam);
        return 1;
      }
      return 0;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      if (s.IsMain(window)) {
        return *emulation::AnswerTextQuery(s.main.title, message, wParam, lParam);
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT HeadlessBackend::SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  State& s = *state_;
  if (s.IsMain(window)) return s.CallMain(message, wParam, lParam);
  ControlRecord* control = s.ControlByHandle(window);
  if (control == nullptr) return 0;
  switch (message) {
    case WM_SETTEXT: {
      if (IsEdit(*control)) {
        control->text = AsEditHoldsIt(TextOf(lParam));
        s.Notify(control->id, EN_CHANGE, control->handle);
      } else {
        control->text = TextOf(lParam);
      }
      return 1;
    }
    case WM_SETFONT:
      control->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    default:
      return emulation::AnswerTextQuery(control->text, message, wParam, lParam).value_or(0);
  }
}

HWND HeadlessBackend::GetDlgItem(HWND parent, int id) {
  State& s = *state_;
  if (!s.IsMain(parent)) return nullptr;
  const ControlRecord* control = s.ControlById(id);
  return control ? control->handle : nullptr;
}

int HeadlessBackend::GetWindowTextLengthA(HWND window) {
  State& s = *state_;
  if (s.IsMain(window)) return static_cast<int>(s.main.title.size());
  const ControlRecord* control = s.ControlByHandle(window);
  return control ? static_cast<int>(control->text.size()) : 0;
}

int HeadlessBackend::GetWindowTextA(HWND window, char* buffer, int bufferSize) {
  State& s = *state_;
  std::string_view text;
  if (s.IsMain(window)) {
    text = s.main.title;
  } else if (const ControlRecord* control = s.ControlByHandle(window)) {
    text = control->text;
  }
  return emulation::CopyWindowText(text, buffer, bufferSize);
}

LONG HeadlessBackend::GetWindowLongA(HWND window, int index) {
  State& s = *state_;
  if (s.IsMain(window)) return index == GWL_STYLE ? static_cast<LONG>(s.main.style) : 0;
  const ControlRecord* control = s.ControlByHandle(window);
  if (control == nullptr) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(control->style);
  if (index == GWL_ID) return control->id;
  return 0;
}

LONG HeadlessBackend::SetWindowLongA(HWND window, int index, LONG value) {
  State& s = *state_;
  if (index != GWL_STYLE) return 0;
  DWORD* style = nullptr;
  if (s.IsMain(window)) {
    style = &s.main.style;
  } else if (ControlRecord* control = s.ControlByHandle(window)) {
    style = &control->style;
  }
  if (style == nullptr) return 0;
  const LONG previous = static_cast<LONG>(*style);
  *style = static_cast<DWORD>(value);
  return previous;
}

BOOL HeadlessBackend::ClientToScreen(HWND window, POINT* point) {
  State& s = *state_;
  if (point == nullptr || !s.main.exists) return 0;
  POINT origin{0, 0};  // the main window's client area starts at its own corner
  if (const ControlRecord* control = s.ControlByHandle(window)) {
    origin = POINT{control->rect.left, control->rect.top};
  } else if (!s.IsMain(window)) {
    return 0;
  }
  *point = s.ClientToScreen(origin.x + point->x, origin.y + point->y);
  return 1;
}

// The whole client area is repainted for any part of it.
BOOL HeadlessBackend::RedrawWindow(HWND window, const RECT*, HRGN, UINT flags) {
  State& s = *state_;
  if (!s.IsMain(window)) return 0;
  if ((flags & RDW_INVALIDATE) == 0) return 1;
  ++s.redrawRequests;
  const bool erase = s.main.erasePending || (flags & RDW_ERASE) != 0;
  s.Invalidate();
  s.main.erasePending = erase;
  return 1;
}

int HeadlessBackend::RedrawRequests() const { return state_->redrawRequests; }

BOOL HeadlessBackend::SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                                   UINT flags) {
  State& s = *state_;
  if (s.IsMain(window)) {
    s.ApplyPosition(insertAfter, x, y, cx, cy, flags);
    return 1;
  }
  if (ControlRecord* control = s.ControlByHandle(window)) {
    control->rect = emulation::MovedControlRect(control->rect, x, y, cx, cy, flags);
    if ((flags & SWP_SHOWWINDOW) != 0) control->style |= WS_VISIBLE;
    if ((flags & SWP_HIDEWINDOW) != 0) control->style &= ~WS_VISIBLE;
    return 1;
  }
  ForeignCall call;
  call.kind = ForeignCall::SetWindowPos;
  call.insertAfter = insertAfter;
  call.x = x;
  call.y = y;
  call.cx = cx;
  call.cy = cy;
  call.flags = flags;
  State* owner = s.RecordForeignCall(call, window);
  if (owner == nullptr) return 0;
  owner->ApplyPosition(insertAfter, x, y, cx, cy, flags);
  ++owner->raisedCount;
  return 1;
}

BOOL HeadlessBackend::ShowWindow(HWND window, int command) {
  State& s = *state_;
  if (s.IsMain(window)) {
    const bool wasVisible = s.main.position.visible;
    s.ApplyShow(command);
    return wasVisible ? 1 : 0;
  }
  if (ControlRecord* control = s.ControlByHandle(window)) {
    const bool wasVisible = (control->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
      control->style &= ~WS_VISIBLE;
    } else {
      control->style |= WS_VISIBLE;
    }
    return wasVisible ? 1 : 0;
  }
  ForeignCall call;
  call.kind = ForeignCall::ShowWindow;
  call.command = command;
  State* owner = s.RecordForeignCall(call, window);
  if (owner == nullptr) return 0;
  const bool wasVisible = owner->main.position.visible;
  owner->ApplyShow(command);
  ++owner->raisedCount;
  return wasVisible ? 1 : 0;
}

std::uint32_t HeadlessBackend::HandleToULong(HWND window) {
  return static_cast<std::uint32_t>(HandleValue(window));
}

HWND HeadlessBackend::ULongToHandle(std::uint32_t value) {
  State& s = *state_;
  const HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
  if (s.IsMain(window)) return window;
  // Another instance's window: live (also while DestroyWindow runs, until WM_DESTROY is done, as
  // on Windows), and of a class this instance registered as well.
  const State* owner = s.OwnerOf(window);
  if (owner == nullptr || s.FindClass(owner->main.className) == nullptr) {
    return nullptr;
  }
  return window;
}

}  // namespace quindo::headless
