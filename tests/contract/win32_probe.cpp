// The Win32 probe's system half: GetPixel on the window's device context (what the window shows),
// posted messages for the user's actions, a helper thread that answers a message box.
// May include <windows.h> and win32_probe.h; never platform/platform.h or the contract header.
#include "tests/contract/win32_probe.h"

#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/os/win32/wide_text.h"

namespace quindo::contract::win32probe {
namespace {

HWND AsWindow(Handle h) { return reinterpret_cast<HWND>(h); }

struct BoxAnswerer {
  std::thread thread;
  std::mutex lock;
  Answer answer;
};
BoxAnswerer g_answerer;

struct MenuAnswerer {
  std::thread thread;
  bool shown = false;  // written by the thread, read after it is joined
};
MenuAnswerer g_menuAnswerer;

BOOL CALLBACK FindMenu(HWND window, LPARAM data) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring_view(className) != L"#32768") return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

struct BoxSearch {
  DWORD process = 0;
  std::wstring caption;
  HWND found = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<BoxSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search->process || !IsWindowVisible(window)) return TRUE;
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (std::wstring_view(className) != L"#32770") return TRUE;
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  if (text != search->caption) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool Pump(const std::function<bool()>& done, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));
        return done();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (done()) return true;
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

std::uint32_t ColourAt(Handle window, int x, int y) {
  const HWND w = AsWindow(window);
  RECT client{};
  if (!GetClientRect(w, &client) || x < 0 || y < 0 || x >= client.right || y >= client.bottom) {
    return 0xFFFFFFFF;
  }
  const HDC dc = GetDC(w);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(w, dc);
  return colour == CLR_INVALID ? 0xFFFFFFFF : colour;
}

