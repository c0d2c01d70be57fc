// The records and the class of the FLTK backend, shared by the files that implement it, one for
// each concern (fltk_backend, windows, events, surface, message box, loop, named object, menus);
// nothing outside platform/fltk includes it.
#pragma once

// FLTK's X11 internals (Fl_X, fl_xid) are needed to give a window its X id early.
#ifndef FL_INTERNALS
#define FL_INTERNALS 1
#endif

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/backend.h"
#include "platform/emulation.h"
#include "platform/fltk/fltk_controls.h"
#include "platform/named_object.h"
#include "platform/fltk/toolkit_options.h"

namespace quindo::fltk {

// The outer sizes the program gives a captioned window are turned into client sizes by
// emulation::ClientWidthOf and ClientHeightOf (platform/emulation.h).
inline constexpr int kDefaultClientWidth = 640, kDefaultClientHeight = 480;

// The bits of a static control's and a button's style that say how its text is aligned.
inline constexpr DWORD SS_TYPE_MASK = 0x0003;
inline constexpr DWORD BS_ALIGN_MASK = 0x0300;
inline constexpr int kMaxFontSize = 512;
inline constexpr long kXEventMask = ExposureMask | StructureNotifyMask | KeyPressMask |
                                    KeyReleaseMask | KeymapStateMask | FocusChangeMask |
                                    ButtonPressMask | ButtonReleaseMask | EnterWindowMask |
                                    LeaveWindowMask | PropertyChangeMask | PointerMotionMask;

// _NET_WM_PID with WM_CLIENT_MACHINE: which process a window belongs to.
void MarkAsOurs(Window xid);
// The 32-bit CARDINALs of a window's property (Xlib hands them as longs); empty when it has none.
std::vector<long> CardinalsOf(Window xid, const char* property);
// Asks the window manager to activate the window (EWMH), as for a direct user action.
void Activate(Window xid);
// Asks the window manager to keep the window above others, or no longer (EWMH).
void SetAbove(Window xid, bool above);

struct FaceAndSize {
  Fl_Font face = FL_HELVETICA;
  int size = 12;
  int cellHeight = 0;  // a LOGFONT's positive height: the cell an opaque text fills; 0: the font's
};

struct GdiObject {
  enum class Kind { Font, Brush } kind = Kind::Brush;
  COLORREF colour = 0;
  LOGFONTA logFont;
  FaceAndSize font;
  bool stock = false;
};

struct ClassRecord {
  std::string name;
  UINT style = 0;
  WNDPROC procedure = nullptr;
  HBRUSH background = nullptr;
};

enum class WindowKind { TopLevel, Edit, Static, Button, Foreign };

struct DcRecord;

struct WindowRecord {
  WindowKind kind = WindowKind::TopLevel;
  const ClassRecord* windowClass = nullptr;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;
  WindowRecord* parent = nullptr;
  std::vector<WindowRecord*> children;
  TopWindow* window = nullptr;   // TopLevel
  Fl_Widget* control = nullptr;  // Edit, Static, Button
  std::string textCp932;         // TopLevel, Static, Button
  std::string labelUtf8;         // the text FLTK shows (title or caption)
  HFONT font = nullptr;
  unsigned long xid = 0;  // Foreign; TopLevel once made
  bool placed = false;    // TopLevel: the program gave a position, that of the frame's corner
  int placeX = 0, placeY = 0;
  bool mapped = false;
  bool updatePending = false;
  bool focusNotified = false;  // Edit: EN_SETFOCUS sent and EN_KILLFOCUS not yet
  bool destroying = false;     // TopLevel: DestroyWindow runs and WM_DESTROY is still to come
  bool destroyed = false;
  DcRecord* dc = nullptr;
};

struct DcRecord {
  WindowRecord* window = nullptr;
  Fl_Offscreen pixmap = 0;
  int width = 0, height = 0;
  COLORREF textColour = 0x00000000;
  COLORREF bkColour = 0x00FFFFFF;
  int bkMode = OPAQUE;
  HGDIOBJ font = nullptr;
  HGDIOBJ brush = nullptr;
};

struct MappingRecord {
  std::size_t size = 0;
  bool named = false;
  bool handleClosed = false;  // CloseHandle ran: a view keeps its bytes, written nowhere
  std::string name;           // UTF-8, when named
  // The guard file, shared by every handle of this process to the same name: the name lives
  // (the file stays open and, for its holder, locked) while one of them does, as on Windows.
  std::shared_ptr<NamedObject> object;
  std::vector<unsigned char> anonymous;
};

struct ViewRecord {
  MappingRecord* mapping = nullptr;
  std::vector<unsigned char> bytes;
};

template <typename T>
HWND AsHwnd(T* record) {
  return reinterpret_cast<HWND>(record);
}

struct MenuItem {
  std::uintptr_t id;
  std::string labelUtf8;
};

// Everything the backend holds, in one record; each of its files keeps its part of it.
struct FltkState {
  // The backend as a whole (fltk_backend.cpp).
  std::string commandLine;
  int dummyInstance = 0;
  int dummyIcon = 0;
  DWORD lastError = 0;  // what GetLastError gives: the error of the last call that set one

