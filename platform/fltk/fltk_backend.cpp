// The platform operations on FLTK 1.3 over X11: windows, controls, messages, the loop, the
// named object. Each Win32-shaped handle is a pointer to a record of the backend; a handle that
// is not a live record is refused, never followed.
#include "platform/fltk/fltk_backend.h"

#include "platform/fltk/fltk_backend_impl.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/fltk/font_faces.h"
#include "platform/text_encoding.h"

namespace quindo::fltk {
namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int OnXConnectionLost(Display*) {
  std::fputs("quindo: the connection to the X display was lost\n", stderr);
  std::_Exit(1);
}

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// FLTK reads "@" in a label as the start of a symbol; "@@" shows one "@".
std::string EscapeLabel(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

// Client messages to the window manager (EWMH): sent to the root window.
void SendToWindowManager(Window target, const char* type, long d0, long d1 = 0, long d2 = 0,
                         long d3 = 0) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(fl_display, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = d0;
  event.xclient.data.l[1] = d1;
  event.xclient.data.l[2] = d2;
  event.xclient.data.l[3] = d3;
  XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

COLORREF SystemColour(int index) {
  switch (index) {
    case 4:   // COLOR_MENU
    case 15:  // COLOR_BTNFACE
      return kButtonFace;
    case 5:   // COLOR_WINDOW
    case 20:  // COLOR_BTNHIGHLIGHT
      return 0x00FFFFFF;
    case 16:  // COLOR_BTNSHADOW
      return 0x00A0A0A0;
    case 17:  // COLOR_GRAYTEXT
      return 0x006D6D6D;
    default:
      return 0x00000000;
  }
}

void MarkAsOurs(Window xid) {
  const long pid = static_cast<long>(getpid());
  XChangeProperty(fl_display, xid, XInternAtom(fl_display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(fl_display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
}

void Activate(Window xid) {
  // Source 2: the request stands for a direct user action (the user started the program again).
  SendToWindowManager(xid, "_NET_ACTIVE_WINDOW", 2, CurrentTime, 0);
}

void SetAbove(Window xid, bool above) {
  SendToWindowManager(xid, "_NET_WM_STATE", above ? 1 : 0,
                      static_cast<long>(XInternAtom(fl_display, "_NET_WM_STATE_ABOVE", False)), 0,
                      1);
}

FltkBackend* FltkBackend::active_ = nullptr;

FltkBackend::FltkBackend(std::string commandLine) : commandLine_(std::move(commandLine)) {
  active_ = this;
  Fl::event_dispatch(DispatchEvent);
  Fl::add_system_handler(NoteXEvent, this);
  TextDrawing::available = AnyFontInstalled();
  UseBuiltInToolkitOptions();
  Fl::background(240, 240, 240);
  Fl::visible_focus(1);
  auto font = std::make_unique<GdiObject>();
  font->kind = GdiObject::Kind::Font;
  font->stock = true;
  font->logFont.lfHeight = -12;
  font->font = MakeFaceAndSize(font->logFont);
  systemFont_ = reinterpret_cast<HGDIOBJ>(font.get());
  gdi_.emplace(font.get(), std::move(font));
}

FltkBackend::~FltkBackend() {
  Fl::event_dispatch(nullptr);
  Fl::remove_system_handler(NoteXEvent);
  Fl::remove_timeout(EndFocusSettling, this);
  if (active_ == this) active_ = nullptr;
  for (auto& [key, record] : windows_) {
    if (record->kind != WindowKind::TopLevel || record->window == nullptr) continue;
    record->window->Detach();
    delete record->window;
    record->window = nullptr;
  }
  for (auto& [key, dc] : dcs_) {
    if (dc->pixmap != 0) XFreePixmap(fl_display, dc->pixmap);
  }
  for (Fl_Widget* widget : deadWidgets_) delete widget;
  deadWidgets_.clear();
  for (auto& [key, mapping] : mappings_) CloseNamedObject(&mapping->object);
  XSync(fl_display, False);
}

// ---- lookups ----

WindowRecord* FltkBackend::Find(HWND window) const {
  const auto it = windows_.find(reinterpret_cast<WindowRecord*>(window));
  return it == windows_.end() ? nullptr : it->second.get();
}

WindowRecord* FltkBackend::FindTopLevel(HWND window) const {
  WindowRecord* record = Find(window);
  return record != nullptr && record->kind == WindowKind::TopLevel ? record : nullptr;
}

DcRecord* FltkBackend::FindDc(HDC dc) const {
  const auto it = dcs_.find(reinterpret_cast<DcRecord*>(dc));
  return it == dcs_.end() ? nullptr : it->second.get();
}

GdiObject* FltkBackend::FindGdi(HGDIOBJ object) const {
  const auto it = gdi_.find(reinterpret_cast<GdiObject*>(object));
  return it == gdi_.end() ? nullptr : it->second.get();
}

const ClassRecord* FltkBackend::FindClass(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& windowClass : classes_) {
    if (EqualsIgnoringCase(windowClass->name, name)) return windowClass.get();
  }
  return nullptr;
}

bool FltkBackend::IsLiveWidget(const Fl_Widget* widget) const {
  if (widget == nullptr) return false;
  for (const auto& [key, record] : windows_) {
    if (record->window == widget || record->control == widget) return true;
  }
  return false;
}

// ---- module, icons, system values ----

HINSTANCE FltkBackend::GetModuleHandleA(const char* moduleName) {
  if (moduleName != nullptr) return nullptr;
  return reinterpret_cast<HINSTANCE>(&dummyInstance_);
}

HICON FltkBackend::LoadIconA(HINSTANCE, std::uintptr_t) { return reinterpret_cast<HICON>(&dummyIcon_); }

HCURSOR FltkBackend::LoadCursorA(HINSTANCE, std::uintptr_t) {
  return reinterpret_cast<HCURSOR>(&dummyIcon_);
}

int FltkBackend::GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return DisplayWidth(fl_display, fl_screen);
  if (index == SM_CYSCREEN) return DisplayHeight(fl_display, fl_screen);
  return 0;
}

COLORREF FltkBackend::GetSysColor(int index) { return SystemColour(index); }

// ---- classes and windows ----

ATOM FltkBackend::RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (FindClass(windowClass->lpszClassName) != nullptr) {
    lastError_ = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  auto record = std::make_unique<ClassRecord>();
  record->name = windowClass->lpszClassName;
  record->style = windowClass->style;
  record->procedure = windowClass->lpfnWndProc;
  record->background = windowClass->hbrBackground;
  classes_.push_back(std::move(record));
  return nextAtom_++;
}

HWND FltkBackend::CreateWindowExA(DWORD exStyle, const char* className, const char* windowName,
                                  DWORD style, int x, int y, int width, int height, HWND parent,
                                  HMENU menu, HINSTANCE, void*) {
  if (className == nullptr) return nullptr;
  if (parent == nullptr) {
    const ClassRecord* windowClass = FindClass(className);
    if (windowClass == nullptr || (style & WS_CHILD) != 0) return nullptr;
    return CreateTopLevel(*windowClass, windowName, style, exStyle, x, y, width, height);
  }
  WindowRecord* parentRecord = FindTopLevel(parent);
  if (parentRecord == nullptr || parentRecord->window == nullptr) return nullptr;
  const std::string name = className;
  WindowKind kind;
  if (EqualsIgnoringCase(name, "EDIT")) {
    kind = WindowKind::Edit;
  } else if (EqualsIgnoringCase(name, "STATIC")) {
    kind = WindowKind::Static;
  } else if (EqualsIgnoringCase(name, "BUTTON")) {
    kind = WindowKind::Button;
  } else {
    return nullptr;
  }
  return CreateControl(kind, *parentRecord, windowName, style, exStyle, x, y, width, height,
                       static_cast<int>(menu));
}

void FltkBackend::MakeUnmappedXid(WindowRecord& record) {
  TopWindow* window = record.window;
  bool knownBrush = false;
  const COLORREF background =
      BrushColour(record.windowClass != nullptr ? record.windowClass->background : nullptr,
                  &knownBrush);
  const COLORREF face = knownBrush ? background : kButtonFace;
  window->SetBackground(static_cast<uchar>(face & 0xFF), static_cast<uchar>((face >> 8) & 0xFF),
                        static_cast<uchar>((face >> 16) & 0xFF));

  // What Fl_X::make_xid does for a top-level window, except mapping it: the window exists
  // (its id can be given away) but is shown only when the program asks.
  XSetWindowAttributes attributes{};
  attributes.event_mask = kXEventMask;
  attributes.colormap = fl_colormap;
  attributes.border_pixel = 0;
  attributes.bit_gravity = 0;
  attributes.background_pixel = fl_xpixel(static_cast<uchar>(face & 0xFF),
                                          static_cast<uchar>((face >> 8) & 0xFF),
                                          static_cast<uchar>((face >> 16) & 0xFF));
  const unsigned long mask = CWBorderPixel | CWColormap | CWEventMask | CWBitGravity | CWBackPixel;
  const Window xid = XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), window->x(),
                                   window->y(), static_cast<unsigned>(window->w()),
                                   static_cast<unsigned>(window->h()), 0, fl_visual->depth,
                                   InputOutput, fl_visual->visual, mask, &attributes);
  Fl_X* x = Fl_X::set_xid(window, xid);
  record.xid = xid;

  Atom deleteWindow = XInternAtom(fl_display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(fl_display, xid, &deleteWindow, 1);
  x->sendxjunk();
  window->label(record.labelUtf8.c_str());

  std::string className = record.windowClass != nullptr ? record.windowClass->name : "quindo";
  XClassHint classHint;
  classHint.res_name = className.data();
  classHint.res_class = className.data();
  XSetClassHint(fl_display, xid, &classHint);

  XWMHints* hints = XAllocWMHints();
  if (hints != nullptr) {
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(fl_display, xid, hints);
    XFree(hints);
  }
  MarkAsOurs(xid);
  // The window and its class reach the server before WM_CREATE, where the guard gives the id
  // away: another start that looks the id up must find a window of the program's class.
  XSync(fl_display, False);
}

HWND FltkBackend::CreateTopLevel(const ClassRecord& windowClass, const char* windowName,
                                 DWORD style, DWORD exStyle, int x, int y, int width, int height) {
  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& record = *owned;
  record.kind = WindowKind::TopLevel;
  record.windowClass = &windowClass;
  record.procedure = windowClass.procedure;
  record.style = style & ~WS_VISIBLE;
  record.exStyle = exStyle;
  record.textCp932 = windowName != nullptr ? windowName : "";
  record.labelUtf8 = Cp932ToUtf8(record.textCp932);

  const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  int clientWidth =
      width == CW_USEDEFAULT ? kDefaultClientWidth : width - (captioned ? kFixedFrameWidth : 0);
  int clientHeight = (width == CW_USEDEFAULT || height == CW_USEDEFAULT)
                         ? kDefaultClientHeight
                         : height - (captioned ? kFixedFrameHeight : 0);
  clientWidth = std::clamp(clientWidth, 1, 8192);
  clientHeight = std::clamp(clientHeight, 1, 8192);

  Fl_Group::current(nullptr);
  record.window = new TopWindow(this, &record, clientWidth, clientHeight);
  record.window->SetDoubleClicks((windowClass.style & CS_DBLCLKS) != 0);
  if (x != CW_USEDEFAULT) {
    record.window->position(x, y);
    record.placed = true;
    record.placeX = x;
    record.placeY = y;
  }
  record.window->size_range(clientWidth, clientHeight, clientWidth, clientHeight);
  MakeUnmappedXid(record);
  ApplyPlacement(record);

  const HWND handle = AsHwnd(&record);
  windows_.emplace(&record, std::move(owned));
  const LRESULT created = Deliver(record, WM_CREATE, 0, 0);
  if (record.destroyed) return nullptr;
  if (created == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if ((style & WS_VISIBLE) != 0 && !record.mapped) MapTopLevel(record);
  XFlush(fl_display);
  return handle;
}

HWND FltkBackend::CreateControl(WindowKind kind, WindowRecord& parent, const char* text,
                                DWORD style, DWORD exStyle, int x, int y, int width, int height,
                                int id) {
  auto owned = std::make_unique<WindowRecord>();
  WindowRecord& record = *owned;
  record.kind = kind;
  record.style = style;
  record.exStyle = exStyle;
  record.id = id;
  record.parent = &parent;
  record.font = systemFont_;
  width = std::max(width, 0);
  height = std::max(height, 0);

  Fl_Group::current(nullptr);
  switch (kind) {
    case WindowKind::Edit: {
      auto* edit = new EditControl(this, &record, x, y, width, height);
      edit->box((exStyle & WS_EX_CLIENTEDGE) != 0 ? FL_DOWN_BOX : FL_FLAT_BOX);
      record.control = edit;
      break;
    }
    case WindowKind::Static: {
      auto* label = new StaticControl(x, y, width, height);
      label->color(fl_rgb_color(0xF0, 0xF0, 0xF0));
      label->labelcolor(FL_BLACK);
      record.control = label;
      break;
    }
    default: {
      auto* button = new ButtonControl(this, &record, x, y, width, height);
      if (!TextDrawing::available) button->labeltype(FL_NO_LABEL);
      record.control = button;
      break;
    }
  }
  parent.window->add(record.control);
  parent.children.push_back(&record);
  ApplyControlStyle(record);
  ApplyControlFont(record);
  const HWND handle = AsHwnd(&record);
  windows_.emplace(&record, std::move(owned));
  SetControlText(record, text != nullptr ? text : "");
  record.control->redraw();
  return handle;
}

void FltkBackend::ApplyControlStyle(WindowRecord& record) {
  Fl_Widget* control = record.control;
  if (control == nullptr) return;
  if ((record.style & WS_VISIBLE) != 0) {
    control->show();
  } else {
    control->hide();
  }
  if ((record.style & WS_DISABLED) != 0) {
    control->deactivate();
  } else {
    control->activate();
  }
  switch (record.kind) {
    case WindowKind::Edit: {
      auto* edit = static_cast<EditControl*>(control);
      edit->SetDigitsOnly((record.style & ES_NUMBER) != 0);
      edit->SetCentred((record.style & ES_CENTER) != 0 && (record.style & ES_RIGHT) == 0);
      break;
    }
    case WindowKind::Static:
      static_cast<StaticControl*>(control)->SetAlignment(
          static_cast<int>(record.style & SS_TYPE_MASK) > 2 ? 0
                                                            : static_cast<int>(record.style & SS_TYPE_MASK));
      break;
    case WindowKind::Button: {
      const DWORD align = record.style & BS_ALIGN_MASK;
      Fl_Align horizontal = FL_ALIGN_CENTER;
      if (align == BS_LEFT) horizontal = FL_ALIGN_LEFT;
      if (align == BS_RIGHT) horizontal = FL_ALIGN_RIGHT;
      control->align(horizontal | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
      break;
    }
    default:
      break;
  }
  control->redraw();
}

void FltkBackend::ApplyControlFont(WindowRecord& record) {
  const FaceAndSize font = FontOf(record.font);
  if (record.kind == WindowKind::Edit) {
    auto* edit = static_cast<EditControl*>(record.control);
    edit->textfont(font.face);
    edit->textsize(font.size);
  }
  record.control->labelfont(font.face);
  record.control->labelsize(font.size);
  record.control->redraw();
}

void FltkBackend::SetControlText(WindowRecord& record, const std::string& cp932) {
  const std::string utf8 = Cp932ToUtf8(cp932);
  switch (record.kind) {
    case WindowKind::Edit:
      static_cast<EditControl*>(record.control)->value(utf8.c_str(), static_cast<int>(utf8.size()));
      break;
    case WindowKind::Static:
      record.textCp932 = cp932;
      static_cast<StaticControl*>(record.control)->SetText(utf8);
      break;
    case WindowKind::Button:
      record.textCp932 = cp932;
      record.labelUtf8 = EscapeLabel(utf8);
      record.control->label(record.labelUtf8.c_str());
      break;
    default:
      break;
  }
  record.control->redraw();
}

std::string FltkBackend::ControlTextCp932(const WindowRecord& record) const {
  if (record.kind == WindowKind::Edit) {
    const auto* edit = static_cast<const EditControl*>(record.control);
    return Utf8ToCp932(std::string_view(edit->value(), static_cast<std::size_t>(edit->size())));
  }
  return record.textCp932;
}

LRESULT FltkBackend::Deliver(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
  if (record.destroyed) return 0;
  if (record.procedure != nullptr) return record.procedure(AsHwnd(&record), message, wParam, lParam);
  return DefWindowProcA(AsHwnd(&record), message, wParam, lParam);
}

void FltkBackend::Notify(WindowRecord& control, UINT code) {
  WindowRecord* parent = control.parent;
  if (parent == nullptr || parent->destroyed || control.destroyed) return;
  Deliver(*parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.id), static_cast<WORD>(code)),
          reinterpret_cast<LPARAM>(AsHwnd(&control)));
}

void FltkBackend::DestroyRecord(WindowRecord& record) {
  if (record.destroyed) return;
  record.destroyed = true;
  for (WindowRecord* child : record.children) {
    child->destroyed = true;
    if (auto* edit = dynamic_cast<EditControl*>(child->control)) edit->Detach();
    if (auto* button = dynamic_cast<ButtonControl*>(child->control)) button->Detach();
  }
  if (record.kind == WindowKind::TopLevel && record.window != nullptr) {
    record.window->Detach();
    record.window->hide();
    deadWidgets_.push_back(record.window);
    record.window = nullptr;
  }
  if (record.dc != nullptr) {
    const auto it = dcs_.find(record.dc);
    if (it != dcs_.end()) {
      if (it->second->pixmap != 0) XFreePixmap(fl_display, it->second->pixmap);
      dcs_.erase(it);
    }
    record.dc = nullptr;
  }
  for (WindowRecord* child : record.children) {
    const auto it = windows_.find(child);
    if (it != windows_.end()) {
      deadRecords_.push_back(std::move(it->second));
      windows_.erase(it);
    }
  }
  record.children.clear();
  const auto it = windows_.find(&record);
  if (it != windows_.end()) {
    deadRecords_.push_back(std::move(it->second));
    windows_.erase(it);
  }
}

void FltkBackend::BuryDeadRecords() {
  for (Fl_Widget* widget : deadWidgets_) delete widget;
  deadWidgets_.clear();
  deadRecords_.clear();
}

BOOL FltkBackend::DestroyWindow(HWND handle) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) {
    lastError_ = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  if (record->kind != WindowKind::TopLevel) {
    // A control alone: it goes from its parent's window and list.
    WindowRecord* parent = record->parent;
    if (parent != nullptr) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), record), siblings.end());
      if (parent->window != nullptr) {
        parent->window->remove(record->control);
        parent->window->redraw();
      }
    }
    if (auto* edit = dynamic_cast<EditControl*>(record->control)) edit->Detach();
    if (auto* button = dynamic_cast<ButtonControl*>(record->control)) button->Detach();
    record->control->hide();
    deadWidgets_.push_back(record->control);
    record->destroyed = true;
    const auto it = windows_.find(record);
    deadRecords_.push_back(std::move(it->second));
    windows_.erase(it);
    return 1;
  }
  // A close asked for while the window is being destroyed (from the box a field's check shows
  // as it is left) finds it going already: the first call finishes the work.
  if (record->destroying) return 1;
  record->destroying = true;
  LeaveBeforeDestroy(*record);
  // WM_DESTROY reaches the window while it and its controls still exist, as on Windows.
  Deliver(*record, WM_DESTROY, 0, 0);
  DestroyRecord(*record);
  XFlush(fl_display);
  return 1;
}

