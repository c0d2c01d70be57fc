// Reads the clipboard as another program would (its own OpenClipboard with no owner window),
// and an icon's pixels as Windows draws it.
#include "tests/win32/system_probe.h"

#include <windows.h>

#include <cstring>
#include <vector>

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

std::optional<IconLook> LookOfIcon(std::uintptr_t icon, double x, double y) {
  const HICON handle = reinterpret_cast<HICON>(icon);
  ICONINFO info{};
  if (handle == nullptr || !GetIconInfo(handle, &info)) return std::nullopt;
  std::optional<IconLook> look;
  BITMAP bitmap{};
  if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
    // The colour image as top-down 32-bit rows.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = bitmap.bmWidth;
    format.bmiHeader.biHeight = -bitmap.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
    const HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows == bitmap.bmHeight) {
      const int px = static_cast<int>(x * bitmap.bmWidth);
      const int py = static_cast<int>(y * bitmap.bmHeight);
      look = IconLook{bitmap.bmWidth, bitmap.bmHeight,
                      pixels[static_cast<std::size_t>(py) * bitmap.bmWidth + px] & 0xFFFFFFu};
    }
  }
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return look;
}

std::uintptr_t SystemApplicationIcon() {
  return reinterpret_cast<std::uintptr_t>(LoadIconW(nullptr, IDI_APPLICATION));
}

int LargeIconSize() { return GetSystemMetrics(SM_CXICON); }
int SmallIconSize() { return GetSystemMetrics(SM_CXSMICON); }

}  // namespace quindo::win32probe
