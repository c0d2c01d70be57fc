// The one list of the platform operations, each with its note: included (no include guard) by
// platform.h for the declarations, backend.h for Backend's functions and platform.cpp for the
// forwarders, each defining QUINDO_OPERATION (and QUINDO_GUARDED_OPERATION where it differs)
// before the include. An entry gives, in this order:
//   the result type, the name, the parameters, the arguments (the parameters' names),
//   `none`: the answer when no backend is active (evaluated in platform.cpp),
//   `failed`: what Backend answers for an operation its backend does not have, as Windows answers
//   a failed call (it also records the operation as missing);
// a guarded entry adds `admit`: evaluated before the backend is asked (it may clear an output);
// when false the backend is not asked and the answer is `none`. The types and values the entries
// name are platform.h's and win32_vocabulary.h's; the helpers of `none` and `admit` (Cleared,
// ClearedTime) are platform.cpp's.
#ifndef QUINDO_OPERATION
#error "define QUINDO_OPERATION(result, name, parameters, arguments, none, failed) first"
#endif
#ifndef QUINDO_GUARDED_OPERATION
#define QUINDO_GUARDED_OPERATION(result, name, parameters, arguments, none, failed, admit) \
  QUINDO_OPERATION(result, name, parameters, arguments, none, failed)
#endif

// clang-format off

// Module, icons, cursors, system values.
QUINDO_OPERATION(HINSTANCE, GetModuleHandleA, (const char* moduleName), (moduleName),
                 nullptr, nullptr)
QUINDO_OPERATION(HICON, LoadIconA, (HINSTANCE instance, std::uintptr_t iconId), (instance, iconId),
                 nullptr, nullptr)
QUINDO_OPERATION(HCURSOR, LoadCursorA, (HINSTANCE instance, std::uintptr_t cursorId),
                 (instance, cursorId), nullptr, nullptr)
QUINDO_OPERATION(int, GetSystemMetrics, (int index), (index), 0, 0)
QUINDO_OPERATION(COLORREF, GetSysColor, (int index), (index), 0, 0)
// SPI_GETWORKAREA only (`data` a RECT): the part of the screen that no taskbar or panel holds,
// in screen pixels; the whole screen where nothing reserves a part of it.
QUINDO_OPERATION(BOOL, SystemParametersInfoA, (UINT action, UINT param, void* data, UINT winIni),
                 (action, param, data, winIni), 0, 0)

// Window classes and windows. CreateWindowExA of a registered class sends WM_CREATE to its
// procedure before it returns, and returns null when the window was destroyed inside WM_CREATE.
// The classes "EDIT", "STATIC" and "BUTTON" make child controls; hMenu is a child's identifier.
QUINDO_OPERATION(ATOM, RegisterClassExA, (const WNDCLASSEXA* windowClass), (windowClass), 0, 0)
QUINDO_OPERATION(HWND, CreateWindowExA,
                 (DWORD exStyle, const char* className, const char* windowName, DWORD style,
                  int x, int y, int width, int height, HWND parent, HMENU menu,
                  HINSTANCE instance, void* param),
                 (exStyle, className, windowName, style, x, y, width, height, parent, menu,
                  instance, param),
                 nullptr, nullptr)
QUINDO_OPERATION(BOOL, DestroyWindow, (HWND window), (window), 0, 0)
QUINDO_OPERATION(LRESULT, DefWindowProcA, (HWND window, UINT message, WPARAM wParam, LPARAM lParam),
                 (window, message, wParam, lParam), 0, 0)
// WM_SETTEXT (lParam a NUL-terminated cp932 text; an edit control answers its parent with
// EN_CHANGE before this returns), WM_SETFONT (wParam the font), WM_CLOSE; any message to a
// window of a registered class goes to its procedure.
QUINDO_OPERATION(LRESULT, SendMessageA, (HWND window, UINT message, WPARAM wParam, LPARAM lParam),
                 (window, message, wParam, lParam), 0, 0)
QUINDO_OPERATION(HWND, GetDlgItem, (HWND parent, int id), (parent, id), nullptr, nullptr)
QUINDO_OPERATION(int, GetWindowTextLengthA, (HWND window), (window), 0, 0)
// Copies at most size-1 bytes.
QUINDO_OPERATION(int, GetWindowTextA, (HWND window, char* buffer, int bufferSize),
                 (window, buffer, bufferSize), 0, 0)
