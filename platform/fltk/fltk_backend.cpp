// The FLTK backend as a whole: the X display it opens, its making and its end, the lookups of its
// records, the module and system values, and the command line it was given. Each Win32-shaped
// handle is a pointer to a record of the backend; a handle that is not a live record is refused,
// never followed.
#include "platform/fltk/fltk_backend.h"

#include "platform/fltk/fltk_backend_impl.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/fltk/font_faces.h"

namespace quindo::fltk {
namespace {

// Carries out Win32-shaped calls with FLTK widgets and Xlib requests, and turns widget events back
// into Win32 messages. MakeFltkBackend opens the display before the backend is built, since the
// window code relies on fl_display. A new window gets a record in windows_, whose address is its
// handle. Widget reports such as OnExpose or OnButtonClick reach the window procedure through
// Deliver, directly or by way of Notify. Destroyed windows wait in the dead lists until the
// message loop calls BuryDeadRecords, because a callback of the widget may still be on the stack.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Xlib ends the process itself if this handler returns. std::_Exit skips exit handlers and static
// destructors, which could otherwise make X calls on the dead connection.
int OnXConnectionLost(Display*) {
  std::fputs("quindo: the connection to the X display was lost\n", stderr);
  std::_Exit(1);
}

}  // namespace

FltkBackend::FltkBackend(std::string commandLine) {
  state_.commandLine = std::move(commandLine);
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
  state_.systemFont = reinterpret_cast<HGDIOBJ>(font.get());
  state_.gdi.emplace(font.get(), std::move(font));
}

FltkBackend::~FltkBackend() {
  Fl::event_dispatch(nullptr);
  Fl::remove_system_handler(NoteXEvent);
  Fl::remove_timeout(EndFocusSettling, this);
  if (active_ == this) active_ = nullptr;
  for (auto& [key, record] : state_.windows) {
    if (record->kind != WindowKind::TopLevel || record->window == nullptr) continue;
    record->window->Detach();
    delete record->window;
    record->window = nullptr;
  }
  for (auto& [key, dc] : state_.dcs) {
    if (dc->pixmap != 0) XFreePixmap(fl_display, dc->pixmap);
  }
  for (Fl_Widget* widget : state_.deadWidgets) delete widget;
  state_.deadWidgets.clear();
  state_.mappings.clear();  // the last handle of each name closes its file
  XSync(fl_display, False);
}

// ---- lookups ----

WindowRecord* FltkBackend::Find(HWND window) const {
  const auto it = state_.windows.find(reinterpret_cast<WindowRecord*>(window));
  return it == state_.windows.end() ? nullptr : it->second.get();
}

// Controls and foreign windows also give null, so a caller that gets a record knows it is a
// top-level window of this program.
WindowRecord* FltkBackend::FindTopLevel(HWND window) const {
  WindowRecord* record = Find(window);
  return record != nullptr && record->kind == WindowKind::TopLevel ? record : nullptr;
}

DcRecord* FltkBackend::FindDc(HDC dc) const {
  const auto it = state_.dcs.find(reinterpret_cast<DcRecord*>(dc));
  return it == state_.dcs.end() ? nullptr : it->second.get();
}

GdiObject* FltkBackend::FindGdi(HGDIOBJ object) const {
  const auto it = state_.gdi.find(reinterpret_cast<GdiObject*>(object));
  return it == state_.gdi.end() ? nullptr : it->second.get();
}

bool FltkBackend::IsLiveWidget(const Fl_Widget* widget) const {
  if (widget == nullptr) return false;
  for (const auto& [key, record] : state_.windows) {
    if (record->window == widget || record->control == widget) return true;
  }
  return false;
}

// ---- module, icons, system values ----

HINSTANCE FltkBackend::GetModuleHandleA(const char* moduleName) {
  if (moduleName != nullptr) return nullptr;
  return reinterpret_cast<HINSTANCE>(&state_.dummyInstance);
}

HICON FltkBackend::LoadIconA(HINSTANCE, std::uintptr_t) {
  return reinterpret_cast<HICON>(&state_.dummyIcon);
}

HCURSOR FltkBackend::LoadCursorA(HINSTANCE, std::uintptr_t) {
  return reinterpret_cast<HCURSOR>(&state_.dummyIcon);
}

// The sizes are those of the whole X screen, which can span several monitors. Another index gives
// 0.
int FltkBackend::GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return DisplayWidth(fl_display, fl_screen);
  if (index == SM_CYSCREEN) return DisplayHeight(fl_display, fl_screen);
  return 0;
}

COLORREF FltkBackend::GetSysColor(int index) { return emulation::DefaultSystemColour(index); }

const char* FltkBackend::GetCommandLineA() { return state_.commandLine.c_str(); }

// Returns null if DISPLAY is unset or empty or the display cannot be opened, so the caller can
// handle that case. A display FLTK has already opened is used as it is.
std::unique_ptr<Backend> MakeFltkBackend(std::string commandLine) {
  if (fl_display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return nullptr;
    // Locale and modifiers are set before the display is opened, so that input methods follow the
    // user's settings.
    std::setlocale(LC_CTYPE, "");
    XSetLocaleModifiers("");
    // Opened here rather than by FLTK, which ends the process when the display is missing.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    // Xlib's default handler ends the process on a protocol error. Such errors can happen in
    // normal use, as an id passed to ULongToHandle may name a window that has since gone.
    XSetErrorHandler(IgnoreXError);
    XSetIOErrorHandler(OnXConnectionLost);
    // Hands the open connection to FLTK, which sets fl_display and the screen and visual the
    // window code uses.
    fl_open_display(display);
  }
  return std::make_unique<FltkBackend>(std::move(commandLine));
}

}  // namespace quindo::fltk
