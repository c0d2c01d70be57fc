// An in-memory backend: windows, controls, the kept surface, message boxes and named objects
// live in plain records, every operation is recorded, and a test (or the report) drives it with
// the events a real window would deliver. It draws no pixels and needs no display.
//
// Of the backend contract (tests/contract/) it implements all of it:
//  [x] the top-level window and its EDIT, STATIC and BUTTON controls, WM_CREATE inside creation
//  [x] window texts as cp932 (a field holds what Unicode holds), GetWindowTextA, WM_GETTEXT
//  [x] the notifications in Windows' order: EN_CHANGE inside WM_SETTEXT, a button's focus first
//  [x] typing with ES_NUMBER, presses, right-clicks, popup menus and the clipboard
//  [x] the kept surface and its state, fonts and brushes, the erase and paint when uncovered
//  [x] the modal message box, the loop's end, the close with a field focused
//  [x] the named object, the screen size and button face, handles that cross instances
// Where it differs from a real window system:
//  - it draws no pixels: the surface is a log of operations and what of them still shows;
//  - events come only from the calls below (ClickButton, TypeText, ...): GetMessageA gives -1
//    when nothing is pending rather than waiting; without a handler a message box closes at
//    once and a popup menu is dismissed; no input method composes;
//  - one top-level window at a time; CW_USEDEFAULT places it at (24, 24), 640 x 480;
//  - the screen, the button face, the command line and the local time are its Options, and it
//    chooses no face (SetProgramTexts is only kept);
//  - named objects and other instances are other HeadlessBackends of this process that share
//    one space (ShareNamedObjectsWith), not other processes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace quindo::headless {

struct FontRecord {
  LOGFONTA logFont;
  bool deleted = false;
  bool afterProgramTexts = false;  // made after SetProgramTexts (its face checked against them)
};

struct BrushRecord {
  COLORREF colour = 0;
  bool deleted = false;
};

struct ControlRecord {
  int id = 0;
  std::string className;  // "EDIT", "STATIC", "BUTTON"
  std::string text;       // cp932
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect;             // left, top, right, bottom in the parent's client pixels
  HFONT font = nullptr;  // from WM_SETFONT
  HWND handle = nullptr;
};

enum class SurfaceOpKind { FillRect, TextOut, SetTextColor, SetBkColor, SetBkMode, SelectObject };

// One operation on the kept surface, in the order it was made.
struct SurfaceOp {
  SurfaceOpKind kind = SurfaceOpKind::FillRect;
  RECT rect;                 // FillRect
  COLORREF colour = 0;       // FillRect: the brush's colour; SetTextColor/SetBkColor: the colour
  int x = 0, y = 0;          // TextOut
  std::string text;          // TextOut, cp932
  int mode = 0;              // SetBkMode
  HGDIOBJ object = nullptr;  // SelectObject
  // The surface state a TextOut was drawn in.
  COLORREF textColour = 0;
  COLORREF bkColour = 0;
  int bkMode = 0;
  HGDIOBJ font = nullptr;
};

// A text that is still on the surface: drawn at (x, y) and not covered since by a fill whose
// rectangle holds (x, y) or by another text drawn at the same point.
struct VisibleText {
  int x = 0, y = 0;
  std::string text;  // cp932
  COLORREF colour = 0;
  int bkMode = 0;
  COLORREF bkColour = 0;  // what an opaque text's cell was filled with
};

struct SurfaceState {
  COLORREF textColour = 0;
  COLORREF bkColour = 0x00FFFFFF;
  int bkMode = OPAQUE;
  HGDIOBJ font = nullptr;
};

struct MessageBoxRecord {
  HWND owner = nullptr;
  std::string text;     // cp932
  std::string caption;  // cp932
  UINT style = 0;
  bool endedByProgram = false;  // EndDialog closed it before the user answered
};

// Calls made on a window that belongs to another instance (what a second start does).
struct ForeignCall {
  enum Kind {
    ShowWindow,
    SetWindowPos,
    ShowWindowAsync,
    AllowSetForegroundWindow,
    SendMessageTimeout,
  } kind = ShowWindow;
  std::uint32_t window = 0;  // 0 for AllowSetForegroundWindow
  int command = 0;           // ShowWindow, ShowWindowAsync
  HWND insertAfter = nullptr;
  int x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;       // SetWindowPos, SendMessageTimeout
  DWORD processId = 0;  // AllowSetForegroundWindow
  UINT message = 0;     // SendMessageTimeout
  UINT timeoutMs = 0;   // SendMessageTimeout
};