void FltkBackend::LeaveBeforeDestroy(WindowRecord& record) {
  if (record.mapped) UnmapTopLevel(record);
  // The field's check may show a message box, modal and owned by the window going: it runs in
  // full before WM_DESTROY. Taking FLTK's focus notifies the field through OnEditFocus.
  if (record.window != nullptr && record.window->contains(Fl::focus())) Fl::focus(nullptr);
  for (WindowRecord* child : std::vector<WindowRecord*>(record.children)) {
    if (child->kind != WindowKind::Edit || !child->focusNotified || modalDepth_ > 0) continue;
    child->focusNotified = false;
    Notify(*child, EN_KILLFOCUS);
  }
}

LRESULT FltkBackend::DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindTopLevel(handle);
  if (record == nullptr) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(handle);
      return 0;
    case WM_ERASEBKGND: {
      DcRecord* dc = FindDc(reinterpret_cast<HDC>(wParam));
      if (dc == nullptr || record->windowClass == nullptr) return 0;
      const RECT client{0, 0, dc->width, dc->height};
      return FillRect(reinterpret_cast<HDC>(dc), &client, record->windowClass->background) != 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(handle, &paint);
      EndPaint(handle, &paint);
      return 0;
    }
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      record->textCp932 = text != nullptr ? text : "";
      record->labelUtf8 = Cp932ToUtf8(record->textCp932);
      if (record->window != nullptr) record->window->label(record->labelUtf8.c_str());
      return 1;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(record->textCp932.size());
    default:
      return 0;
  }
}

