// The seam between the platform operations of platform.h and the backend that makes them real:
// each free function of platform.h forwards to the active Backend. Only backends and the entry
// point see this header; the shell calls the free functions.
#pragma once

#include "platform/platform.h"
#include "platform/win32_vocabulary.h"

namespace quindo {

class Backend {
 public:
  virtual ~Backend() = default;

  virtual HINSTANCE GetModuleHandleA(const char* moduleName) = 0;
  virtual HICON LoadIconA(HINSTANCE instance, std::uintptr_t iconId) = 0;
  virtual HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t cursorId) = 0;
  virtual int GetSystemMetrics(int index) = 0;
  virtual COLORREF GetSysColor(int index) = 0;
  virtual BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni) = 0;

  virtual ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) = 0;
  virtual HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName,
                               DWORD style, int x, int y, int width, int height, HWND parent,
                               HMENU menu, HINSTANCE instance, void* param) = 0;
  virtual BOOL DestroyWindow(HWND window) = 0;
  virtual LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  virtual HWND GetDlgItem(HWND parent, int id) = 0;
  virtual int GetWindowTextLengthA(HWND window) = 0;
  virtual int GetWindowTextA(HWND window, char* buffer, int bufferSize) = 0;
  virtual LONG GetWindowLongA(HWND window, int index) = 0;
  virtual LONG SetWindowLongA(HWND window, int index, LONG value) = 0;
  virtual BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                            UINT flags) = 0;
  virtual BOOL ShowWindow(HWND window, int command) = 0;
  virtual BOOL ClientToScreen(HWND window, POINT* point) = 0;
  virtual BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags) = 0;
  virtual HWND SetFocus(HWND window) = 0;
  virtual HWND GetFocus() = 0;
  virtual BOOL ShowWindowAsync(HWND window, int command) = 0;
  virtual DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) = 0;
  virtual BOOL AllowSetForegroundWindow(DWORD processId) = 0;
  virtual LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT flags, UINT timeoutMs, std::uintptr_t* result) = 0;
  virtual std::uint32_t HandleToULong(HWND window) = 0;
  virtual HWND ULongToHandle(std::uint32_t value) = 0;

  virtual HDC GetDC(HWND window) = 0;
  virtual HFONT CreateFontIndirectA(const LOGFONTA* logFont) = 0;
  virtual void SetProgramTexts(const char* text, int length) = 0;
  virtual HBRUSH CreateSolidBrush(COLORREF colour) = 0;
  virtual BOOL DeleteObject(HGDIOBJ object) = 0;
  virtual HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) = 0;
  virtual COLORREF SetTextColor(HDC dc, COLORREF colour) = 0;
  virtual COLORREF SetBkColor(HDC dc, COLORREF colour) = 0;
  virtual int SetBkMode(HDC dc, int mode) = 0;
  virtual int FillRect(HDC dc, const RECT* rect, HBRUSH brush) = 0;
  virtual BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) = 0;
  virtual HDC BeginPaint(HWND window, PAINTSTRUCT* paint) = 0;
  virtual BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) = 0;

  virtual int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) = 0;
  virtual HWND GetWindow(HWND window, UINT command) = 0;
  virtual BOOL EndDialog(HWND box, std::intptr_t result) = 0;

  virtual HMENU CreatePopupMenu() = 0;
  virtual BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text) = 0;
  virtual int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                             const RECT* rect) = 0;
  virtual BOOL DestroyMenu(HMENU menu) = 0;
  virtual BOOL EndMenu() = 0;

  virtual BOOL OpenClipboard(HWND owner) = 0;
  virtual BOOL EmptyClipboard() = 0;
  virtual HANDLE SetClipboardData(UINT format, HANDLE data) = 0;
  virtual BOOL CloseClipboard() = 0;
  virtual DWORD GetClipboardSequenceNumber() = 0;
  virtual HANDLE GlobalAlloc(UINT flags, std::size_t bytes) = 0;
  virtual void* GlobalLock(HANDLE memory) = 0;
  virtual BOOL GlobalUnlock(HANDLE memory) = 0;

  virtual void GetLocalTime(SYSTEMTIME* time) = 0;

  virtual BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) = 0;
  virtual BOOL TranslateMessage(const MSG* message) = 0;
  virtual LRESULT DispatchMessageA(const MSG* message) = 0;
  virtual void PostQuitMessage(int exitCode) = 0;

  virtual const char* GetCommandLineA() = 0;

  virtual HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect,
                                    DWORD sizeHigh, DWORD sizeLow, const char* name) = 0;
  virtual DWORD GetLastError() = 0;
  virtual void Sleep(DWORD milliseconds) = 0;
  virtual void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                              std::size_t bytes) = 0;
  virtual BOOL FlushViewOfFile(const void* view, std::size_t bytes) = 0;
  virtual BOOL UnmapViewOfFile(const void* view) = 0;
  virtual BOOL CloseHandle(HANDLE object) = 0;
};

// Makes `backend` the one the platform operations go to (null: every operation does nothing
// and returns 0 or null). The caller keeps it alive while it is active.
void SetActiveBackend(Backend* backend);
Backend* ActiveBackend();

}  // namespace quindo
