// The system half of the Windows backend: the message loop.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

namespace quindo::win32 {
int NextMessage(Message* message, Handle window, std::uint32_t filterMin, std::uint32_t filterMax) {
  MSG real{};
  const BOOL result = GetMessageW(&real, AsWindow(window), filterMin, filterMax);
  if (result == -1) return -1;
  message->window = AsHandle(real.hwnd);
  message->message = real.message;
  message->wParam = real.wParam;
  message->lParam = real.lParam;
  message->time = real.time;
  message->x = real.pt.x;
  message->y = real.pt.y;
  return result != 0 ? 1 : 0;
}

namespace {
MSG RealMessage(const Message& message) {
  MSG real{};
  real.hwnd = AsWindow(message.window);
  real.message = message.message;
  real.wParam = message.wParam;
  real.lParam = message.lParam;
  real.time = message.time;
  real.pt = POINT{message.x, message.y};
  return real;
}
}  // namespace

bool TranslateMessage(const Message& message) {
  const MSG real = RealMessage(message);
  return ::TranslateMessage(&real) != FALSE;
}

std::intptr_t DispatchToWindow(const Message& message) {
  const MSG real = RealMessage(message);
  return DispatchMessageW(&real);
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

}  // namespace quindo::win32