  // Windows and controls (fltk_windows.cpp, their placement fltk_placement.cpp).
  std::vector<std::unique_ptr<ClassRecord>> classes;
  ATOM nextAtom = 0xC000;
  std::unordered_map<WindowRecord*, std::unique_ptr<WindowRecord>> windows;
  std::unordered_map<unsigned long, WindowRecord*> foreign;

  // The loop (fltk_loop.cpp): the queue, and what is buried once FLTK is done with it.
  std::deque<MSG> queue;
  std::vector<std::unique_ptr<WindowRecord>> deadRecords;
  std::vector<Fl_Widget*> deadWidgets;

  // The surface, fonts and brushes (fltk_surface.cpp).
  std::unordered_map<DcRecord*, std::unique_ptr<DcRecord>> dcs;
  std::unordered_map<GdiObject*, std::unique_ptr<GdiObject>> gdi;
  std::string programTexts;          // cp932: what every face chosen from now on must cover
  std::u32string programCharacters;  // the characters of programTexts that draw ink
  std::map<std::string, std::string> resolvedFamilies;  // by face tried first (UTF-8)
  std::set<std::string> saidLacks;  // what standard error was told of faces that lack glyphs
  std::map<std::string, Fl_Font> faceSlots;
  std::map<Fl_Font, int> cellAt100;
  HGDIOBJ systemFont = nullptr;
  int paintDepth = 0;

  // The named object (fltk_named_object.cpp).
  std::unordered_map<MappingRecord*, std::unique_ptr<MappingRecord>> mappings;
  std::map<const unsigned char*, ViewRecord> views;

  // Menus and the clipboard (fltk_menus.cpp).
  std::map<HMENU, std::vector<MenuItem>> menus;
  HMENU nextMenu = 1;
  emulation::GlobalMemory globals;
  bool clipboardOpen = false;
  HWND clipboardOwner = nullptr;
  DWORD clipboardSequence = 1;
  bool ownsClipboardText = false;  // a selection may still hold the text this program put there
  bool emptyPending = false;       // EmptyClipboard ran and no text has been set since
  int popupDepth = 0;              // TrackPopupMenu runs

  // The message box and the owner's focus (fltk_message_box.cpp).
  int modalDepth = 0;
  bool focusSettling = false;  // a box closed; the window manager has not yet refocused the owner
  // The X event FLTK is handling now is a focus change of the pointer's pseudo focus
  // (NotifyPointer). Noted when the event arrives, while it still exists.
  bool pointerOnlyFocus = false;
  // The X event FLTK is handling now is a focus change that a keyboard grab makes (NotifyGrab,
  // NotifyUngrab): the window manager holds the keys for a binding (Alt+F4), the focus stays.
  bool grabOnlyFocus = false;
  unsigned messageBoxCount = 0;
  // The message boxes open now, innermost last, with the window that owns each.
  std::vector<std::pair<WindowRecord*, MessageBoxWindow*>> openBoxes;

  // WM_COPYDATA across processes (fltk_instances.cpp).
  long copyDataSerial = 0;
};

class FltkBackend final : public Backend, public ControlEvents {
 public:
  explicit FltkBackend(std::string commandLine);
  ~FltkBackend() override;
  FltkBackend(const FltkBackend&) = delete;
  FltkBackend& operator=(const FltkBackend&) = delete;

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

  // ControlEvents
  void OnExpose(TopWindow& window) override;
  void OnSurfacePress(TopWindow& window, int x, int y, bool doubleClick,
                      unsigned keyFlags) override;
  void OnCloseRequest(TopWindow& window) override;
  void OnContextMenu(TopWindow& window, int x, int y, int rootX, int rootY) override;
  void OnContextMenuKey(TopWindow& window, const Fl_Widget* focused) override;
  void OnEditFocus(EditControl& edit, bool gained) override;
  void OnEditChange(EditControl& edit) override;
  void OnButtonClick(ButtonControl& button) override;
  unsigned MessageBoxCount() const override { return state_.messageBoxCount; }

