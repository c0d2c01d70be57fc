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

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

int OnXConnectionLost(Display*) {
  std::fputs("quindo: the connection to the X display was lost\n", stderr);
  std::_Exit(1);
}

}  // namespace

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

COLORREF FltkBackend::GetSysColor(int index) { return emulation::DefaultSystemColour(index); }

const char* FltkBackend::GetCommandLineA() { return commandLine_.c_str(); }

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
