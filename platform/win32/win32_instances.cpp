// The system half of the Windows backend: what crosses instances of the program, a window's
// process, the foreground handed on, a message sent with a timeout, a window found by its value.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>
#include <cstddef>

namespace quindo::win32 {
std::uint32_t WindowThreadProcess(Handle window, std::uint32_t* processId) {
  DWORD process = 0;
  const DWORD thread = ::GetWindowThreadProcessId(AsWindow(window), &process);
  if (processId != nullptr) *processId = process;
  return thread;
}

bool AllowForeground(std::uint32_t processId) {
  return ::AllowSetForegroundWindow(processId) != FALSE;
}

static_assert(sizeof(CopyData) == sizeof(COPYDATASTRUCT) &&
              offsetof(CopyData, tag) == offsetof(COPYDATASTRUCT, dwData) &&
              offsetof(CopyData, size) == offsetof(COPYDATASTRUCT, cbData) &&
              offsetof(CopyData, bytes) == offsetof(COPYDATASTRUCT, lpData));

bool SendWithTimeout(Handle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam, std::uint32_t flags, std::uint32_t timeoutMs,
                     std::uintptr_t* result) {
  DWORD_PTR answer = 0;
  const LRESULT sent =
      SendMessageTimeoutW(AsWindow(window), message, wParam, lParam, flags, timeoutMs, &answer);
  if (result != nullptr) *result = sent != 0 ? answer : 0;
  return sent != 0;
}

Handle LiveProgramWindow(std::uint32_t value) {
  const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
  if (value == 0 || !IsWindow(window) || GetAncestor(window, GA_PARENT) != GetDesktopWindow()) {
    return 0;
  }
  for (const RegisteredClass& c : Running().classes) {
    if (IsClass(window, c.name.c_str())) return AsHandle(window);
  }
  return 0;
}

}  // namespace quindo::win32
