// Not a test itself: what another Windows program pastes, for tests/wine/exe_window_test.cpp. It
// writes the clipboard's Unicode text as UTF-8 to standard output and exits 0; 3 when the
// clipboard holds no text, 2 when it cannot be opened. Under Wine the clipboard belongs to the
// wineserver, whichever X display a program is on: the X selections show it only on the display
// of Wine's desktop process.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
  bool open = false;
  for (int attempt = 0; attempt < 50 && !open; ++attempt) {
    open = OpenClipboard(nullptr) != FALSE;
    if (!open) Sleep(20);  // another program holds it for a moment
  }
  if (!open) return 2;
  std::string utf8;
  bool text = false;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      const int length = lstrlenW(wide);
      const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
      utf8.resize(static_cast<std::size_t>(bytes));
      WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), bytes, nullptr, nullptr);
      text = length > 0;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (!text) return 3;
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  return 0;
}