LRESULT FltkBackend::SendMessageA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) return 0;
  if (record->kind == WindowKind::TopLevel) return Deliver(*record, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      const char* text = reinterpret_cast<const char*>(lParam);
      SetControlText(*record, text != nullptr ? text : "");
      if (record->kind == WindowKind::Edit) Notify(*record, EN_CHANGE);
      return 1;
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(ControlTextCp932(*record).size());
    case WM_GETTEXT:
      return GetWindowTextA(handle, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_SETFONT: {
      GdiObject* font = FindGdi(reinterpret_cast<HGDIOBJ>(wParam));
      record->font = (font != nullptr && font->kind == GdiObject::Kind::Font)
                         ? reinterpret_cast<HGDIOBJ>(wParam)
                         : systemFont_;
      ApplyControlFont(*record);
      return 0;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(record->font);
    case BM_CLICK:
      if (record->kind == WindowKind::Button) Notify(*record, BN_CLICKED);
      return 0;
    default:
      return 0;
  }
}

HWND FltkBackend::GetDlgItem(HWND parent, int id) {
  WindowRecord* record = FindTopLevel(parent);
  if (record == nullptr) return nullptr;
  for (WindowRecord* child : record->children) {
    if (child->id == id) return AsHwnd(child);
  }
  return nullptr;
}

int FltkBackend::GetWindowTextLengthA(HWND handle) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) return 0;
  return static_cast<int>(ControlTextCp932(*record).size());
}

