// The Win32 calls the Windows backend makes, in plain types only: handles as integers, text as
// cp932 bytes, small records of our own. The system half (win32_system.cpp and the win32_*.cpp
// files of each concern beside it) makes them with <windows.h>.
//
// This header is the seam between the two halves of the backend and includes neither side:
// win32_backend.cpp includes it with platform/backend.h (never <windows.h>), the system half
// and wide_text.cpp include it with <windows.h> (never platform/platform.h). The two headers
// name the same things (LONG, LOWORD, WM_*, the A/W macros) and must not meet in one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quindo::win32 {

// A window, device context, GDI object, module, icon or kernel object: the system's handle
// value itself. Handle values are the same on both sides of the seam.
using Handle = std::uintptr_t;
// The program's window procedure as it was registered; opaque to the system side.
using Procedure = std::uintptr_t;

// Calls `procedure` for one message that Windows delivered to a window of a class the program
// registered.
using MessageSink = std::intptr_t (*)(Procedure procedure, Handle window, std::uint32_t message,
                                      std::uintptr_t wParam, std::intptr_t lParam);

// What the system half keeps for the backend (win32_state.h): the sink of its messages, the
// classes it registered, the paints under way, the sizes of its mappings. The backend starts it
// before any other call and ends it after the last: the end destroys the windows of its classes
// (with the default handling only: the program's procedure is no longer called), unregisters the
// classes and drops the messages still queued, a quit message among them, so that another backend
// of the same process (a test's next case) starts as the program does. One runs at a time.
struct SystemState;
struct EndSystem {
  void operator()(SystemState* state) const;
};
using RunningSystem = std::unique_ptr<SystemState, EndSystem>;
RunningSystem StartSystem(MessageSink sink);

