// The window-system operations the shell calls, in the vocabulary of a Win32 program: windows
// and child controls, messages, a kept device context, fonts and brushes, message boxes, the
// message loop, the command line and a named shared object. Values (message numbers, styles,
// notification codes, COLORREFs) are the Win32 ones. A backend (platform/headless, platform/fltk)
// makes them real; this header names no toolkit type and holds no program logic.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quindo {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;
using ATOM = WORD;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

// Opaque handles. A handle's value means something only to the backend that made it; HWND
// values of top-level windows can cross processes through HandleToULong/ULongToHandle.
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HRGN = HGDIOBJ;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMENU = std::intptr_t;  // for a child control: its identifier
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HANDLE__;
using HANDLE = HANDLE__*;

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(-1);
inline constexpr HWND HWND_TOP = nullptr;
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  LONG x = 0, y = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

struct SYSTEMTIME {
  WORD wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0;
  WORD wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

// What WM_COPYDATA carries (lParam points at it): a number of the sender's choosing and bytes.
struct COPYDATASTRUCT {
  std::uintptr_t dwData = 0;
  DWORD cbData = 0;
  const void* lpData = nullptr;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  RECT rcPaint;
};

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
  UINT cbSize = 48;
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

struct LOGFONTA {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};  // cp932, NUL-terminated
};

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;

// Notification codes (HIWORD of WM_COMMAND's wParam).
inline constexpr UINT BN_CLICKED = 0;
inline constexpr UINT EN_SETFOCUS = 0x0100;
inline constexpr UINT EN_KILLFOCUS = 0x0200;
inline constexpr UINT EN_CHANGE = 0x0300;

// Class and window styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008;
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_NUMBER = 0x2000;
inline constexpr DWORD SS_RIGHT = 0x0002;
inline constexpr DWORD BS_PUSHBUTTON = 0x0000;
inline constexpr DWORD BS_LEFT = 0x0100;
inline constexpr DWORD BS_CENTER = 0x0300;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int GWL_STYLE = -16;

// SetWindowPos and ShowWindow.
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
inline constexpr int SW_SHOWNORMAL = 1;

// RedrawWindow.
inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;

// Metrics, system colours, stock resources.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr std::uintptr_t IDI_APPLICATION = 32512;
inline constexpr std::uintptr_t IDI_WINLOGO = 32517;
inline constexpr std::uintptr_t IDC_ARROW = 32512;

// Drawing.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE SHIFTJIS_CHARSET = 128;
inline constexpr LONG FW_NORMAL = 400;

// Message boxes.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr int IDOK = 1;
inline constexpr UINT GW_ENABLEDPOPUP = 6;

// Sending to another process's window.
inline constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

// Popup menus and the clipboard.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;

// Named shared objects.
inline constexpr DWORD PAGE_READWRITE = 0x04;
inline constexpr DWORD FILE_MAP_WRITE = 0x0002;
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;

inline constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
  return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

// Module, icons, cursors, system values.
HINSTANCE GetModuleHandleA(const char* moduleName);
HICON LoadIconA(HINSTANCE instance, std::uintptr_t iconId);
HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t cursorId);
int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
// SPI_GETWORKAREA only (`data` a RECT): the part of the screen that no taskbar or panel holds,
// in screen pixels; the whole screen where nothing reserves a part of it.
BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni);

// Window classes and windows. CreateWindowExA of a registered class sends WM_CREATE to its
// procedure before it returns, and returns null when the window was destroyed inside WM_CREATE.
// The classes "EDIT", "STATIC" and "BUTTON" make child controls; hMenu is a child's identifier.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_SETTEXT (lParam a NUL-terminated cp932 text; an edit control answers its parent with
// EN_CHANGE before this returns), WM_SETFONT (wParam the font), WM_CLOSE; any message to a
// window of a registered class goes to its procedure.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetDlgItem(HWND parent, int id);
int GetWindowTextLengthA(HWND window);
int GetWindowTextA(HWND window, char* buffer, int bufferSize);  // copies at most size-1 bytes
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);  // returns the previous value
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND window, int command);
// A client point of `window` as a screen point, in place.
BOOL ClientToScreen(HWND window, POINT* point);
// With RDW_INVALIDATE: the client area needs a repaint (all of it with `update` and `region`
// null; a backend may repaint all of it for a part), with RDW_ERASE erased first with the class
// brush, and with RDW_ALLCHILDREN its controls repainted too. Nothing is drawn before it returns:
// WM_PAINT comes from the message loop (or an open box's or menu's loop), as after any uncovering.
BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags);
// The keyboard focus to `window` (a control, or the top-level window itself, so that no control
// has it); a field that loses it sends EN_KILLFOCUS and one that gains it EN_SETFOCUS before this
// returns. Returns the window that had the focus, null for none.
HWND SetFocus(HWND window);
// The window of this program that holds the keyboard focus: a control, or the top-level window
// itself (after SetFocus gave it the focus, or when none of its controls has it); null when none
// of its windows does.
HWND GetFocus();
// ShowWindow carried out by the thread that owns the window, without waiting for it: a window
// of another process that has stopped answering cannot hold up the caller. SetWindowPos with
// SWP_ASYNCWINDOWPOS does the same.
BOOL ShowWindowAsync(HWND window, int command);
// The process that made the window (in *processId when not null); returns its thread, 0 for a
// window that is not live.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);
// Lets process `processId` bring its own window to the foreground once, which a process that
// was not started by the user's last input may not do otherwise.
BOOL AllowSetForegroundWindow(DWORD processId);
// Sends a message to a window, also of another process, and waits at most `timeoutMs` for its
// answer (SMTO_ABORTIFHUNG: not at all when that window's thread has stopped answering). Across
// processes only WM_COPYDATA is carried: lParam points at a COPYDATASTRUCT whose bytes the
// receiving procedure gets a copy of, valid while it runs; wParam is the sender's window. Returns
// 0 when the window did not answer in time or is gone, else non-zero with the procedure's
// result in *result.
LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                            UINT timeoutMs, std::uintptr_t* result);
// A top-level window's handle as the 32-bit value another process can use, and back. The value
// gives a handle only when it names a live top-level window of a class this program registered
// (in this process or another instance); null for any other value.
std::uint32_t HandleToULong(HWND window);
HWND ULongToHandle(std::uint32_t value);