QUINDO_OPERATION(LONG, GetWindowLongA, (HWND window, int index), (window, index), 0, 0)
// Returns the previous value.
QUINDO_OPERATION(LONG, SetWindowLongA, (HWND window, int index, LONG value), (window, index, value),
                 0, 0)
QUINDO_OPERATION(BOOL, SetWindowPos,
                 (HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags),
                 (window, insertAfter, x, y, cx, cy, flags), 0, 0)
QUINDO_OPERATION(BOOL, ShowWindow, (HWND window, int command), (window, command), 0, 0)
// A client point of `window` as a screen point, in place.
QUINDO_OPERATION(BOOL, ClientToScreen, (HWND window, POINT* point), (window, point), 0, 0)
// With RDW_INVALIDATE: the client area needs a repaint (all of it with `update` and `region`
// null; a backend may repaint all of it for a part), with RDW_ERASE erased first with the class
// brush, and with RDW_ALLCHILDREN its controls repainted too. Nothing is drawn before it returns:
// WM_PAINT comes from the message loop (or an open box's or menu's loop), as after any uncovering.
QUINDO_OPERATION(BOOL, RedrawWindow, (HWND window, const RECT* update, HRGN region, UINT flags),
                 (window, update, region, flags), 0, 0)
// The keyboard focus to `window` (a control, or the top-level window itself, so that no control
// has it); a field that loses it sends EN_KILLFOCUS and one that gains it EN_SETFOCUS before this
// returns. Returns the window that had the focus, null for none.
QUINDO_OPERATION(HWND, SetFocus, (HWND window), (window), nullptr, nullptr)
// The window of this program that holds the keyboard focus: a control, or the top-level window
// itself (after SetFocus gave it the focus, or when none of its controls has it); null when none
// of its windows does.
QUINDO_OPERATION(HWND, GetFocus, (), (), nullptr, nullptr)
// ShowWindow carried out by the thread that owns the window, without waiting for it: a window
// of another process that has stopped answering cannot hold up the caller. SetWindowPos with
// SWP_ASYNCWINDOWPOS does the same.
QUINDO_OPERATION(BOOL, ShowWindowAsync, (HWND window, int command), (window, command), 0, 0)
// The process that made the window (in *processId when not null, 0 when there is none); returns
// its thread, 0 for a window that is not live.
QUINDO_GUARDED_OPERATION(DWORD, GetWindowThreadProcessId, (HWND window, DWORD* processId),
                         (window, processId), 0, 0, Cleared(processId))
// Lets process `processId` bring its own window to the foreground once, which a process that
// was not started by the user's last input may not do otherwise.
QUINDO_OPERATION(BOOL, AllowSetForegroundWindow, (DWORD processId), (processId), 0, 0)
// Sends a message to a window, also of another process, and waits at most `timeoutMs` for its
// answer (SMTO_ABORTIFHUNG: not at all when that window's thread has stopped answering). Across
// processes only WM_COPYDATA is carried: lParam points at a COPYDATASTRUCT whose bytes the
// receiving procedure gets a copy of, valid while it runs; wParam is the sender's window. Returns
// 0 when the window did not answer in time or is gone, else non-zero with the procedure's
// result in *result (0 there when it did not answer).
QUINDO_GUARDED_OPERATION(LRESULT, SendMessageTimeoutA,
                         (HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                          UINT timeoutMs, std::uintptr_t* result),
                         (window, message, wParam, lParam, flags, timeoutMs, result), 0, 0,
                         Cleared(result))
// A top-level window's handle as the 32-bit value another process can use, and back. The value
// gives a handle only when it names a live top-level window of a class this program registered
// (in this process or another instance); null for any other value.
QUINDO_OPERATION(std::uint32_t, HandleToULong, (HWND window), (window), 0, 0)
QUINDO_OPERATION(HWND, ULongToHandle, (std::uint32_t value), (value), nullptr, nullptr)