struct PopupMenuRecord {
  HWND owner = nullptr;
  int x = 0, y = 0;  // the screen point it was shown at
  UINT flags = 0;
  std::vector<std::pair<std::uintptr_t, std::string>> items;  // identifier, cp932 text
};

struct WindowPosition {
  int x = 0, y = 0;
  bool visible = false;
};

struct Options {
  int screenWidth = 1920;
  int screenHeight = 1080;
  // What SPI_GETWORKAREA gives: the screen less a taskbar or panel; none: the whole screen.
  std::optional<RECT> workArea;
  COLORREF buttonFace = 0x00F0F0F0;
  std::string commandLine = "/usr/bin/quindo";  // cp932, what GetCommandLineA gives
  bool failNamedObjects = false;                // CreateFileMappingA gives null
  bool clipboardHeldElsewhere = false;          // OpenClipboard fails: another program holds it
  bool failMapView = false;                     // MapViewOfFile gives null
  SYSTEMTIME localTime{2026, 1, 5, 5, 9, 30, 0, 0};  // what GetLocalTime gives
  std::function<void()> onSleep;                     // called at each Sleep, before it sleeps
  DWORD processId = 0;  // what GetWindowThreadProcessId gives for its window; 0: one of its own
  // False: the window's thread has stopped answering, so another instance's SendMessageTimeoutA
  // to it fails (as at once with SMTO_ABORTIFHUNG); its asynchronous calls still land.
  bool answersSentMessages = true;
  // Called while a message this instance sent to another instance's window waits for its
  // answer: the test lets that instance's thread take it meanwhile (its loop, or an open box's),
  // and the sender gets that procedure's answer, or none (a timeout) when it was not taken.
  // Without it, a message queued to a live window that answers counts as taken (1) at once.
  std::function<void()> whileSendWaits;
};

// Named objects that several instances in one test process share: an object lives while an
// instance that created or opened it is alive.
class NamedObjectSpace;

// The backend of the table of backends (app/backends.h): a HeadlessBackend with the default
// options and `commandLine` (cp932) as what GetCommandLineA gives.
std::unique_ptr<Backend> MakeHeadlessBackend(std::string commandLine);

class HeadlessBackend final : public Backend {
 public:
  explicit HeadlessBackend(Options options = {});
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // --- What a test reads -------------------------------------------------------------------
  HWND MainWindow() const;  // the top-level window, null before/after
  bool MainWindowExists() const;
  std::string WindowTitle() const;
  std::string WindowClassName() const;
  WindowPosition Position() const;                     // after SetWindowPos/ShowWindow
  const std::vector<ControlRecord>& Controls() const;  // in creation order
  const ControlRecord* Control(int id) const;
  const std::vector<SurfaceOp>& SurfaceOps() const;
  void ClearSurfaceOps();  // forget the log (the surface stays)
  SurfaceState Surface() const;
  std::vector<VisibleText> VisibleTexts() const;  // in drawing order
  std::optional<VisibleText> TextAt(int x, int y) const;
  std::optional<COLORREF> FillColourAt(int x, int y) const;  // last fill holding the point
  // The colour of the last fill at every point of the client area, row by row (ClientRect's
  // width times its height), 0xFFFFFFFF where nothing was filled.
  std::vector<COLORREF> FillMap() const;
  const std::vector<MessageBoxRecord>& MessageBoxes() const;
  bool MessageBoxOpen() const;
  const std::vector<ForeignCall>& ForeignCalls() const;
  const std::vector<FontRecord>& Fonts() const;
  const std::string& ProgramTexts() const;  // what SetProgramTexts gave, joined
  const std::vector<BrushRecord>& Brushes() const;
  const std::vector<UINT>& DispatchedMessages() const;  // every message sent to the main procedure
  std::optional<int> QuitCode() const;                  // set by PostQuitMessage
  int FocusedControl() const;                           // id, 0 for none
  std::uint32_t NamedObjectWord(const std::string& name) const;  // bytes 0..3, 0 if absent
  // Every message sent to the main procedure with its parameters (the same order as above).
  const std::vector<MSG>& DispatchedDetails() const;
  RECT ClientRect() const;    // 0, 0 and the client size (the window less frame and caption)
  bool PaintPending() const;  // the window needs a paint (shown, restored or exposed)
  bool TopMost() const;       // left always-on-top by SetWindowPos(HWND_TOPMOST)
  bool Minimised() const;     // ShowWindow(SW_MINIMIZE); SW_SHOWNORMAL or SW_RESTORE restore it
  // How many ShowWindow/SetWindowPos calls of other instances reached this main window.
  int RaisedCount() const;
  const std::vector<PopupMenuRecord>& PopupMenus() const;  // every menu shown, in order
  // Another program puts `text` (cp932) on the clipboard: the sequence number moves on.
  void TakeClipboardAsAnotherProgram(std::string_view text);
  // How many times RedrawWindow asked for a repaint of the main window.
  int RedrawRequests() const;
  // The CF_TEXT on the clipboard (cp932), none when empty; and who emptied it last.
  std::optional<std::string> ClipboardText() const;
  HWND ClipboardOwner() const;
  bool ClipboardOpen() const;
  // The screen point of a client point (the window's position plus its frame and caption).
  POINT ClientToScreenPoint(int x, int y) const;
  // Messages another instance sent to this window that its thread has not yet taken: as on
  // Windows, they are delivered when it next looks for a message (PumpPending, the loop, an
  // open message box).
  std::size_t PendingSentMessages() const;
  DWORD ProcessId() const;

