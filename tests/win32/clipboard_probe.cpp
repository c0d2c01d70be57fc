// Reads the clipboard as another program would: its own OpenClipboard with no owner window.
#include "tests/win32/clipboard_probe.h"

#include <windows.h>

#include <cstring>

namespace quindo::win32probe {
namespace {

// The clipboard is held by one process at a time; a paste retries as Windows programs do.
bool OpenForReading() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(nullptr)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

std::optional<std::uint32_t> ClipboardFlag(const std::string& formatName) {
  const UINT format = RegisterClipboardFormatA(formatName.c_str());
  if (format == 0 || !OpenForReading()) return std::nullopt;
  std::optional<std::uint32_t> value;
  if (const HANDLE data = GetClipboardData(format); data != nullptr) {
    if (GlobalSize(data) == sizeof(DWORD)) {
      if (const void* bytes = GlobalLock(data); bytes != nullptr) {
        DWORD word = 0;
        std::memcpy(&word, bytes, sizeof word);
        value = word;
        GlobalUnlock(data);
      }
    }
  }
  CloseClipboard();
  return value;
}

std::optional<std::string> ClipboardUnicodeText() {
  if (!OpenForReading()) return std::nullopt;
  std::optional<std::string> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data)); wide != nullptr) {
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
      std::string utf8(bytes > 0 ? bytes - 1 : 0, '\0');
      if (bytes > 1) {
        WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), bytes, nullptr, nullptr);
      }
      text = utf8;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

}  // namespace quindo::win32probe
