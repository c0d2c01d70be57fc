// Forwards each platform operation to the active backend.
#include "platform/backend.h"

namespace quindo {
namespace {
Backend* g_backend = nullptr;
}  // namespace

void SetActiveBackend(Backend* backend) { g_backend = backend; }
Backend* ActiveBackend() { return g_backend; }

HINSTANCE GetModuleHandleA(const char* moduleName) {
  return g_backend ? g_backend->GetModuleHandleA(moduleName) : nullptr;
}

HICON LoadIconA(HINSTANCE instance, std::uintptr_t iconId) {
  return g_backend ? g_backend->LoadIconA(instance, iconId) : nullptr;
}

HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t cursorId) {
  return g_backend ? g_backend->LoadCursorA(instance, cursorId) : nullptr;
}

int GetSystemMetrics(int index) { return g_backend ? g_backend->GetSystemMetrics(index) : 0; }

COLORREF GetSysColor(int index) { return g_backend ? g_backend->GetSysColor(index) : 0; }

BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni) {
  return g_backend ? g_backend->SystemParametersInfoA(action, param, data, winIni) : 0;
}

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
  return g_backend ? g_backend->RegisterClassExA(windowClass) : 0;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param) {
  return g_backend ? g_backend->CreateWindowExA(exStyle, className, windowName, style, x, y, width,
                                                height, parent, menu, instance, param)
                   : nullptr;
}

BOOL DestroyWindow(HWND window) { return g_backend ? g_backend->DestroyWindow(window) : 0; }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_backend ? g_backend->DefWindowProcA(window, message, wParam, lParam) : 0;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return g_backend ? g_backend->SendMessageA(window, message, wParam, lParam) : 0;
}

HWND GetDlgItem(HWND parent, int id) {
  return g_backend ? g_backend->GetDlgItem(parent, id) : nullptr;
}

int GetWindowTextLengthA(HWND window) {
  return g_backend ? g_backend->GetWindowTextLengthA(window) : 0;
}

int GetWindowTextA(HWND window, char* buffer, int bufferSize) {
  return g_backend ? g_backend->GetWindowTextA(window, buffer, bufferSize) : 0;
}

LONG GetWindowLongA(HWND window, int index) {
  return g_backend ? g_backend->GetWindowLongA(window, index) : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
  return g_backend ? g_backend->SetWindowLongA(window, index, value) : 0;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  return g_backend ? g_backend->SetWindowPos(window, insertAfter, x, y, cx, cy, flags) : 0;
}

BOOL ShowWindow(HWND window, int command) {
  return g_backend ? g_backend->ShowWindow(window, command) : 0;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  return g_backend ? g_backend->ClientToScreen(window, point) : 0;
}

BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags) {
  return g_backend ? g_backend->RedrawWindow(window, update, region, flags) : 0;
}

HWND SetFocus(HWND window) { return g_backend ? g_backend->SetFocus(window) : nullptr; }

HWND GetFocus() { return g_backend ? g_backend->GetFocus() : nullptr; }

BOOL ShowWindowAsync(HWND window, int command) {
  return g_backend ? g_backend->ShowWindowAsync(window, command) : 0;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  if (processId != nullptr) *processId = 0;
  return g_backend ? g_backend->GetWindowThreadProcessId(window, processId) : 0;
}

BOOL AllowSetForegroundWindow(DWORD processId) {
  return g_backend ? g_backend->AllowSetForegroundWindow(processId) : 0;
}

LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeoutMs, std::uintptr_t* result) {
  if (result != nullptr) *result = 0;
  return g_backend ? g_backend->SendMessageTimeoutA(window, message, wParam, lParam, flags,
                                                    timeoutMs, result)
                   : 0;
}

std::uint32_t HandleToULong(HWND window) {
  return g_backend ? g_backend->HandleToULong(window) : 0;
}

HWND ULongToHandle(std::uint32_t value) {
  return g_backend ? g_backend->ULongToHandle(value) : nullptr;
}

HDC GetDC(HWND window) { return g_backend ? g_backend->GetDC(window) : nullptr; }

void SetProgramTexts(const char* text, int length) {
  if (g_backend && text != nullptr && length > 0) g_backend->SetProgramTexts(text, length);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
  return g_backend ? g_backend->CreateFontIndirectA(logFont) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  return g_backend ? g_backend->CreateSolidBrush(colour) : nullptr;
}

BOOL DeleteObject(HGDIOBJ object) { return g_backend ? g_backend->DeleteObject(object) : 0; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  return g_backend ? g_backend->SelectObject(dc, object) : nullptr;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
  return g_backend ? g_backend->SetTextColor(dc, colour) : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
  return g_backend ? g_backend->SetBkColor(dc, colour) : 0;
}