  // --- Events, as a real window delivers them ----------------------------------------------
  // A click on a button: the button takes the focus (a field that had it gets EN_KILLFOCUS),
  // then BN_CLICKED.
  void ClickButton(int id);
  // The focus moves to a field: EN_KILLFOCUS of the field that had it, then EN_SETFOCUS.
  void FocusField(int id);
  // The focus leaves every control (for a click on another window): EN_KILLFOCUS if a field
  // had it.
  void FocusNothing();
  // Typed characters are appended one at a time; with ES_NUMBER a non-digit is refused. Each
  // accepted character sends EN_CHANGE.
  void TypeText(int id, std::string_view text);
  // Pasted text is appended whole and never filtered; one EN_CHANGE.
  void PasteText(int id, std::string_view text);
  // Replaces the field's text as a user who selects all and types or pastes over it (one
  // EN_CHANGE); `typed` filters it as typing does.
  void ReplaceText(int id, std::string_view text, bool typed);
  // A press of the left button on the window's own surface: WM_LBUTTONDOWN.
  void PressAt(int x, int y);
  // A double click: WM_LBUTTONDOWN, then WM_LBUTTONDBLCLK (which the class's CS_DBLCLKS asks for).
  void DoubleClickAt(int x, int y);
  // A right-click on the window's own surface: WM_CONTEXTMENU with the main window and the
  // screen point. On a button or label its DefWindowProc passes WM_CONTEXTMENU to the main
  // window with the control's handle; an edit field shows a menu of its own and sends nothing.
  void RightClickAt(int x, int y);
  void RightClickControl(int id);
  // Shift+F10 or the menu key: WM_CONTEXTMENU with the point (-1, -1) from the control with the
  // focus, passed on as a right-click is (a field shows its own menu and sends nothing), or
  // from the main window when no control has the focus.
  void PressContextMenuKey();
  // While a popup menu is shown, `handler` chooses: it returns the identifier of the item
  // picked, or 0 to dismiss the menu. Without a handler every menu is dismissed; a menu that
  // EndMenu ended meanwhile returns 0 whatever the handler picked.
  void SetPopupMenuHandler(std::function<std::uintptr_t(const PopupMenuRecord&)> handler);
  // The window is uncovered: the update region is erased with the class brush, then WM_PAINT.
  void Expose();
  // The close box: WM_CLOSE.
  void RequestClose();
  // Delivers pending paints (after the window was shown), as the message loop would.
  void PumpPending();

  // While a message box is open, `handler` runs (once per box, inside MessageBoxA); it may
  // deliver events above. When it returns the box closes with IDOK. Without a handler a box
  // closes at once. As a modal loop would, an open box first delivers a pending paint; it
  // holds the keyboard focus while open (a field that had it gets EN_KILLFOCUS) and gives it
  // back to that control when it closes.
  void SetMessageBoxHandler(std::function<void(const MessageBoxRecord&)> handler);