// GDI. GetDC gives the window's one kept device context: what is drawn on it shows at once and
// stays until drawn over. Text is cp932 bytes, its length given in bytes. (CreateFontA, in
// platform.h, makes its font through CreateFontIndirectA.)
QUINDO_OPERATION(HDC, GetDC, (HWND window), (window), nullptr, nullptr)
QUINDO_OPERATION(HFONT, CreateFontIndirectA, (const LOGFONTA* logFont), (logFont), nullptr,
                 nullptr)
// Every text the program will draw or show, as cp932 (the texts joined, in any order). Each
// font made afterwards is of a face that has a glyph for every one of their characters: the face
// asked for when it has them, else the first that has them of the backend's own short list of
// Japanese faces. Called once, before the first font is made; a font made before draws with the
// face asked for, unchecked. No text (null or no bytes) reaches no backend.
QUINDO_GUARDED_OPERATION(void, SetProgramTexts, (const char* text, int length), (text, length),
                         void(), void(), text != nullptr && length > 0)
QUINDO_OPERATION(HBRUSH, CreateSolidBrush, (COLORREF colour), (colour), nullptr, nullptr)
QUINDO_OPERATION(BOOL, DeleteObject, (HGDIOBJ object), (object), 0, 0)
QUINDO_OPERATION(HGDIOBJ, SelectObject, (HDC dc, HGDIOBJ object), (dc, object), nullptr, nullptr)
QUINDO_OPERATION(COLORREF, SetTextColor, (HDC dc, COLORREF colour), (dc, colour), 0, CLR_INVALID)
QUINDO_OPERATION(COLORREF, SetBkColor, (HDC dc, COLORREF colour), (dc, colour), 0, CLR_INVALID)
QUINDO_OPERATION(int, SetBkMode, (HDC dc, int mode), (dc, mode), 0, 0)
QUINDO_OPERATION(int, FillRect, (HDC dc, const RECT* rect, HBRUSH brush), (dc, rect, brush), 0, 0)
QUINDO_OPERATION(BOOL, TextOutA, (HDC dc, int x, int y, const char* text, int length),
                 (dc, x, y, text, length), 0, 0)
QUINDO_OPERATION(HDC, BeginPaint, (HWND window, PAINTSTRUCT* paint), (window, paint), nullptr,
                 nullptr)
QUINDO_OPERATION(BOOL, EndPaint, (HWND window, const PAINTSTRUCT* paint), (window, paint), 0, 0)

// Popup menus. TrackPopupMenu shows the menu at a screen point and, with TPM_RETURNCMD, returns
// the identifier of the item chosen, or 0 when the menu was dismissed; it is modal like a
// message box. A right-click on a window sends it WM_CONTEXTMENU (wParam the window clicked: a
// child's DefWindowProc passes it to its parent; lParam the screen point). Shift+F10 or the menu
// key sends it to the window with the keyboard focus, or to the top-level window when none of
// its controls has it, with the point (-1, -1); an edit field shows a menu of its own instead.
QUINDO_OPERATION(HMENU, CreatePopupMenu, (), (), 0, 0)
QUINDO_OPERATION(BOOL, AppendMenuA, (HMENU menu, UINT flags, std::uintptr_t id, const char* text),
                 (menu, flags, id, text), 0, 0)
QUINDO_OPERATION(int, TrackPopupMenu,
                 (HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect),
                 (menu, flags, x, y, reserved, owner, rect), 0, 0)
QUINDO_OPERATION(BOOL, DestroyMenu, (HMENU menu), (menu), 0, 0)
// Ends the popup menu open now, as Escape would: its TrackPopupMenu returns 0 (no item chosen)
// once the message being handled now has been handled. Nothing happens when no menu is open.
QUINDO_OPERATION(BOOL, EndMenu, (), (), 0, 0)

// The clipboard. The text of CF_TEXT is cp932; a backend offers it as the system's Unicode text
// (on X11 both the clipboard and the primary selection). The memory handed to SetClipboardData
// comes from GlobalAlloc and belongs to the clipboard from then on.
QUINDO_OPERATION(BOOL, OpenClipboard, (HWND owner), (owner), 0, 0)
QUINDO_OPERATION(BOOL, EmptyClipboard, (), (), 0, 0)
QUINDO_OPERATION(HANDLE, SetClipboardData, (UINT format, HANDLE data), (format, data), nullptr,
                 nullptr)