int FltkBackend::GetWindowTextA(HWND handle, char* buffer, int bufferSize) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign || buffer == nullptr ||
      bufferSize <= 0) {
    return 0;
  }
  const std::string text = ControlTextCp932(*record);
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

LONG FltkBackend::GetWindowLongA(HWND handle, int index) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) return 0;
  if (index == GWL_STYLE) {
    DWORD style = record->style;
    if (record->kind == WindowKind::TopLevel) style = record->mapped ? (style | WS_VISIBLE) : style;
    return static_cast<LONG>(style);
  }
  if (index == GWL_EXSTYLE) return static_cast<LONG>(record->exStyle);
  if (index == GWL_ID) return record->id;
  return 0;
}

LONG FltkBackend::SetWindowLongA(HWND handle, int index, LONG value) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) return 0;
  const LONG previous = GetWindowLongA(handle, index);
  if (index == GWL_STYLE) {
    record->style = static_cast<DWORD>(value);
    if (record->kind == WindowKind::TopLevel) {
      record->style &= ~WS_VISIBLE;
    } else {
      ApplyControlStyle(*record);
    }
  } else if (index == GWL_EXSTYLE) {
    record->exStyle = static_cast<DWORD>(value);
  } else if (index == GWL_ID) {
    record->id = value;
  } else {
    return 0;
  }
  return previous;
}

