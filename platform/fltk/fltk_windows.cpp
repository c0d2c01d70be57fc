// The window tree: the top-level windows and their controls, classes, creation and destruction,
// texts, styles and fonts of the controls, the focus, the messages a window answers itself, and
// the handles that cross processes. Where a window stands and whether it shows, through the
// window manager, is fltk_placement.cpp's.
#include "platform/fltk/fltk_backend_impl.h"

#include <algorithm>
#include <string_view>

#include "platform/text_encoding.h"

namespace quindo::fltk {
namespace {

// FLTK reads "@" in a label as the start of a symbol; "@@" shows one "@".
std::string EscapeLabel(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) {
    out += c;
    if (c == '@') out += '@';
  }
  return out;
}

}  // namespace

FltkBackend* FltkBackend::active_ = nullptr;

const ClassRecord* FltkBackend::FindClass(const char* name) const {
  if (name == nullptr) return nullptr;
  for (const auto& windowClass : state_.classes) {
    if (emulation::SameClassName(windowClass->name, name)) return windowClass.get();
  }
  return nullptr;
}

ATOM FltkBackend::RegisterClassExA(const WNDCLASSEXA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
      windowClass->lpszClassName[0] == '\0' || windowClass->lpfnWndProc == nullptr) {
    state_.lastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  if (FindClass(windowClass->lpszClassName) != nullptr) {
    state_.lastError = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  auto record = std::make_unique<ClassRecord>();
  record->name = windowClass->lpszClassName;
  record->style = windowClass->style;
  record->procedure = windowClass->lpfnWndProc;
  record->background = windowClass->hbrBackground;
  state_.classes.push_back(std::move(record));
  return state_.nextAtom++;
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
  const auto controlClass = emulation::ControlClassOf(className);
  if (!controlClass) return nullptr;
  const WindowKind kind = *controlClass == emulation::ControlClass::Edit     ? WindowKind::Edit
                          : *controlClass == emulation::ControlClass::Static ? WindowKind::Static
                                                                             : WindowKind::Button;
  return CreateControl(kind, *parentRecord, windowName, style, exStyle, x, y, width, height,
                       static_cast<int>(menu));
}

void FltkBackend::MakeUnmappedXid(WindowRecord& record) {
  TopWindow* window = record.window;
  bool knownBrush = false;
  const COLORREF background = BrushColour(
      record.windowClass != nullptr ? record.windowClass->background : nullptr, &knownBrush);
  const COLORREF face = knownBrush ? background : emulation::DefaultSystemColour(COLOR_BTNFACE);
  window->SetBackground(static_cast<uchar>(face & 0xFF), static_cast<uchar>((face >> 8) & 0xFF),
                        static_cast<uchar>((face >> 16) & 0xFF));

  // What Fl_X::make_xid does for a top-level window, except mapping it: the window exists
  // (its id can be given away) but is shown only when the program asks.
  XSetWindowAttributes attributes{};
  attributes.event_mask = kXEventMask;
  attributes.colormap = fl_colormap;
  attributes.border_pixel = 0;
  attributes.bit_gravity = 0;
  attributes.background_pixel =
      fl_xpixel(static_cast<uchar>(face & 0xFF), static_cast<uchar>((face >> 8) & 0xFF),
                static_cast<uchar>((face >> 16) & 0xFF));
  const unsigned long mask = CWBorderPixel | CWColormap | CWEventMask | CWBitGravity | CWBackPixel;
  const Window xid =
      XCreateWindow(fl_display, RootWindow(fl_display, fl_screen), window->x(), window->y(),
                    static_cast<unsigned>(window->w()), static_cast<unsigned>(window->h()), 0,
                    fl_visual->depth, InputOutput, fl_visual->visual, mask, &attributes);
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

  int clientWidth =
      width == CW_USEDEFAULT ? kDefaultClientWidth : emulation::ClientWidthOf(style, width);
  int clientHeight = (width == CW_USEDEFAULT || height == CW_USEDEFAULT)
                         ? kDefaultClientHeight
                         : emulation::ClientHeightOf(style, height);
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
  state_.windows.emplace(&record, std::move(owned));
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
  record.font = state_.systemFont;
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
  state_.windows.emplace(&record, std::move(owned));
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
          static_cast<int>(record.style & SS_TYPE_MASK) > 2
              ? 0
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
      static_cast<EditControl*>(record.control)->SetText(utf8);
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
    state_.deadWidgets.push_back(record.window);
    record.window = nullptr;
  }
  if (record.dc != nullptr) {
    const auto it = state_.dcs.find(record.dc);
    if (it != state_.dcs.end()) {
      if (it->second->pixmap != 0) XFreePixmap(fl_display, it->second->pixmap);
      state_.dcs.erase(it);
    }
    record.dc = nullptr;
  }
  for (WindowRecord* child : record.children) {
    const auto it = state_.windows.find(child);
    if (it != state_.windows.end()) {
      state_.deadRecords.push_back(std::move(it->second));
      state_.windows.erase(it);
    }
  }
  record.children.clear();
  const auto it = state_.windows.find(&record);
  if (it != state_.windows.end()) {
    state_.deadRecords.push_back(std::move(it->second));
    state_.windows.erase(it);
  }
}

