// The floor of the Wine benchmark: the least a Win32 program does to show a window like Quindo's,
// the same outer size at the same place, one box filled and one Japanese text drawn, and nothing
// else. quindo_wine_bench measures quindo.exe against it.
#include <windows.h>

namespace {

constexpr COLORREF kPanel = RGB(245, 245, 245);
constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr RECT kBox{210, 315, 290, 340};  // where Quindo's score box is

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HBRUSH cyan = CreateSolidBrush(kCyan);
      FillRect(dc, &kBox, cyan);
      DeleteObject(cyan);
      // "ＭＳ Ｐゴシック" and "性別", as UTF-16.
      HFONT font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               DEFAULT_PITCH, L"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
      HGDIOBJ old = SelectObject(dc, font);
      SetBkMode(dc, TRANSPARENT);
      TextOutW(dc, 40, 40, L"\u6027\u5225", 2);
      SelectObject(dc, old);
      DeleteObject(font);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = FloorProcedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hbrBackground = CreateSolidBrush(kPanel);
  windowClass.lpszClassName = L"QuindoFloor";
  if (RegisterClassExW(&windowClass) == 0) return 1;
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - 400;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - 300;
  HWND window = CreateWindowExW(0, L"QuindoFloor", L"Quindo floor",
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 400,
                                520, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