void FltkBackend::ApplyPlacement(WindowRecord& record) {
  if (!record.placed || record.xid == 0) return;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long supplied = 0;
  XGetWMNormalHints(fl_display, record.xid, hints, &supplied);
  // FLTK sends no position for a move to (0, 0) and gives static gravity, which places the
  // client area, not the frame, at the position.
  hints->flags |= USPosition | PPosition | PWinGravity;
  hints->x = record.placeX;
  hints->y = record.placeY;
  hints->win_gravity = NorthWestGravity;
  XSetWMNormalHints(fl_display, record.xid, hints);
  XFree(hints);
  if (!record.mapped) XMoveWindow(fl_display, record.xid, record.placeX, record.placeY);
}

void FltkBackend::MapTopLevel(WindowRecord& record) {
  if (record.window == nullptr) return;
  ApplyPlacement(record);  // FLTK may have rewritten the hints since
  record.mapped = true;
  record.window->show();  // the window exists already: FLTK maps and raises it
  XFlush(fl_display);
}

void FltkBackend::UnmapTopLevel(WindowRecord& record) {
  if (record.window == nullptr || record.xid == 0) return;
  record.mapped = false;
  XWithdrawWindow(fl_display, record.xid, fl_screen);
  XFlush(fl_display);
}

void FltkBackend::ForeignToFront(WindowRecord& record, bool activate) {
  XMapRaised(fl_display, record.xid);
  if (activate) Activate(record.xid);
}