BOOL FltkBackend::DestroyWindow(HWND handle) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->kind == WindowKind::Foreign) {
    state_.lastError = ERROR_INVALID_WINDOW_HANDLE;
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
    state_.deadWidgets.push_back(record->control);
    record->destroyed = true;
    const auto it = state_.windows.find(record);
    state_.deadRecords.push_back(std::move(it->second));
    state_.windows.erase(it);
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
  // full before WM_DESTROY.
  TakeFocusFromControls(record, nullptr);
}

void FltkBackend::TakeFocusFromControls(WindowRecord& record, Fl_Widget* keeper) {
  // Taking FLTK's focus notifies the field through OnEditFocus; a field that did not hear of it
  // (FLTK keeps the focus while a popup holds its grab) is told here.
  if (record.window != nullptr && record.window->contains(Fl::focus()) && Fl::focus() != keeper) {
    Fl::focus(keeper);
    if (Fl::focus() != keeper) Fl::focus(nullptr);
  }
  for (WindowRecord* child : std::vector<WindowRecord*>(record.children)) {
    if (child->kind != WindowKind::Edit || !child->focusNotified || state_.modalDepth > 0) continue;
    child->focusNotified = false;
    Notify(*child, EN_KILLFOCUS);
  }
}

HWND FltkBackend::GetFocus() {
  const Fl_Widget* focused = Fl::focus();
  if (focused == nullptr) return nullptr;
  WindowRecord* holder = nullptr;
  for (const auto& [key, record] : state_.windows) {
    if (record->destroyed) continue;
    if (record->control == focused) return AsHwnd(record.get());
    if (record->window != nullptr && record->window->contains(focused)) holder = record.get();
  }
  return holder != nullptr ? AsHwnd(holder) : nullptr;
}

HWND FltkBackend::SetFocus(HWND handle) {
  WindowRecord* record = Find(handle);
  if (record == nullptr || record->destroyed ||
      (record->kind != WindowKind::TopLevel && record->control == nullptr)) {
    state_.lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  const HWND previous = GetFocus();
  if (record->kind == WindowKind::TopLevel) {
    TakeFocusFromControls(*record, record->window);
    if (Fl::focus() == nullptr) Fl::focus(record->window);
  } else if (Fl::focus() != record->control) {
    Fl::focus(record->control);
    record->control->handle(FL_FOCUS);
  }
  return previous;
}

// The window's controls are redrawn whole too: FLTK draws them over the surface at every copy.
BOOL FltkBackend::RedrawWindow(HWND handle, const RECT*, HRGN, UINT flags) {
  WindowRecord* record = FindTopLevel(handle);
  if (record == nullptr || record->destroyed || record->window == nullptr) return 0;
  // An exposed window is erased and sent WM_PAINT before its surface is copied (TopWindow::flush),
  // once the loop comes to draw.
  if ((flags & RDW_INVALIDATE) != 0) record->window->damage(FL_DAMAGE_EXPOSE | FL_DAMAGE_ALL);
  return 1;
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
    default:
      return emulation::AnswerTextQuery(record->textCp932, message, wParam, lParam).value_or(0);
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
    case WM_GETTEXT:
      return *emulation::AnswerTextQuery(ControlTextCp932(*record), message, wParam, lParam);
    case WM_SETFONT: {
      GdiObject* font = FindGdi(reinterpret_cast<HGDIOBJ>(wParam));
      record->font = (font != nullptr && font->kind == GdiObject::Kind::Font)
                         ? reinterpret_cast<HGDIOBJ>(wParam)
                         : state_.systemFont;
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
  const bool hasText = record != nullptr && record->kind != WindowKind::Foreign;
  return emulation::CopyWindowText(hasText ? ControlTextCp932(*record) : std::string(), buffer,
                                   bufferSize);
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
  for (const auto& [key, record] : state_.windows) {
    if (record->kind == WindowKind::TopLevel && record->xid == value) return AsHwnd(record.get());
  }
  if (!OfOurClass(value)) return nullptr;
  const auto found = state_.foreign.find(value);
  if (found != state_.foreign.end()) return AsHwnd(found->second);
  auto owned = std::make_unique<WindowRecord>();
  owned->kind = WindowKind::Foreign;
  owned->xid = value;
  WindowRecord* record = owned.get();
  state_.windows.emplace(record, std::move(owned));
  state_.foreign.emplace(value, record);
  return AsHwnd(record);
}

}  // namespace quindo::fltk
