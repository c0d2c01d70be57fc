#include "app/result_record.h"

#include <cstring>
#include <string>

#include "app/app_state.h"
#include "app/shown_window.h"
#include "app/texts.h"

namespace quindo {

void OnContextMenu(HWND clicked, LPARAM at) {
  if (clicked != appState.mainWindow || appState.mainWindow == nullptr) return;
  const auto point = static_cast<std::uintptr_t>(at);
  const int x = static_cast<std::int16_t>(LOWORD(point));
  const int y = static_cast<std::int16_t>(HIWORD(point));
  const HMENU menu = CreatePopupMenu();
  const std::string label(kCopyResultMenuText);
  AppendMenuA(menu, MF_STRING, IDM_COPY_RESULT, label.c_str());
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                    appState.mainWindow, nullptr);
  DestroyMenu(menu);
  if (chosen == static_cast<int>(IDM_COPY_RESULT)) CopyResultRecord();
}

void CopyResultRecord() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string record = ResultRecordText(now);
  if (OpenClipboard(appState.mainWindow) == 0) return;
  EmptyClipboard();
  const HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, record.size() + 1);
  void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
  if (bytes != nullptr) {
    std::memcpy(bytes, record.c_str(), record.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
  }
  CloseClipboard();
}

}  // namespace quindo