 private:
  // --- The backend as a whole (fltk_backend.cpp): the lookups of its records ----------------
  WindowRecord* Find(HWND window) const;
  WindowRecord* FindTopLevel(HWND window) const;
  DcRecord* FindDc(HDC dc) const;
  GdiObject* FindGdi(HGDIOBJ object) const;
  bool IsLiveWidget(const Fl_Widget* widget) const;

  // --- Windows and controls (fltk_windows.cpp) ----------------------------------------------
  const ClassRecord* FindClass(const char* name) const;
  HWND CreateTopLevel(const ClassRecord& windowClass, const char* windowName, DWORD style,
                      DWORD exStyle, int x, int y, int width, int height);
  HWND CreateControl(WindowKind kind, WindowRecord& parent, const char* text, DWORD style,
                     DWORD exStyle, int x, int y, int width, int height, int id);
  void MakeUnmappedXid(WindowRecord& record);
  void DestroyRecord(WindowRecord& record);
  // What DestroyWindow does to a top-level window before WM_DESTROY: it is hidden and the field
  // holding the focus is left (EN_KILLFOCUS), as on Windows.
  void LeaveBeforeDestroy(WindowRecord& record);
  // No control of the top-level window keeps the keyboard focus, which goes to `keeper` (the
  // window itself, or none); a field that had it hears EN_KILLFOCUS.
  void TakeFocusFromControls(WindowRecord& record, Fl_Widget* keeper);
  void ApplyControlStyle(WindowRecord& record);
  void ApplyControlFont(WindowRecord& record);
  void SetControlText(WindowRecord& record, const std::string& cp932);
  std::string ControlTextCp932(const WindowRecord& record) const;

  // --- Placement through the window manager (fltk_placement.cpp) ----------------------------
  void MapTopLevel(WindowRecord& record);
  // Tells the window manager the program's own position (USPosition, also at 0, 0) as that of
  // the frame's top-left corner (north-west gravity), as a Windows program places its window.
  void ApplyPlacement(WindowRecord& record);
  void UnmapTopLevel(WindowRecord& record);
  void ForeignToFront(WindowRecord& record, bool activate);
  // Whether an X window is a live top-level window of a class this program registered.
  bool OfOurClass(unsigned long xid) const;
  // WM_COPYDATA across processes (fltk_instances.cpp): a request that another instance's
  // client message announces is taken here, handed to the window's procedure and answered.
  bool TakeCopyData(const XEvent& event);

  // --- The loop (fltk_loop.cpp): the calls into a window's procedure, the burials -----------
  LRESULT Deliver(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam);
  void Notify(WindowRecord& control, UINT code);
  void BuryDeadRecords();

  // --- The surface, fonts and brushes (fltk_surface.cpp) ------------------------------------
  FaceAndSize MakeFaceAndSize(const LOGFONTA& logFont);
  Fl_Font FaceSlot(const std::string& family, bool bold, bool italic);
  int CellHeightToSize(Fl_Font face, long long cellHeight);
  FaceAndSize FontOf(HGDIOBJ font) const;
  COLORREF BrushColour(HBRUSH brush, bool* known) const;
  void SurfaceChanged(DcRecord& dc, int x, int y, int width, int height);

  // --- The named object (fltk_named_object.cpp) ---------------------------------------------
  MappingRecord* FindMapping(HANDLE handle) const;  // null for a handle closed or never made
  // Lets the object go once its handle is closed and no view of it is left.
  void ReleaseIfUnused(MappingRecord& mapping);

  // --- Menus and the clipboard (fltk_menus.cpp) ----------------------------------------------
  // Whether this program owns the X selection (PRIMARY or CLIPBOARD).
  static bool OwnsSelection(const char* selection);
  void GiveUpSelections();

  // --- The message box and the owner's focus (fltk_message_box.cpp) -------------------------
  static int DispatchEvent(int event, Fl_Window* window);
  static int NoteXEvent(void* xevent, void* data);
  static void EndFocusSettling(void* data);

  FltkState state_;
  static FltkBackend* active_;  // the one that FLTK's event dispatch reports to
};

}  // namespace quindo::fltk