BOOL FltkBackend::SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int cx, int cy,
                               UINT flags) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Edit || record->kind == WindowKind::Static ||
      record->kind == WindowKind::Button) {
    if (record != nullptr && record->control != nullptr) {
      // A control moves and resizes inside its parent.
      Fl_Widget* control = record->control;
      const int nx = (flags & SWP_NOMOVE) != 0 ? control->x() : x;
      const int ny = (flags & SWP_NOMOVE) != 0 ? control->y() : y;
      const int nw = (flags & SWP_NOSIZE) != 0 ? control->w() : std::max(cx, 0);
      const int nh = (flags & SWP_NOSIZE) != 0 ? control->h() : std::max(cy, 0);
      control->resize(nx, ny, nw, nh);
      if (record->parent != nullptr && record->parent->window != nullptr) record->parent->window->redraw();
      return 1;
    }
    return 0;
  }
  const Window xid = record->xid;
  const bool zOrder = (flags & SWP_NOZORDER) == 0;
  if (record->kind == WindowKind::Foreign) {
    if ((flags & SWP_SHOWWINDOW) != 0) XMapWindow(fl_display, xid);
    if (zOrder && insertAfter == HWND_TOPMOST) SetAbove(xid, true);
    if (zOrder && insertAfter == HWND_NOTOPMOST) SetAbove(xid, false);
    if (zOrder) XRaiseWindow(fl_display, xid);
    if ((flags & SWP_NOACTIVATE) == 0) Activate(xid);
    XSync(fl_display, False);
    return 1;
  }

  TopWindow* window = record->window;
  if (window == nullptr) return 0;
  if ((flags & SWP_NOSIZE) == 0) {
    const bool captioned = (record->style & WS_CAPTION) == WS_CAPTION;
    const int width = std::clamp(cx - (captioned ? kFixedFrameWidth : 0), 1, 8192);
    const int height = std::clamp(cy - (captioned ? kFixedFrameHeight : 0), 1, 8192);
    window->size_range(width, height, width, height);
    window->size(width, height);
  }
  if ((flags & SWP_NOMOVE) == 0) {
    window->position(x, y);
    if (Fl_X* xWindow = Fl_X::i(window)) xWindow->sendxjunk();
    record->placed = true;
    record->placeX = x;
    record->placeY = y;
    ApplyPlacement(*record);
  }
  if (zOrder) {
    if (insertAfter == HWND_TOPMOST) SetAbove(xid, true);
    if (insertAfter == HWND_NOTOPMOST) SetAbove(xid, false);
    if (insertAfter == reinterpret_cast<HWND>(1)) {  // HWND_BOTTOM
      XLowerWindow(fl_display, xid);
    } else if (record->mapped) {
      XRaiseWindow(fl_display, xid);
    }
  }
  if ((flags & SWP_SHOWWINDOW) != 0 && !record->mapped) MapTopLevel(*record);
  if ((flags & SWP_HIDEWINDOW) != 0 && record->mapped) UnmapTopLevel(*record);
  XFlush(fl_display);
  return 1;
}