int PixelsNear(Handle window, int left, int top, int right, int bottom, std::uint32_t colour,
               int tolerance) {
  const HWND w = AsWindow(window);
  RECT client{};
  GetClientRect(w, &client);
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min<int>(right, client.right), bottom = std::min<int>(bottom, client.bottom);
  if (right <= left || bottom <= top) return 0;
  const int width = right - left, height = bottom - top;
  // The area copied at once into a 32-bit DIB: one BitBlt, not a GetPixel per point.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC windowDc = GetDC(w);
  const HDC memory = CreateCompatibleDC(windowDc);
  const HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  int count = 0;
  if (bitmap != nullptr && bits != nullptr) {
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, windowDc, left, top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const auto within = [&](std::uint32_t a, std::uint32_t b) {
      const int d = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
      return d <= tolerance && -d <= tolerance;
    };
    for (int i = 0; i < width * height; ++i) {
      const std::uint32_t p = pixels[i];  // 0x00RRGGBB in a DIB
      if (within(p >> 16, colour) && within(p >> 8, colour >> 8) && within(p, colour >> 16))
        ++count;
    }
    SelectObject(memory, old);
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(w, windowDc);
  return count;
}

void ClickControl(Handle control) {
  const HWND w = AsWindow(control);
  wchar_t className[16] = {};
  GetClassNameW(w, className, 16);
  if (CompareStringOrdinal(className, -1, L"BUTTON", -1, TRUE) == CSTR_EQUAL) {
    PostMessageW(w, BM_CLICK, 0, 0);
  } else {
    SetFocus(w);
  }
}

void TypeInto(Handle control, const std::string& textCp932) {
  const HWND w = AsWindow(control);
  SetFocus(w);
  const int n = static_cast<int>(textCp932.size());
  std::wstring text(textCp932.size(), L'\0');
  text.resize(static_cast<std::size_t>(
      std::max(MultiByteToWideChar(932, 0, textCp932.data(), n, text.data(), n), 0)));
  for (const wchar_t c : text) PostMessageW(w, WM_CHAR, c, 1);
}

bool IsShown(Handle window) { return IsWindowVisible(AsWindow(window)) != FALSE; }

bool HasInputContext(Handle control) {
  const HWND w = AsWindow(control);
  const HIMC context = ImmGetContext(w);
  if (context != nullptr) ImmReleaseContext(w, context);
  return context != nullptr;
}

void PressAt(Handle window, int x, int y) {
  const LPARAM point = MAKELPARAM(x, y);
  PostMessageW(AsWindow(window), WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(AsWindow(window), WM_LBUTTONUP, 0, point);
}

void Uncover(Handle window) {
  RedrawWindow(AsWindow(window), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CloseBox(Handle window) { PostMessageW(AsWindow(window), WM_SYSCOMMAND, SC_CLOSE, 0); }

void PressAltF4() {
  const LPARAM scanCode = static_cast<LPARAM>(MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM altDown = static_cast<LPARAM>(KF_ALTDOWN) << 16;
  PostMessageW(GetFocus(), WM_SYSKEYDOWN, VK_F4, altDown | scanCode | 1);
}

void RightClickAt(Handle window, int x, int y) {
  const LPARAM point = MAKELPARAM(x, y);
  PostMessageW(AsWindow(window), WM_RBUTTONDOWN, MK_RBUTTON, point);
  PostMessageW(AsWindow(window), WM_RBUTTONUP, 0, point);
}

void RightClickControl(Handle control) { RightClickAt(control, 3, 3); }

void PressContextMenuKey(Handle window, bool shiftF10) {
  SetForegroundWindow(AsWindow(window));
  const auto key = [](WORD code, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (code == VK_APPS ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
  };
  INPUT keys[4];
  UINT count = 0;
  if (shiftF10) {
    keys[count++] = key(VK_SHIFT, false);
    keys[count++] = key(VK_F10, false);
    keys[count++] = key(VK_F10, true);
    keys[count++] = key(VK_SHIFT, true);
  } else {
    keys[count++] = key(VK_APPS, false);
    keys[count++] = key(VK_APPS, true);
  }
  SendInput(count, keys, sizeof(INPUT));
}

namespace {

// Runs `answer` on a thread of its own once this process's next popup menu is on screen.
void OnNextMenu(std::function<void(HWND)> answer) {
  if (g_menuAnswerer.thread.joinable()) g_menuAnswerer.thread.join();
  g_menuAnswerer.shown = false;
  g_menuAnswerer.thread = std::thread([answer = std::move(answer)] {
    HWND menu = nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (menu == nullptr && std::chrono::steady_clock::now() < end) {
      EnumWindows(FindMenu, reinterpret_cast<LPARAM>(&menu));
      if (menu == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (menu == nullptr) return;
    g_menuAnswerer.shown = true;
    answer(menu);
  });
}

void PickFirstItem(HWND menu) {
  PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace

void AnswerNextPopupMenu(bool choose) {
  OnNextMenu([choose](HWND menu) {
    if (choose) {
      PickFirstItem(menu);
    } else {
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    }
  });
}

void UncoverWhileNextPopupMenuIsOpen(Handle owner) {
  OnNextMenu([owner](HWND menu) {
    Uncover(owner);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IsWindowVisible(menu) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (IsWindowVisible(menu)) PickFirstItem(menu);
  });
}

void TakeClipboardAsAnotherProgram() {
  std::atomic<bool> done{false};
  std::thread other([&done] {
    // A window of its own owns what it puts there (with none, SetClipboardData would fail).
    const HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
    if (OpenClipboard(owner) != FALSE) {
      EmptyClipboard();
      constexpr wchar_t kText[] = L"another program's text";
      const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof kText);
      if (void* bytes = GlobalLock(memory)) {
        std::memcpy(bytes, kText, sizeof kText);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
      }
      CloseClipboard();
    }
    DestroyWindow(owner);
    done = true;
  });
  // Emptying the clipboard sends WM_DESTROYCLIPBOARD to the window that held it, on this thread.
  Pump([&] { return done.load(); }, 10.0);
  other.join();
}

bool PopupMenuAnswered() {
  if (g_menuAnswerer.thread.joinable()) g_menuAnswerer.thread.join();
  return g_menuAnswerer.shown;
}

std::optional<std::string> ClipboardText() {
  if (OpenClipboard(nullptr) == FALSE) return std::nullopt;
  std::optional<std::string> text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      std::wstring lines;
      for (const wchar_t* c = wide; *c != L'\0'; ++c) {
        if (*c == L'\r' && c[1] == L'\n') continue;
        lines += *c;
      }
      GlobalUnlock(data);
      text = win32::Utf16ToCp932(lines);
    }
  }
  CloseClipboard();
  return text;
}

void AnswerNextMessageBox(Handle owner, const std::string& captionCp932) {
  if (g_answerer.thread.joinable()) g_answerer.thread.join();
  g_answerer.answer = Answer{};
  const std::wstring caption = win32::Cp932ToUtf16(captionCp932);
  g_answerer.thread = std::thread([owner, caption] {
    BoxSearch search;
    search.process = GetCurrentProcessId();
    search.caption = caption;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (search.found == nullptr && std::chrono::steady_clock::now() < end) {
      EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
      if (search.found == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (search.found == nullptr) return;
    const HWND box = search.found;
    const HWND ownerWindow = AsWindow(owner);
    {
      std::lock_guard<std::mutex> guard(g_answerer.lock);
      g_answerer.answer.shown = IsWindowVisible(box) != FALSE;
      g_answerer.answer.owned =
          GetWindow(box, GW_OWNER) == ownerWindow && !IsWindowEnabled(ownerWindow);
    }
    Uncover(owner);
    // The box's own loop paints the owner; wait until nothing of it is left invalid.
    const auto paintEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (GetUpdateRect(ownerWindow, nullptr, FALSE) &&
           std::chrono::steady_clock::now() < paintEnd) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
  });
}

Answer MessageBoxAnswered() {
  if (g_answerer.thread.joinable()) g_answerer.thread.join();
  std::lock_guard<std::mutex> guard(g_answerer.lock);
  return g_answerer.answer;
}

}  // namespace quindo::contract::win32probe