QUINDO_OPERATION(BOOL, CloseClipboard, (), (), 0, 0)
// A number that changes whenever what the clipboard holds changes, by this program or another
// (on X, where the clipboard is two selections: once neither holds what this program put there).
// EmptyClipboard while the clipboard is open empties it: on X it gives up whichever of the two
// selections this program still owns and leaves another program's alone.
QUINDO_OPERATION(DWORD, GetClipboardSequenceNumber, (), (), 0, 0)
QUINDO_OPERATION(HANDLE, GlobalAlloc, (UINT flags, std::size_t bytes), (flags, bytes), nullptr,
                 nullptr)
QUINDO_OPERATION(void*, GlobalLock, (HANDLE memory), (memory), nullptr, nullptr)
QUINDO_OPERATION(BOOL, GlobalUnlock, (HANDLE memory), (memory), 0, 0)

// The local date and time (all of it 0 when no backend is active).
QUINDO_GUARDED_OPERATION(void, GetLocalTime, (SYSTEMTIME* time), (time), ClearedTime(time),
                         void(), time != nullptr)

// A modal box owned by `owner` with a caption, a text and one OK button. Paint and command
// messages of the owner are still delivered while it is open; it returns IDOK when closed.
QUINDO_OPERATION(int, MessageBoxA, (HWND owner, const char* text, const char* caption, UINT type),
                 (owner, text, caption, type), 0, 0)
// With GW_ENABLEDPOPUP: the open message box of `window` (the innermost one), or `window` itself
// when it has none open. Null for any other command.
QUINDO_OPERATION(HWND, GetWindow, (HWND window, UINT command), (window, command), nullptr, nullptr)
// Ends the open message box `box`: its MessageBoxA returns `result` as soon as the message being
// handled now has been handled.
QUINDO_OPERATION(BOOL, EndDialog, (HWND box, std::intptr_t result), (box, result), 0, 0)

// The message loop. GetMessageA gives 1 for a message, 0 for WM_QUIT and -1 when no further
// message can come.
QUINDO_OPERATION(BOOL, GetMessageA, (MSG* message, HWND window, UINT filterMin, UINT filterMax),
                 (message, window, filterMin, filterMax), 0, -1)
QUINDO_OPERATION(BOOL, TranslateMessage, (const MSG* message), (message), 0, 0)
QUINDO_OPERATION(LRESULT, DispatchMessageA, (const MSG* message), (message), 0, 0)
QUINDO_OPERATION(void, PostQuitMessage, (int exitCode), (exitCode), void(), void())

// Suspends the program for at least `milliseconds`.
QUINDO_OPERATION(void, Sleep, (DWORD milliseconds), (milliseconds), void(), void())

// The whole command line as cp932 text: the program's path (quoted when it holds a blank), then
// the arguments joined by single blanks.
QUINDO_OPERATION(const char*, GetCommandLineA, (), (), "", "")

// A named shared object. CreateFileMappingA leaves GetLastError at ERROR_ALREADY_EXISTS when the
// object existed before (another live instance holds it). The handle stays valid until the
// process ends.
QUINDO_OPERATION(HANDLE, CreateFileMappingA,
                 (HANDLE file, void* securityAttributes, DWORD protect, DWORD sizeHigh,
                  DWORD sizeLow, const char* name),
                 (file, securityAttributes, protect, sizeHigh, sizeLow, name), nullptr, nullptr)
QUINDO_OPERATION(DWORD, GetLastError, (), (), 0, 0)
QUINDO_OPERATION(void*, MapViewOfFile,
                 (HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                  std::size_t bytes),
                 (mapping, access, offsetHigh, offsetLow, bytes), nullptr, nullptr)
QUINDO_OPERATION(BOOL, FlushViewOfFile, (const void* view, std::size_t bytes), (view, bytes), 0, 0)
QUINDO_OPERATION(BOOL, UnmapViewOfFile, (const void* view), (view), 0, 0)
// Closes a handle from CreateFileMappingA: the named object goes once no process holds it.
QUINDO_OPERATION(BOOL, CloseHandle, (HANDLE object), (object), 0, 0)

// clang-format on

#undef QUINDO_OPERATION
#undef QUINDO_GUARDED_OPERATION
