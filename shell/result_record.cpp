#include "shell/result_record.h"

#include <cstring>
#include <string>

#include "shell/app_state.h"
#include "shell/modal.h"
#include "shell/shown_window.h"
#include "shell/texts.h"

namespace quindo {

bool OnContextMenu(HWND clicked, LPARAM at) {
  if (appState.mainWindow == nullptr) return false;
  const auto point = static_cast<std::uintptr_t>(at);
  POINT place{static_cast<std::int16_t>(LOWORD(point)), static_cast<std::int16_t>(HIWORD(point))};
  // Shift+F10 or the menu key gives no point: the menu opens at the panel, just below the score
  // box, whichever control had the focus. A click gives its point and opens the menu only on the
  // window's own surface.
  const bool fromKeyboard = place.x == -1 && place.y == -1;
  if (fromKeyboard) {
    place = POINT{kScoreBoxRect.left, kScoreBoxRect.bottom};
    ClientToScreen(appState.mainWindow, &place);
  } else if (clicked != appState.mainWindow) {
    return false;
  }
  const HMENU menu = CreatePopupMenu();
  const std::string label(Text(TextId::CopyResultMenu));
  AppendMenuA(menu, MF_STRING, IDM_COPY_RESULT, label.c_str());
  // A later start's keys close the menu: its item would copy the next patient's record under
  // the click made for the last one.
  const int chosen = ShowPopupMenu(menu, place.x, place.y);
  DestroyMenu(menu);
  if (chosen == static_cast<int>(IDM_COPY_RESULT)) CopyResultRecord();
  return true;
}

namespace {

// Another program may hold the clipboard for a moment (a clipboard monitor, a remote desktop).
constexpr int kOpenClipboardTries = 10;
constexpr DWORD kOpenClipboardWaitMs = 20;

bool OpenClipboardSoon() {
  for (int i = 0; i < kOpenClipboardTries; ++i) {
    if (OpenClipboard(appState.mainWindow) != 0) return true;
    Sleep(kOpenClipboardWaitMs);
  }
  return false;
}

// Puts `record` on the clipboard; false when it is not there (whatever was there before stays,
// which the user must be told: it may be another patient's record). The sequence number is read
// once the clipboard is closed: closing may change it again (Wine adds the text's other formats
// then). Another program's copy in the instant between the two would be taken for the record.
bool PutOnClipboard(const std::string& record) {
  if (!OpenClipboardSoon()) return false;
  bool done = false;
  if (EmptyClipboard() != 0) {
    const HANDLE memory = GlobalAlloc(GMEM_MOVEABLE, record.size() + 1);
    void* bytes = memory != nullptr ? GlobalLock(memory) : nullptr;
    if (bytes != nullptr) {
      std::memcpy(bytes, record.c_str(), record.size() + 1);
      GlobalUnlock(memory);
      done = SetClipboardData(CF_TEXT, memory) != nullptr;
    }
  }
  CloseClipboard();
  appState.recordOnClipboard = done;
  appState.recordSequence = GetClipboardSequenceNumber();
  return done;
}

}  // namespace

void CopyResultRecord() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  if (PutOnClipboard(ResultRecordText(now))) return;
  ShowMessageBox(Text(TextId::CopyFailed), Text(TextId::CopyResultMenu));
}

void TakeBackResultRecord() {
  if (!appState.recordOnClipboard) return;
  appState.recordOnClipboard = false;
  if (GetClipboardSequenceNumber() != appState.recordSequence || !OpenClipboardSoon()) return;
  // Looked at again with the clipboard open: no other program can write it meanwhile.
  if (GetClipboardSequenceNumber() == appState.recordSequence) EmptyClipboard();
  CloseClipboard();
}
}  // namespace quindo