// GDI. GetDC gives the window's one kept device context: what is drawn on it shows at once and
// stays until drawn over. Text is cp932 bytes, its length given in bytes.
HDC GetDC(HWND window);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* faceName);
HFONT CreateFontIndirectA(const LOGFONTA* logFont);
// Every text the program will draw or show, as cp932 (the texts joined, in any order). Each
// font made afterwards is of a face that has a glyph for every one of their characters: the face
// asked for when it has them, else the first that has them of the backend's own short list of
// Japanese faces. Called once, before the first font is made; a font made before draws with the
// face asked for, unchecked.
void SetProgramTexts(const char* text, int length);
HBRUSH CreateSolidBrush(COLORREF colour);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// Popup menus. TrackPopupMenu shows the menu at a screen point and, with TPM_RETURNCMD, returns
// the identifier of the item chosen, or 0 when the menu was dismissed; it is modal like a
// message box. A right-click on a window sends it WM_CONTEXTMENU (wParam the window clicked: a
// child's DefWindowProc passes it to its parent; lParam the screen point). Shift+F10 or the menu
// key sends it to the window with the keyboard focus, or to the top-level window when none of
// its controls has it, with the point (-1, -1); an edit field shows a menu of its own instead.
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text);
int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                   const RECT* rect);
BOOL DestroyMenu(HMENU menu);
// Ends the popup menu open now, as Escape would: its TrackPopupMenu returns 0 (no item chosen)
// once the message being handled now has been handled. Nothing happens when no menu is open.
BOOL EndMenu();

// The clipboard. The text of CF_TEXT is cp932; a backend offers it as the system's Unicode text
// (on X11 both the clipboard and the primary selection). The memory handed to SetClipboardData
// comes from GlobalAlloc and belongs to the clipboard from then on.
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
BOOL CloseClipboard();
// A number that changes whenever what the clipboard holds changes, by this program or another
// (on X, where the clipboard is two selections: once neither holds what this program put there).
// EmptyClipboard while the clipboard is open empties it: on X it gives up whichever of the two
// selections this program still owns and leaves another program's alone.
DWORD GetClipboardSequenceNumber();
HANDLE GlobalAlloc(UINT flags, std::size_t bytes);
void* GlobalLock(HANDLE memory);
BOOL GlobalUnlock(HANDLE memory);

// The local date and time.
void GetLocalTime(SYSTEMTIME* time);

// A modal box owned by `owner` with a caption, a text and one OK button. Paint and command
// messages of the owner are still delivered while it is open; it returns IDOK when closed.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);
// With GW_ENABLEDPOPUP: the open message box of `window` (the innermost one), or `window` itself
// when it has none open. Null for any other command.
HWND GetWindow(HWND window, UINT command);
// Ends the open message box `box`: its MessageBoxA returns `result` as soon as the message being
// handled now has been handled.
BOOL EndDialog(HWND box, std::intptr_t result);

// The message loop. GetMessageA gives 1 for a message, 0 for WM_QUIT and -1 when no further
// message can come.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
void PostQuitMessage(int exitCode);

// Suspends the program for at least `milliseconds`.
void Sleep(DWORD milliseconds);

// The whole command line as cp932 text: the program's path (quoted when it holds a blank), then
// the arguments joined by single blanks.
const char* GetCommandLineA();

// A named shared object. CreateFileMappingA leaves GetLastError at ERROR_ALREADY_EXISTS when the
// object existed before (another live instance holds it). The handle stays valid until the
// process ends.
HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD sizeHigh,
                          DWORD sizeLow, const char* name);
DWORD GetLastError();
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                    std::size_t bytes);
BOOL FlushViewOfFile(const void* view, std::size_t bytes);
BOOL UnmapViewOfFile(const void* view);
// Closes a handle from CreateFileMappingA: the named object goes once no process holds it.
BOOL CloseHandle(HANDLE object);

}  // namespace quindo