BOOL FltkBackend::ShowWindow(HWND handle, int command) {
  WindowRecord* record = Find(handle);
  if (record == nullptr) return 0;
  constexpr int kHide = 0, kShowMinimised = 2, kMinimise = 6, kShowMinNoActive = 7;
  if (record->kind == WindowKind::Foreign) {
    if (command == kHide) return 0;
    if (command == kMinimise || command == kShowMinimised || command == kShowMinNoActive) {
      XIconifyWindow(fl_display, record->xid, fl_screen);
    } else {
      // Mapping an iconic window asks the window manager to restore it (ICCCM 4.1.4);
      // activating it does the same in EWMH managers and brings it to the front.
      ForeignToFront(*record, true);
    }
    XSync(fl_display, False);
    return 1;
  }
  if (record->kind != WindowKind::TopLevel) {
    const bool wasVisible = record->control->visible() != 0;
    if (command == kHide) {
      record->style &= ~WS_VISIBLE;
    } else {
      record->style |= WS_VISIBLE;
    }
    ApplyControlStyle(*record);
    return wasVisible ? 1 : 0;
  }
  const bool wasVisible = record->mapped;
  if (command == kHide) {
    UnmapTopLevel(*record);
  } else if (command == kMinimise || command == kShowMinimised || command == kShowMinNoActive) {
    if (!record->mapped) MapTopLevel(*record);
    if (record->window != nullptr) record->window->iconize();
  } else {
    if (!record->mapped) {
      MapTopLevel(*record);
    } else if (record->window != nullptr) {
      record->window->show();
      Activate(record->xid);
    }
  }
  XFlush(fl_display);
  return wasVisible ? 1 : 0;
}

std::uint32_t FltkBackend::HandleToULong(HWND handle) {
  WindowRecord* record = Find(handle);
  if (record == nullptr) return 0;
  if (record->kind == WindowKind::TopLevel || record->kind == WindowKind::Foreign) {
    return static_cast<std::uint32_t>(record->xid);
  }
  return 0;
}

HWND FltkBackend::ULongToHandle(std::uint32_t value) {
  if (value == 0) return nullptr;
  for (const auto& [key, record] : windows_) {
    if (record->kind == WindowKind::TopLevel && record->xid == value) return AsHwnd(record.get());
  }
  if (!OfOurClass(value)) return nullptr;
  const auto found = foreign_.find(value);
  if (found != foreign_.end()) return AsHwnd(found->second);
  auto owned = std::make_unique<WindowRecord>();
  owned->kind = WindowKind::Foreign;
  owned->xid = value;
  WindowRecord* record = owned.get();
  windows_.emplace(record, std::move(owned));
  foreign_.emplace(value, record);
  return AsHwnd(record);
}

// ---- the message loop ----

BOOL FltkBackend::GetMessageA(MSG* message, HWND, UINT, UINT) {
  if (message == nullptr) return -1;
  BuryDeadRecords();
  for (;;) {
    if (!queue_.empty()) {
      *message = queue_.front();
      queue_.pop_front();
      return message->message == WM_QUIT ? 0 : 1;
    }
    if (Fl::first_window() == nullptr) return -1;  // no window is left to bring a message
    Fl::wait();
    BuryDeadRecords();
  }
}

BOOL FltkBackend::TranslateMessage(const MSG*) { return 0; }

LRESULT FltkBackend::DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  WindowRecord* record = Find(message->hwnd);
  if (record == nullptr || record->kind != WindowKind::TopLevel) return 0;
  return Deliver(*record, message->message, message->wParam, message->lParam);
}

void FltkBackend::PostQuitMessage(int exitCode) {
  MSG quit;
  quit.message = WM_QUIT;
  quit.wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(exitCode));
  queue_.push_back(quit);
}

const char* FltkBackend::GetCommandLineA() { return commandLine_.c_str(); }

// ---- the named object ----

