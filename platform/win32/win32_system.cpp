// The system half of the Windows backend: its state while a backend runs, the module, the icons
// and cursors, the system values. Every call of win32_system.h is made with USER32, GDI32, IMM32
// and KERNEL32 through their W functions, cp932 converted to UTF-16 at this edge, in the file of
// its concern (win32_windows, win32_surface, win32_message_box, win32_menus, win32_loop,
// win32_named_object, win32_instances).
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

namespace quindo::win32 {
namespace {
SystemState* g_running = nullptr;
}  // namespace

SystemState& Running() { return *g_running; }
bool IsRunning() { return g_running != nullptr; }

RunningSystem StartSystem(MessageSink sink) {
  RunningSystem system(new SystemState);
  system->sink = sink;
  g_running = system.get();
  return system;
}

void EndSystem::operator()(SystemState* state) const {
  ReleaseProgramWindows(*state);
  if (g_running == state) g_running = nullptr;
  delete state;
}

// ---- module, icons, system values ----

Handle ModuleHandle() { return AsHandle(GetModuleHandleW(nullptr)); }

Handle StockIcon(std::uintptr_t id) {
  return AsHandle(LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

Handle ProgramIcon(bool small) {
  // Shared: Windows keeps the one copy of each size for the process, as LoadIcon does.
  return AsHandle(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                             GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                             GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON), LR_SHARED));
}

Handle StockCursor(std::uintptr_t id) {
  return AsHandle(LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

int SystemMetric(int index) { return GetSystemMetrics(index); }

std::uint32_t SystemColour(int index) { return GetSysColor(index); }

bool WorkArea(Rect* area) {
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) == FALSE) return false;
  *area = Rect{work.left, work.top, work.right, work.bottom};
  return true;
}

}  // namespace quindo::win32
