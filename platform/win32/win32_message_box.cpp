// The system half of the Windows backend: the modal message box, the open box of an owner found
// and ended.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

#include <string>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
int MessageBoxCp932(Handle owner, std::string_view textCp932, std::string_view captionCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  const std::wstring caption = Cp932ToUtf16(captionCp932);
  return MessageBoxW(AsWindow(owner), text.c_str(), caption.c_str(), MB_OK);
}

namespace {
struct BoxSearch {
  HWND owner = nullptr;
  HWND box = nullptr;
};
BOOL CALLBACK FindOpenBox(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<BoxSearch*>(search);
  if (window == s->owner || ::GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window) ||
      !IsWindowEnabled(window)) {
    return TRUE;
  }
  s->box = window;
  return FALSE;
}
}  // namespace

// GetWindow(GW_ENABLEDPOPUP) would serve; it is looked for by hand, the owner and the states
// being what makes a window the open box (an ended box is hidden at once).
Handle OpenBoxOf(Handle owner) {
  BoxSearch search;
  search.owner = AsWindow(owner);
  EnumThreadWindows(GetCurrentThreadId(), FindOpenBox, reinterpret_cast<LPARAM>(&search));
  return AsHandle(search.box);
}

bool EndDialog(Handle box, std::intptr_t result) {
  return ::EndDialog(AsWindow(box), result) != FALSE;
}

}  // namespace quindo::win32
