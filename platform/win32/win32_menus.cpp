// The system half of the Windows backend: popup menus, the clipboard (its text kept out of the
// clipboard's history), the local time and sleeping.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
Handle CreatePopupMenu() { return AsHandle(::CreatePopupMenu()); }

bool AppendMenuCp932(Handle menu, std::uint32_t flags, std::uintptr_t id,
                     std::string_view textCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  return ::AppendMenuW(reinterpret_cast<HMENU>(menu), flags, id, text.c_str()) != FALSE;
}

int TrackPopupMenu(Handle menu, std::uint32_t flags, int x, int y, Handle owner) {
  return static_cast<int>(
      ::TrackPopupMenu(reinterpret_cast<HMENU>(menu), flags, x, y, 0, AsWindow(owner), nullptr));
}

bool DestroyMenu(Handle menu) { return ::DestroyMenu(reinterpret_cast<HMENU>(menu)) != FALSE; }

bool EndMenu() { return ::EndMenu() != FALSE; }

bool OpenClipboard(Handle owner) { return ::OpenClipboard(AsWindow(owner)) != FALSE; }

bool EmptyClipboard() { return ::EmptyClipboard() != FALSE; }

namespace {

// Marks what is on the clipboard with a registered format whose data is one DWORD, as Windows
// reads it: 0 says no. False if the format or its memory cannot be had.
bool SetClipboardFlag(const wchar_t* formatName, DWORD value) {
  const UINT format = ::RegisterClipboardFormatW(formatName);
  if (format == 0) return false;
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof value);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, &value, sizeof value);
  ::GlobalUnlock(memory);
  if (::SetClipboardData(format, memory) == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  return true;
}

}  // namespace

// The record is patient data: Windows 10 1809 and later keep every clipboard text in the Win+V
// history and, with sync on, upload it to the user's Microsoft account, unless the text comes
// with these two formats set to 0. Then it stays on this PC for the one paste it is for. A
// Windows without the history ignores them. The text is set first: a flag that cannot be set
// leaves the text on the clipboard, which is all an older Windows offers anyway.
bool SetClipboardTextCp932(std::string_view textCp932) {
  std::wstring text;
  for (const wchar_t c : Cp932ToUtf16(textCp932)) {
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, text.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    ::GlobalFree(memory);  // still ours: the clipboard did not take it
    return false;
  }
  SetClipboardFlag(L"CanIncludeInClipboardHistory", 0);
  SetClipboardFlag(L"CanUploadToCloudClipboard", 0);
  return true;
}

bool CloseClipboard() { return ::CloseClipboard() != FALSE; }

std::uint32_t ClipboardSequenceNumber() { return ::GetClipboardSequenceNumber(); }

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

LocalTime GetLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                   now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
}

}  // namespace quindo::win32