HANDLE FltkBackend::CreateFileMappingA(HANDLE file, void*, DWORD, DWORD sizeHigh, DWORD sizeLow,
                                       const char* name) {
  const std::uint64_t size = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  if (file != INVALID_HANDLE_VALUE || size == 0 || size > kMaxMappingSize) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  auto mapping = std::make_unique<MappingRecord>();
  mapping->size = static_cast<std::size_t>(size);
  lastError_ = ERROR_SUCCESS;
  if (name == nullptr) {
    mapping->anonymous.assign(mapping->size, 0);
  } else {
    mapping->named = true;
    const std::string directory = NamedObjectDirectory();
    const NamedObjectOutcome outcome =
        directory.empty() ? NamedObjectOutcome::Failed
                          : OpenNamedObject(directory, Cp932ToUtf8(name), mapping->size, &mapping->object);
    if (outcome == NamedObjectOutcome::Failed) {
      lastError_ = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    if (outcome == NamedObjectOutcome::Existed) lastError_ = ERROR_ALREADY_EXISTS;
  }
  const HANDLE handle = reinterpret_cast<HANDLE>(mapping.get());
  mappings_.emplace(mapping.get(), std::move(mapping));
  return handle;
}

DWORD FltkBackend::GetLastError() { return lastError_; }

void* FltkBackend::MapViewOfFile(HANDLE handle, DWORD, DWORD offsetHigh, DWORD offsetLow,
                                 std::size_t bytes) {
  const auto it = mappings_.find(reinterpret_cast<MappingRecord*>(handle));
  if (it == mappings_.end() || offsetHigh != 0 || offsetLow != 0) {
    lastError_ = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  MappingRecord& mapping = *it->second;
  const std::size_t count = bytes == 0 ? mapping.size : bytes;
  if (count > mapping.size) {
    lastError_ = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  ViewRecord view;
  view.mapping = &mapping;
  view.bytes.assign(count, 0);
  if (mapping.named) {
    ReadNamedObject(mapping.object, view.bytes.data(), count);
  } else {
    std::copy_n(mapping.anonymous.begin(), count, view.bytes.begin());
  }
  unsigned char* base = view.bytes.data();
  views_.emplace(base, std::move(view));
  return base;
}

BOOL FltkBackend::FlushViewOfFile(const void* address, std::size_t) {
  const auto* byte = static_cast<const unsigned char*>(address);
  auto it = views_.upper_bound(byte);
  if (it == views_.begin()) return 0;
  --it;
  ViewRecord& view = it->second;
  if (byte >= it->first + view.bytes.size()) return 0;
  MappingRecord& mapping = *view.mapping;
  if (mapping.named) return WriteNamedObject(mapping.object, view.bytes.data(), view.bytes.size()) ? 1 : 0;
  std::copy(view.bytes.begin(), view.bytes.end(), mapping.anonymous.begin());
  return 1;
}

BOOL FltkBackend::UnmapViewOfFile(const void* address) {
  const auto it = views_.find(static_cast<const unsigned char*>(address));
  if (it == views_.end()) return 0;
  FlushViewOfFile(address, 0);
  views_.erase(it);
  return 1;
}

// ---- what the widgets report ----

void FltkBackend::OnExpose(TopWindow& window) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  record->updatePending = true;
  ++paintDepth_;
  Deliver(*record, WM_PAINT, 0, 0);
  --paintDepth_;
  if (!record->destroyed) record->updatePending = false;
}

void FltkBackend::OnSurfacePress(TopWindow& window, int x, int y, bool doubleClick,
                                 unsigned keyFlags) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  Deliver(*record, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, keyFlags,
          MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void FltkBackend::OnCloseRequest(TopWindow& window) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  Deliver(*record, WM_CLOSE, 0, 0);
}

void FltkBackend::OnEditFocus(EditControl& edit, bool gained) {
  auto* record = static_cast<WindowRecord*>(edit.owner());
  // While a message box is up the focus moves for the box's sake only; the fields are told
  // nothing, and the focus comes back where it was when the box closes.
  if (record == nullptr || record->destroyed || modalDepth_ > 0) return;
  if (gained == record->focusNotified) return;
  record->focusNotified = gained;
  Notify(*record, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void FltkBackend::OnEditChange(EditControl& edit) {
  auto* record = static_cast<WindowRecord*>(edit.owner());
  if (record == nullptr || record->destroyed) return;
  Notify(*record, EN_CHANGE);
}

void FltkBackend::OnButtonClick(ButtonControl& button) {
  auto* record = static_cast<WindowRecord*>(button.owner());
  if (record == nullptr || record->destroyed) return;
  Notify(*record, BN_CLICKED);
}

std::unique_ptr<Backend> MakeFltkBackend(std::string commandLine) {
  if (fl_display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return nullptr;
    std::setlocale(LC_CTYPE, "");
    XSetLocaleModifiers("");
    // Opened here rather than by FLTK, which ends the process when the display is missing.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(OnXConnectionLost);
    fl_open_display(display);
  }
  return std::make_unique<FltkBackend>(std::move(commandLine));
}

}  // namespace quindo::fltk