  // Joins the named-object space of another backend, as a second process of the same user.
  void ShareNamedObjectsWith(HeadlessBackend& other);
  // Registers this backend's main window so that another instance's calls on its handle value
  // land here (recorded as ForeignCalls on the caller, and on this window's position).
  // Done automatically for every main window.

  // --- Backend --------------------------------------------------------------------------------
  HINSTANCE GetModuleHandleA(const char* moduleName) override;
  HICON LoadIconA(HINSTANCE instance, std::uintptr_t iconId) override;
  HCURSOR LoadCursorA(HINSTANCE instance, std::uintptr_t cursorId) override;
  int GetSystemMetrics(int index) override;
  COLORREF GetSysColor(int index) override;
  BOOL SystemParametersInfoA(UINT action, UINT param, void* data, UINT winIni) override;
  ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) override;
  HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                       int x, int y, int width, int height, HWND parent, HMENU menu,
                       HINSTANCE instance, void* param) override;
  BOOL DestroyWindow(HWND window) override;
  LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  HWND GetDlgItem(HWND parent, int id) override;
  int GetWindowTextLengthA(HWND window) override;
  int GetWindowTextA(HWND window, char* buffer, int bufferSize) override;
  LONG GetWindowLongA(HWND window, int index) override;
  LONG SetWindowLongA(HWND window, int index, LONG value) override;
  BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags) override;
  BOOL ShowWindow(HWND window, int command) override;
  BOOL ClientToScreen(HWND window, POINT* point) override;
  BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags) override;
  HWND SetFocus(HWND window) override;
  HWND GetFocus() override;
  BOOL ShowWindowAsync(HWND window, int command) override;
  DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) override;
  BOOL AllowSetForegroundWindow(DWORD processId) override;
  LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                              UINT timeoutMs, std::uintptr_t* result) override;
  std::uint32_t HandleToULong(HWND window) override;
  HWND ULongToHandle(std::uint32_t value) override;
  HDC GetDC(HWND window) override;
  HFONT CreateFontIndirectA(const LOGFONTA* logFont) override;
  void SetProgramTexts(const char* text, int length) override;
  HBRUSH CreateSolidBrush(COLORREF colour) override;
  BOOL DeleteObject(HGDIOBJ object) override;
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override;
  COLORREF SetTextColor(HDC dc, COLORREF colour) override;
  COLORREF SetBkColor(HDC dc, COLORREF colour) override;
  int SetBkMode(HDC dc, int mode) override;
  int FillRect(HDC dc, const RECT* rect, HBRUSH brush) override;
  BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) override;
  HDC BeginPaint(HWND window, PAINTSTRUCT* paint) override;
  BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) override;
  int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) override;
  HWND GetWindow(HWND window, UINT command) override;
  BOOL EndDialog(HWND box, std::intptr_t result) override;
  HMENU CreatePopupMenu() override;
  BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text) override;
  int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                     const RECT* rect) override;
  BOOL DestroyMenu(HMENU menu) override;
  BOOL EndMenu() override;
  BOOL OpenClipboard(HWND owner) override;
  BOOL EmptyClipboard() override;
  HANDLE SetClipboardData(UINT format, HANDLE data) override;
  BOOL CloseClipboard() override;
  DWORD GetClipboardSequenceNumber() override;
  HANDLE GlobalAlloc(UINT flags, std::size_t bytes) override;
  void* GlobalLock(HANDLE memory) override;
  BOOL GlobalUnlock(HANDLE memory) override;
  void GetLocalTime(SYSTEMTIME* time) override;
  BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) override;
  BOOL TranslateMessage(const MSG* message) override;
  LRESULT DispatchMessageA(const MSG* message) override;
  void PostQuitMessage(int exitCode) override;
  const char* GetCommandLineA() override;
  HANDLE CreateFileMappingA(HANDLE file, void* securityAttributes, DWORD protect, DWORD sizeHigh,
                            DWORD sizeLow, const char* name) override;
  DWORD GetLastError() override;
  void Sleep(DWORD milliseconds) override;
  void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                      std::size_t bytes) override;
  BOOL FlushViewOfFile(const void* view, std::size_t bytes) override;
  BOOL UnmapViewOfFile(const void* view) override;
  BOOL CloseHandle(HANDLE object) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace quindo::headless