struct Rect {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct Message {
  Handle window = 0;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  std::uint32_t time = 0;
  std::int32_t x = 0, y = 0;
};

struct WindowClassFields {
  std::string nameCp932;
  std::uint32_t style = 0;
  Procedure procedure = 0;
  int classExtra = 0;
  int windowExtra = 0;
  Handle instance = 0;
  Handle icon = 0;
  Handle cursor = 0;
  Handle background = 0;
  Handle smallIcon = 0;
};

struct FontFields {
  std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0,
               clipPrecision = 0, quality = 0, pitchAndFamily = 0;
  std::string faceCp932;
};

struct PaintInfo {
  Handle dc = 0;
  int erase = 0;
  Rect paint;
};

// Module, icons, cursors, system values.
Handle ModuleHandle();  // of the program itself
Handle StockIcon(std::uintptr_t id);
// The program's own icon (resource 1 of its exe, as packaging/windows/quindo.rc makes it) at the
// size Windows uses for a title bar (`small`) or for Alt+Tab; 0 when the exe has none.
Handle ProgramIcon(bool small);
Handle StockCursor(std::uintptr_t id);
int SystemMetric(int index);
std::uint32_t SystemColour(int index);
// The work area of the primary screen (SystemParametersInfoW with SPI_GETWORKAREA).
bool WorkArea(Rect* area);

// Classes and windows. Child controls of the classes "EDIT", "STATIC" and "BUTTON" are the
// system's own; an edit's ES_NUMBER is kept by the backend (digits and the point as typed).
std::uint16_t RegisterWindowClass(const WindowClassFields& fields);
Handle CreateWindowCp932(std::uint32_t exStyle, std::string_view classNameCp932,
                         std::string_view textCp932, std::uint32_t style, int x, int y, int width,
                         int height, Handle parent, std::intptr_t menu, Handle instance);
bool DestroyWindow(Handle window);
std::intptr_t DefaultProcedure(Handle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
// A message as it is, to the window's procedure (SendMessageW): for messages that carry no text.
std::intptr_t Send(Handle window, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam);
bool SetWindowTextCp932(Handle window, std::string_view textCp932);
std::string WindowTextCp932(Handle window);
Handle DialogItem(Handle parent, int id);
std::int32_t WindowLong(Handle window, int index);
std::int32_t ChangeWindowLong(Handle window, int index, std::int32_t value);
bool SetWindowPos(Handle window, Handle insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags);
bool ShowWindow(Handle window, int command);
bool ClientToScreen(Handle window, std::int32_t* x, std::int32_t* y);
// RedrawWindow of the whole client area (no rectangle, no region) with `flags`.
bool RedrawWindow(Handle window, std::uint32_t flags);
// SetFocus and GetFocus: the window that had or has the keyboard focus, 0 for none.
Handle SetFocus(Handle window);
Handle GetFocus();
// ShowWindowAsync: carried out by the window's own thread, never waited for.
bool ShowWindowAsync(Handle window, int command);
// The process of a window (GetWindowThreadProcessId) and its thread; 0 for no live window.
std::uint32_t WindowThreadProcess(Handle window, std::uint32_t* processId);
bool AllowForeground(std::uint32_t processId);
// What WM_COPYDATA's lParam points at, laid out as the system's COPYDATASTRUCT (checked where
// both are seen), so that the pointer crosses the seam as it is in both directions.
struct CopyData {
  std::uintptr_t tag = 0;
  std::uint32_t size = 0;
  const void* bytes = nullptr;
};
// SendMessageTimeoutW: false when the window did not answer in time (or at once, with
// SMTO_ABORTIFHUNG, when its thread has stopped answering) or is gone.
bool SendWithTimeout(Handle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam, std::uint32_t flags, std::uint32_t timeoutMs,
                     std::uintptr_t* result);
// The open message box of `owner` (a visible, enabled window of this thread that it owns; the
// topmost of them), or 0 when it has none open.
Handle OpenBoxOf(Handle owner);
bool EndDialog(Handle box, std::intptr_t result);
// `value` as a window handle when it names a live top-level window of a class this process
// registered (the guard object may hold the handle of a window that has gone); 0 otherwise.
Handle LiveProgramWindow(std::uint32_t value);

// GDI on the window's own device context.
Handle WindowDc(Handle window);
Handle CreateFontCp932(const FontFields& font);
// How many characters of `textCp932` the font has no glyph for (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS, the font selected into a memory DC of its own); -1 when the font
// could not be asked. Control characters and spaces draw no glyph and are not counted.
int MissingGlyphCount(Handle font, std::string_view textCp932);
Handle CreateSolidBrush(std::uint32_t colour);
bool DeleteObject(Handle object);
Handle SelectObject(Handle dc, Handle object);
std::uint32_t SetTextColour(Handle dc, std::uint32_t colour);
std::uint32_t SetBackgroundColour(Handle dc, std::uint32_t colour);
int SetBackgroundMode(Handle dc, int mode);
int FillRect(Handle dc, const Rect& rect, Handle brush);
bool TextOutCp932(Handle dc, int x, int y, std::string_view textCp932);
Handle BeginPaint(Handle window, PaintInfo* paint);
bool EndPaint(Handle window);

// A modal box with one OK button; returns what MessageBoxW returns (IDOK).
int MessageBoxCp932(Handle owner, std::string_view textCp932, std::string_view captionCp932);

// Popup menus, the system's own. With TPM_RETURNCMD TrackPopupMenu gives the item chosen, 0 for
// none.
Handle CreatePopupMenu();
bool AppendMenuCp932(Handle menu, std::uint32_t flags, std::uintptr_t id,
                     std::string_view textCp932);
int TrackPopupMenu(Handle menu, std::uint32_t flags, int x, int y, Handle owner);
bool DestroyMenu(Handle menu);
// Ends this thread's open menu (EndMenu).
bool EndMenu();

// The clipboard. The text is cp932 with LF line ends; it is put there as Unicode text
// (CF_UNICODETEXT) with the CR LF line ends that Windows programs read, marked to stay out of
// the clipboard history and the cloud clipboard.
bool OpenClipboard(Handle owner);
bool EmptyClipboard();
bool SetClipboardTextCp932(std::string_view textCp932);
bool CloseClipboard();
std::uint32_t ClipboardSequenceNumber();

struct LocalTime {
  std::uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
  std::uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};
LocalTime GetLocalTime();
void Sleep(std::uint32_t milliseconds);

// The message loop.
int NextMessage(Message* message, Handle window, std::uint32_t filterMin, std::uint32_t filterMax);
bool TranslateMessage(const Message& message);
std::intptr_t DispatchToWindow(const Message& message);
void PostQuitMessage(int exitCode);

// Named shared objects (a null name: an unnamed one). The error code of the call stays what
// LastError gives.
Handle CreateNamedMapping(Handle file, std::uint32_t protect, std::uint32_t sizeHigh,
                          std::uint32_t sizeLow, const char* nameCp932);
std::uint32_t LastError();
void* MapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                    std::uint32_t offsetLow, std::size_t bytes);
bool FlushViewOfFile(const void* view, std::size_t bytes);
bool UnmapViewOfFile(const void* view);
bool CloseHandle(Handle object);

}  // namespace quindo::win32