int SetBkMode(HDC dc, int mode) { return g_backend ? g_backend->SetBkMode(dc, mode) : 0; }

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return g_backend ? g_backend->FillRect(dc, rect, brush) : 0;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
  return g_backend ? g_backend->TextOutA(dc, x, y, text, length) : 0;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  return g_backend ? g_backend->BeginPaint(window, paint) : nullptr;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  return g_backend ? g_backend->EndPaint(window, paint) : 0;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return g_backend ? g_backend->MessageBoxA(owner, text, caption, type) : 0;
}

HWND GetWindow(HWND window, UINT command) {
  return g_backend ? g_backend->GetWindow(window, command) : nullptr;
}

BOOL EndDialog(HWND box, std::intptr_t result) {
  return g_backend ? g_backend->EndDialog(box, result) : 0;
}

HMENU CreatePopupMenu() { return g_backend ? g_backend->CreatePopupMenu() : 0; }

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text) {
  return g_backend ? g_backend->AppendMenuA(menu, flags, id, text) : 0;
}

int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                   const RECT* rect) {
  return g_backend ? g_backend->TrackPopupMenu(menu, flags, x, y, reserved, owner, rect) : 0;
}

BOOL DestroyMenu(HMENU menu) { return g_backend ? g_backend->DestroyMenu(menu) : 0; }

BOOL EndMenu() { return g_backend ? g_backend->EndMenu() : 0; }

BOOL OpenClipboard(HWND owner) { return g_backend ? g_backend->OpenClipboard(owner) : 0; }

BOOL EmptyClipboard() { return g_backend ? g_backend->EmptyClipboard() : 0; }

HANDLE SetClipboardData(UINT format, HANDLE data) {
  return g_backend ? g_backend->SetClipboardData(format, data) : nullptr;
}

BOOL CloseClipboard() { return g_backend ? g_backend->CloseClipboard() : 0; }

DWORD GetClipboardSequenceNumber() {
  return g_backend ? g_backend->GetClipboardSequenceNumber() : 0;
}

HANDLE GlobalAlloc(UINT flags, std::size_t bytes) {
  return g_backend ? g_backend->GlobalAlloc(flags, bytes) : nullptr;
}

void* GlobalLock(HANDLE memory) { return g_backend ? g_backend->GlobalLock(memory) : nullptr; }

BOOL GlobalUnlock(HANDLE memory) { return g_backend ? g_backend->GlobalUnlock(memory) : 0; }

void GetLocalTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  if (g_backend) {
    g_backend->GetLocalTime(time);
  } else {
    *time = SYSTEMTIME{};
  }
}

BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) {
  return g_backend ? g_backend->GetMessageA(message, window, filterMin, filterMax) : 0;
}

BOOL TranslateMessage(const MSG* message) {
  return g_backend ? g_backend->TranslateMessage(message) : 0;
}

LRESULT DispatchMessageA(const MSG* message) {
  return g_backend ? g_backend->DispatchMessageA(message) : 0;
}

void PostQuitMessage(int exitCode) {
  if (g_backend) g_backend->PostQuitMessage(exitCode);
}

HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, const char* name) {
  return g_backend ? g_backend->CreateFileMappingA(file, securityAttributes, protect, sizeHigh,
                                                   sizeLow, name)
                   : nullptr;
}

void Sleep(DWORD milliseconds) {
  if (g_backend) g_backend->Sleep(milliseconds);
}

DWORD GetLastError() { return g_backend ? g_backend->GetLastError() : 0; }

void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes) {
  return g_backend ? g_backend->MapViewOfFile(mapping, access, offsetHigh, offsetLow, bytes)
                   : nullptr;
}

BOOL FlushViewOfFile(const void* view, std::size_t bytes) {
  return g_backend ? g_backend->FlushViewOfFile(view, bytes) : 0;
}

BOOL UnmapViewOfFile(const void* view) { return g_backend ? g_backend->UnmapViewOfFile(view) : 0; }

BOOL CloseHandle(HANDLE object) { return g_backend ? g_backend->CloseHandle(object) : 0; }

const char* GetCommandLineA() { return g_backend ? g_backend->GetCommandLineA() : ""; }

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName) {
  LOGFONTA font;
  font.lfHeight = height;
  font.lfWidth = width;
  font.lfEscapement = escapement;
  font.lfOrientation = orientation;
  font.lfWeight = weight;
  font.lfItalic = static_cast<BYTE>(italic);
  font.lfUnderline = static_cast<BYTE>(underline);
  font.lfStrikeOut = static_cast<BYTE>(strikeOut);
  font.lfCharSet = static_cast<BYTE>(charSet);
  font.lfOutPrecision = static_cast<BYTE>(outPrecision);
  font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  font.lfQuality = static_cast<BYTE>(quality);
  font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  for (std::size_t i = 0;
       faceName != nullptr && faceName[i] != '\0' && i + 1 < sizeof font.lfFaceName; ++i) {
    font.lfFaceName[i] = faceName[i];
  }
  return CreateFontIndirectA(&font);
}

}  // namespace quindo
