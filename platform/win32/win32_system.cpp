// The system half of the Windows backend: every call of win32_system.h made with USER32, GDI32,
// IMM32 and KERNEL32 through their W functions, cp932 converted to UTF-16 at this edge.
// May include <windows.h>, win32_system.h, wide_text.h and the plain field_characters.h; never
// platform/platform.h, platform/backend.h or platform/win32_vocabulary.h (their names clash with
// the system's).
#include "platform/win32/win32_system.h"

#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <climits>
#include <map>
#include <vector>

#include "platform/field_characters.h"
#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
namespace {

MessageSink g_sink = nullptr;

struct RegisteredClass {
  ATOM atom = 0;
  std::wstring name;
  HINSTANCE instance = nullptr;
  Procedure procedure = 0;
};
std::vector<RegisteredClass> g_classes;

// The size each mapping was asked for: a view may not reach beyond it (Windows itself would map
// the rest of the page).
std::map<HANDLE, std::uint64_t> g_mappingSizes;

// The real PAINTSTRUCT of each BeginPaint until its EndPaint (a paint inside a paint nests).
std::map<HWND, std::vector<PAINTSTRUCT>> g_paints;

// Window properties: a window of the program's class that has had its WM_CREATE; an edit
// subclassed by us (holding its own procedure), and one that takes digits and the point only.
constexpr wchar_t kCreatedProperty[] = L"Quindo.Created";
constexpr wchar_t kEditProcedureProperty[] = L"Quindo.EditProcedure";
constexpr wchar_t kEditNumericProperty[] = L"Quindo.EditNumeric";

HWND AsWindow(Handle h) { return reinterpret_cast<HWND>(h); }
Handle AsHandle(const void* p) { return reinterpret_cast<Handle>(p); }

Procedure ProcedureOf(ATOM atom) {
  for (const RegisteredClass& c : g_classes) {
    if (c.atom == atom) return c.procedure;
  }
  return 0;
}

// Whether the program's procedure hears of `message`. It sees its window from WM_CREATE to
// WM_DESTROY, the non-client messages of creation before it and WM_NCDESTROY after it being the
// system's own (the procedure would hand them to the default handling anyway). Of the controls'
// notifications it hears those the platform names: a click, a field's focus and change (an
// edit also sends EN_UPDATE and others, which nothing in the program reads).
bool ForTheProgram(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) SetPropW(window, kCreatedProperty, reinterpret_cast<HANDLE>(1));
  if (message == WM_NCDESTROY) {
    RemovePropW(window, kCreatedProperty);
    return false;
  }
  if (GetPropW(window, kCreatedProperty) == nullptr) return false;
  if (message == WM_COMMAND && lParam != 0) {
    const WORD code = HIWORD(wParam);
    return code == BN_CLICKED || code == EN_SETFOCUS || code == EN_KILLFOCUS || code == EN_CHANGE;
  }
  return true;
}

LRESULT CALLBACK ClassTrampoline(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const Procedure procedure = ProcedureOf(static_cast<ATOM>(GetClassWord(window, GCW_ATOM)));
  if (procedure == 0 || g_sink == nullptr || !ForTheProgram(window, message, wParam, lParam)) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return g_sink(procedure, AsHandle(window), message, wParam, lParam);
}

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t buffer[64] = {};
  const int n = GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
  return n > 0 && CompareStringOrdinal(buffer, n, name, -1, TRUE) == CSTR_EQUAL;
}

// What a field takes as typed: digits and the decimal point, the full-width ones (an input
// method that is still on, or a program that sends them) as their ASCII; control characters
// (backspace, the Ctrl shortcuts of copy, cut, paste, undo, select all) go on to the edit. DEL
// (Ctrl+Backspace types it) would stand in the edit as a box, so it is refused like any other
// character. Tab and Enter do nothing in the window (there is no dialog navigation), so the edit
// does not see them either (a single-line edit would beep at Enter). Pasted text is not
// filtered. The character the edit gets, or 0 when it gets none.
WPARAM TakenCharacter(WPARAM character, bool numeric) {
  if (character == L'\t' || character == L'\r' || character == L'\n') return 0;
  if (!numeric || character < 0x20) return character;
  return static_cast<unsigned char>(FieldCharacter(static_cast<char32_t>(character)));
}

// The edit's text may use its whole client width: no margins. A font's default margins (which the
// edit takes again with every WM_SETFONT) leave the 41-pixel client of a 45-pixel field too
// narrow for a five-digit VC in the control font, which the edit would then show cut at its right
// edge ("1500" and a sliver of the last 0); without them every text as wide as the client is
// shown whole and centred once written (while one that fills the client is typed, Wine's edit
// scrolls it by a character to make room for the caret). A wider text is the edit's own to
// scroll: it keeps its caret in view, and shows the text's start after WM_SETTEXT.
void UseWholeWidth(HWND edit) {
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(0, 0));
}

LRESULT CALLBACK EditFilter(HWND edit, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto own = reinterpret_cast<WNDPROC>(GetPropW(edit, kEditProcedureProperty));
  if (own == nullptr) return DefWindowProcW(edit, message, wParam, lParam);
  if (message == WM_CHAR) {
    wParam = TakenCharacter(wParam, GetPropW(edit, kEditNumericProperty) != nullptr);
    if (wParam == 0) return 0;
  }
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemovePropW(edit, kEditProcedureProperty);
    RemovePropW(edit, kEditNumericProperty);
  }
  if (message == WM_SETFONT) {
    const LRESULT result = CallWindowProcW(own, edit, message, wParam, lParam);
    UseWholeWidth(edit);
    return result;
  }
  return CallWindowProcW(own, edit, message, wParam, lParam);
}

bool IsFilteredEdit(HWND window) { return GetPropW(window, kEditProcedureProperty) != nullptr; }

// A digits-only field has no input context, as numeric fields in Japanese software: typing
// goes past the input method straight to the field as ASCII, whatever mode the IME is in
// (hiragana mode would type full-width digits and hold them in a composition window).
void SetNumeric(HWND edit, bool numeric) {
  if (numeric) {
    SetPropW(edit, kEditNumericProperty, reinterpret_cast<HANDLE>(1));
    ImmAssociateContextEx(edit, nullptr, 0);
  } else {
    RemovePropW(edit, kEditNumericProperty);
    ImmAssociateContextEx(edit, nullptr, IACE_DEFAULT);
  }
}

}  // namespace

void SetMessageSink(MessageSink sink) { g_sink = sink; }

// ---- module, icons, system values ----

Handle ModuleHandle() { return AsHandle(GetModuleHandleW(nullptr)); }

Handle StockIcon(std::uintptr_t id) {
  return AsHandle(LoadIconW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

Handle ProgramIcon(bool small) {
  // Shared: Windows keeps the one copy of each size for the process, as LoadIcon does.
  return AsHandle(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                             GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON),
                             GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON), LR_SHARED));
}

Handle StockCursor(std::uintptr_t id) {
  return AsHandle(LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(id))));
}

int SystemMetric(int index) { return GetSystemMetrics(index); }

std::uint32_t SystemColour(int index) { return GetSysColor(index); }

bool WorkArea(Rect* area) {
  RECT work{};
  if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) == FALSE) return false;
  *area = Rect{work.left, work.top, work.right, work.bottom};
  return true;
}

// ---- classes and windows ----

std::uint16_t RegisterWindowClass(const WindowClassFields& fields) {
  RegisteredClass registered;
  registered.name = Cp932ToUtf16(fields.nameCp932);
  registered.procedure = fields.procedure;
  registered.instance = reinterpret_cast<HINSTANCE>(fields.instance);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // The program keeps the window's device context for its whole life and draws on it outside
  // WM_PAINT; only a class DC of its own (CS_OWNDC) may be kept so. A common DC from GetDC
  // must be released at once; a kept one would be shared with other windows (a mend).
  windowClass.style = fields.style | CS_OWNDC;
  windowClass.lpfnWndProc = ClassTrampoline;
  windowClass.cbClsExtra = std::clamp(fields.classExtra, 0, 40);
  windowClass.cbWndExtra = std::clamp(fields.windowExtra, 0, 40);
  windowClass.hInstance = reinterpret_cast<HINSTANCE>(fields.instance);
  windowClass.hIcon = reinterpret_cast<HICON>(fields.icon);
  windowClass.hCursor = reinterpret_cast<HCURSOR>(fields.cursor);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(fields.background);
  windowClass.lpszClassName = registered.name.c_str();
  windowClass.hIconSm = reinterpret_cast<HICON>(fields.smallIcon);
  if (registered.name.empty() || fields.procedure == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  registered.atom = RegisterClassExW(&windowClass);
  if (registered.atom == 0) return 0;
  g_classes.push_back(std::move(registered));
  return g_classes.back().atom;
}

namespace {
BOOL CALLBACK DestroyIfOurs(HWND window, LPARAM) {
  if (ProcedureOf(static_cast<ATOM>(GetClassWord(window, GCW_ATOM))) != 0) ::DestroyWindow(window);
  return TRUE;
}
}  // namespace

void ReleaseProgramWindows() {
  const MessageSink sink = g_sink;
  g_sink = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), DestroyIfOurs, 0);
  for (const RegisteredClass& c : g_classes) UnregisterClassW(c.name.c_str(), c.instance);
  g_classes.clear();
  g_paints.clear();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  g_sink = sink;
}

Handle CreateWindowCp932(std::uint32_t exStyle, std::string_view classNameCp932,
                         std::string_view textCp932, std::uint32_t style, int x, int y, int width,
                         int height, Handle parent, std::intptr_t menu, Handle instance) {
  const std::wstring className = Cp932ToUtf16(classNameCp932);
  const std::wstring text = Cp932ToUtf16(textCp932);
  const bool edit =
      parent != 0 && CompareStringOrdinal(className.c_str(), -1, L"EDIT", -1, TRUE) == CSTR_EQUAL;
  // ES_NUMBER refuses the decimal point; the edit gets our own filter in its place.
  const bool numeric = edit && (style & ES_NUMBER) != 0;
  if (edit) style &= ~static_cast<std::uint32_t>(ES_NUMBER);
  // A single-line edit without ES_AUTOHSCROLL takes only what fits in its width and drops the
  // rest with a beep: "12345.6" typed in the 45-pixel VC field would stand as "1234.", a value
  // inside the range. With it the field scrolls and keeps every character, as on Linux (a mend).
  if (edit) style |= ES_AUTOHSCROLL;
  const HWND window = CreateWindowExW(exStyle, className.c_str(), text.c_str(), style, x, y, width,
                                      height, AsWindow(parent), reinterpret_cast<HMENU>(menu),
                                      reinterpret_cast<HINSTANCE>(instance), nullptr);
  if (window != nullptr && edit) {
    const LONG_PTR own = GetWindowLongPtrW(window, GWLP_WNDPROC);
    SetPropW(window, kEditProcedureProperty, reinterpret_cast<HANDLE>(own));
    SetNumeric(window, numeric);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditFilter));
    UseWholeWidth(window);
  }
  return AsHandle(window);
}

bool DestroyWindow(Handle window) { return ::DestroyWindow(AsWindow(window)) != FALSE; }

std::intptr_t DefaultProcedure(Handle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam) {
  return DefWindowProcW(AsWindow(window), message, wParam, lParam);
}

std::intptr_t Send(Handle window, std::uint32_t message, std::uintptr_t wParam,
                   std::intptr_t lParam) {
  return SendMessageW(AsWindow(window), message, wParam, lParam);
}

bool SetWindowTextCp932(Handle window, std::string_view textCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  return SendMessageW(AsWindow(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string WindowTextCp932(Handle window) {
  const HWND w = AsWindow(window);
  const int length = GetWindowTextLengthW(w);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(w, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::clamp(copied, 0, length)));
  return Utf16ToCp932(text);
}

Handle DialogItem(Handle parent, int id) { return AsHandle(GetDlgItem(AsWindow(parent), id)); }

std::int32_t WindowLong(Handle window, int index) {
  const HWND w = AsWindow(window);
  LONG value = GetWindowLongW(w, index);
  if (index == GWL_STYLE && IsFilteredEdit(w) && GetPropW(w, kEditNumericProperty) != nullptr) {
    value |= ES_NUMBER;
  }
  return value;
}

std::int32_t ChangeWindowLong(Handle window, int index, std::int32_t value) {
  const HWND w = AsWindow(window);
  if (index != GWL_STYLE || !IsFilteredEdit(w)) return SetWindowLongW(w, index, value);
  const LONG previous = WindowLong(window, index);
  SetNumeric(w, (value & ES_NUMBER) != 0);
  SetWindowLongW(w, index, value & ~static_cast<LONG>(ES_NUMBER));
  return previous;
}

bool ClientToScreen(Handle window, std::int32_t* x, std::int32_t* y) {
  POINT point{*x, *y};
  if (::ClientToScreen(AsWindow(window), &point) == FALSE) return false;
  *x = point.x;
  *y = point.y;
  return true;
}

bool RedrawWindow(Handle window, std::uint32_t flags) {
  return ::RedrawWindow(AsWindow(window), nullptr, nullptr, flags) != FALSE;
}

Handle SetFocus(Handle window) { return reinterpret_cast<Handle>(::SetFocus(AsWindow(window))); }

Handle GetFocus() { return reinterpret_cast<Handle>(::GetFocus()); }

bool SetWindowPos(Handle window, Handle insertAfter, int x, int y, int cx, int cy,
                  std::uint32_t flags) {
  const HWND w = AsWindow(window);
  const bool done = ::SetWindowPos(w, AsWindow(insertAfter), x, y, cx, cy, flags) != FALSE;
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (done && owner != GetCurrentProcessId() && (flags & SWP_NOACTIVATE) == 0 &&
      (flags & SWP_NOZORDER) == 0) {
    // Bringing another instance's window to the front. Windows lets this process hand the
    // foreground on when the user started it; when a background program did, the foreground
    // lock refuses and Windows flashes the window's taskbar button instead. (Wine has no such
    // lock.)
    SetForegroundWindow(w);
  }
  return done;
}

bool ShowWindow(Handle window, int command) {
  return ::ShowWindow(AsWindow(window), command) != FALSE;
}

bool ShowWindowAsync(Handle window, int command) {
  return ::ShowWindowAsync(AsWindow(window), command) != FALSE;
}

std::uint32_t WindowThreadProcess(Handle window, std::uint32_t* processId) {
  DWORD process = 0;
  const DWORD thread = ::GetWindowThreadProcessId(AsWindow(window), &process);
  if (processId != nullptr) *processId = process;
  return thread;
}

bool AllowForeground(std::uint32_t processId) {
  return ::AllowSetForegroundWindow(processId) != FALSE;
}

static_assert(sizeof(CopyData) == sizeof(COPYDATASTRUCT) &&
              offsetof(CopyData, tag) == offsetof(COPYDATASTRUCT, dwData) &&
              offsetof(CopyData, size) == offsetof(COPYDATASTRUCT, cbData) &&
              offsetof(CopyData, bytes) == offsetof(COPYDATASTRUCT, lpData));

bool SendWithTimeout(Handle window, std::uint32_t message, std::uintptr_t wParam,
                     std::intptr_t lParam, std::uint32_t flags, std::uint32_t timeoutMs,
                     std::uintptr_t* result) {
  DWORD_PTR answer = 0;
  const LRESULT sent =
      SendMessageTimeoutW(AsWindow(window), message, wParam, lParam, flags, timeoutMs, &answer);
  if (result != nullptr) *result = sent != 0 ? answer : 0;
  return sent != 0;
}

namespace {
struct BoxSearch {
  HWND owner = nullptr;
  HWND box = nullptr;
};
BOOL CALLBACK FindOpenBox(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<BoxSearch*>(search);
  if (window == s->owner || ::GetWindow(window, GW_OWNER) != s->owner || !IsWindowVisible(window) ||
      !IsWindowEnabled(window)) {
    return TRUE;
  }
  s->box = window;
  return FALSE;
}
}  // namespace

// GetWindow(GW_ENABLEDPOPUP) would serve; it is looked for by hand, the owner and the states
// being what makes a window the open box (an ended box is hidden at once).
Handle OpenBoxOf(Handle owner) {
  BoxSearch search;
  search.owner = AsWindow(owner);
  EnumThreadWindows(GetCurrentThreadId(), FindOpenBox, reinterpret_cast<LPARAM>(&search));
  return AsHandle(search.box);
}

bool EndDialog(Handle box, std::intptr_t result) {
  return ::EndDialog(AsWindow(box), result) != FALSE;
}

Handle LiveProgramWindow(std::uint32_t value) {
  const HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
  if (value == 0 || !IsWindow(window) || GetAncestor(window, GA_PARENT) != GetDesktopWindow()) {
    return 0;
  }
  for (const RegisteredClass& c : g_classes) {
    if (IsClass(window, c.name.c_str())) return AsHandle(window);
  }
  return 0;
}

// ---- GDI ----

Handle WindowDc(Handle window) { return AsHandle(GetDC(AsWindow(window))); }

Handle CreateFontCp932(const FontFields& font) {
  LOGFONTW logFont{};
  logFont.lfHeight = font.height;
  logFont.lfWidth = font.width;
  logFont.lfEscapement = font.escapement;
  logFont.lfOrientation = font.orientation;
  logFont.lfWeight = font.weight;
  logFont.lfItalic = font.italic;
  logFont.lfUnderline = font.underline;
  logFont.lfStrikeOut = font.strikeOut;
  // The program's every text is Japanese. DEFAULT_CHARSET means the system code page's
  // character set: SHIFTJIS_CHARSET on a Japanese Windows, but on any other one a face without
  // Japanese glyphs, which would draw the panel's texts as boxes. Asking for SHIFTJIS_CHARSET
  // gives the same font on a Japanese system and a Japanese face everywhere else (a mend).
  logFont.lfCharSet = font.charSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : font.charSet;
  logFont.lfOutPrecision = font.outPrecision;
  logFont.lfClipPrecision = font.clipPrecision;
  logFont.lfQuality = font.quality;
  logFont.lfPitchAndFamily = font.pitchAndFamily;
  const std::wstring face = Cp932ToUtf16(font.faceCp932);
  const std::size_t n = std::min(face.size(), std::size(logFont.lfFaceName) - 1);
  std::copy_n(face.begin(), n, logFont.lfFaceName);
  logFont.lfFaceName[n] = L'\0';
  return AsHandle(CreateFontIndirectW(&logFont));
}

namespace {
// What needs a glyph: not the C0 and C1 controls and DEL (a message's line ends), nor the spaces,
// which draw nothing whatever the font's cmap says of them.
bool DrawnWithAGlyph(wchar_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  const bool space = c == L' ' || c == 0x00A0 || c == 0x3000;
  return !control && !space;
}
}  // namespace

int MissingGlyphCount(Handle font, std::string_view textCp932) {
  std::wstring text = Cp932ToUtf16(textCp932);
  std::erase_if(text, [](wchar_t c) { return !DrawnWithAGlyph(c); });
  if (text.empty()) return 0;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return -1;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return -1;
  const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  int missing = -1;
  if (previous != nullptr && previous != HGDI_ERROR) {
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
      missing = static_cast<int>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
    }
    ::SelectObject(dc, previous);
  }
  DeleteDC(dc);
  return missing;
}

Handle CreateSolidBrush(std::uint32_t colour) { return AsHandle(::CreateSolidBrush(colour)); }

bool DeleteObject(Handle object) {
  return ::DeleteObject(reinterpret_cast<HGDIOBJ>(object)) != FALSE;
}

Handle SelectObject(Handle dc, Handle object) {
  return AsHandle(::SelectObject(reinterpret_cast<HDC>(dc), reinterpret_cast<HGDIOBJ>(object)));
}

std::uint32_t SetTextColour(Handle dc, std::uint32_t colour) {
  return SetTextColor(reinterpret_cast<HDC>(dc), colour);
}

std::uint32_t SetBackgroundColour(Handle dc, std::uint32_t colour) {
  return SetBkColor(reinterpret_cast<HDC>(dc), colour);
}

int SetBackgroundMode(Handle dc, int mode) { return SetBkMode(reinterpret_cast<HDC>(dc), mode); }

int FillRect(Handle dc, const Rect& rect, Handle brush) {
  // A brush that has been deleted paints nothing (Wine would still fill with it).
  if (GetObjectType(reinterpret_cast<HGDIOBJ>(brush)) != OBJ_BRUSH) return 0;
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  return ::FillRect(reinterpret_cast<HDC>(dc), &r, reinterpret_cast<HBRUSH>(brush));
}

bool TextOutCp932(Handle dc, int x, int y, std::string_view textCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return TextOutW(reinterpret_cast<HDC>(dc), x, y, text.c_str(), static_cast<int>(text.size())) !=
         FALSE;
}

Handle BeginPaint(Handle window, PaintInfo* paint) {
  PAINTSTRUCT real{};
  const HDC dc = ::BeginPaint(AsWindow(window), &real);
  if (dc == nullptr) return 0;
  g_paints[AsWindow(window)].push_back(real);
  if (paint != nullptr) {
    paint->dc = AsHandle(dc);
    paint->erase = real.fErase;
    paint->paint =
        Rect{real.rcPaint.left, real.rcPaint.top, real.rcPaint.right, real.rcPaint.bottom};
  }
  return AsHandle(dc);
}

bool EndPaint(Handle window) {
  const auto it = g_paints.find(AsWindow(window));
  if (it == g_paints.end() || it->second.empty()) return false;
  const PAINTSTRUCT real = it->second.back();
  it->second.pop_back();
  if (it->second.empty()) g_paints.erase(it);
  return ::EndPaint(AsWindow(window), &real) != FALSE;
}

// ---- message boxes ----

// ---- popup menus, the clipboard, the time ----

Handle CreatePopupMenu() { return AsHandle(::CreatePopupMenu()); }

bool AppendMenuCp932(Handle menu, std::uint32_t flags, std::uintptr_t id,
                     std::string_view textCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  return ::AppendMenuW(reinterpret_cast<HMENU>(menu), flags, id, text.c_str()) != FALSE;
}

int TrackPopupMenu(Handle menu, std::uint32_t flags, int x, int y, Handle owner) {
  return static_cast<int>(
      ::TrackPopupMenu(reinterpret_cast<HMENU>(menu), flags, x, y, 0, AsWindow(owner), nullptr));
}

bool DestroyMenu(Handle menu) { return ::DestroyMenu(reinterpret_cast<HMENU>(menu)) != FALSE; }

bool EndMenu() { return ::EndMenu() != FALSE; }

bool OpenClipboard(Handle owner) { return ::OpenClipboard(AsWindow(owner)) != FALSE; }

bool EmptyClipboard() { return ::EmptyClipboard() != FALSE; }

namespace {

// Marks what is on the clipboard with a registered format whose data is one DWORD, as Windows
// reads it: 0 says no. False if the format or its memory cannot be had.
bool SetClipboardFlag(const wchar_t* formatName, DWORD value) {
  const UINT format = ::RegisterClipboardFormatW(formatName);
  if (format == 0) return false;
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, sizeof value);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, &value, sizeof value);
  ::GlobalUnlock(memory);
  if (::SetClipboardData(format, memory) == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  return true;
}

}  // namespace

// The record is patient data: Windows 10 1809 and later keep every clipboard text in the Win+V
// history and, with sync on, upload it to the user's Microsoft account, unless the text comes
// with these two formats set to 0. Then it stays on this PC for the one paste it is for. A
// Windows without the history ignores them. The text is set first: a flag that cannot be set
// leaves the text on the clipboard, which is all an older Windows offers anyway.
bool SetClipboardTextCp932(std::string_view textCp932) {
  std::wstring text;
  for (const wchar_t c : Cp932ToUtf16(textCp932)) {
    if (c == L'\n' && (text.empty() || text.back() != L'\r')) text += L'\r';
    text += c;
  }
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, text.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    ::GlobalFree(memory);  // still ours: the clipboard did not take it
    return false;
  }
  SetClipboardFlag(L"CanIncludeInClipboardHistory", 0);
  SetClipboardFlag(L"CanUploadToCloudClipboard", 0);
  return true;
}

bool CloseClipboard() { return ::CloseClipboard() != FALSE; }

std::uint32_t ClipboardSequenceNumber() { return ::GetClipboardSequenceNumber(); }

void Sleep(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

LocalTime GetLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth,  now.wDayOfWeek, now.wDay,
                   now.wHour, now.wMinute, now.wSecond,    now.wMilliseconds};
}

int MessageBoxCp932(Handle owner, std::string_view textCp932, std::string_view captionCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  const std::wstring caption = Cp932ToUtf16(captionCp932);
  return MessageBoxW(AsWindow(owner), text.c_str(), caption.c_str(), MB_OK);
}

// ---- the message loop ----

int NextMessage(Message* message, Handle window, std::uint32_t filterMin, std::uint32_t filterMax) {
  MSG real{};
  const BOOL result = GetMessageW(&real, AsWindow(window), filterMin, filterMax);
  if (result == -1) return -1;
  message->window = AsHandle(real.hwnd);
  message->message = real.message;
  message->wParam = real.wParam;
  message->lParam = real.lParam;
  message->time = real.time;
  message->x = real.pt.x;
  message->y = real.pt.y;
  return result != 0 ? 1 : 0;
}

namespace {
MSG RealMessage(const Message& message) {
  MSG real{};
  real.hwnd = AsWindow(message.window);
  real.message = message.message;
  real.wParam = message.wParam;
  real.lParam = message.lParam;
  real.time = message.time;
  real.pt = POINT{message.x, message.y};
  return real;
}
}  // namespace

bool TranslateMessage(const Message& message) {
  const MSG real = RealMessage(message);
  return ::TranslateMessage(&real) != FALSE;
}

std::intptr_t DispatchToWindow(const Message& message) {
  const MSG real = RealMessage(message);
  return DispatchMessageW(&real);
}

void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// ---- named shared objects ----

Handle CreateNamedMapping(Handle file, std::uint32_t protect, std::uint32_t sizeHigh,
                          std::uint32_t sizeLow, const char* nameCp932) {
  HANDLE mapping = nullptr;
  DWORD error = 0;
  {
    // The name in the session's namespace (no "Global\" prefix); for the ASCII name the program
    // uses this is the very object that CreateFileMappingA names. Where it cannot be made (say,
    // another program holds a mutex of that name) the program runs without the guard and says
    // so on stderr, which a GUI program started from Explorer does not have: on Windows the note
    // reads only where stderr is redirected (quindo.exe 2>guard.txt).
    const std::wstring name = nameCp932 != nullptr ? Cp932ToUtf16(nameCp932) : std::wstring();
    mapping = CreateFileMappingW(reinterpret_cast<HANDLE>(file), nullptr, protect, sizeHigh,
                                 sizeLow, nameCp932 != nullptr ? name.c_str() : nullptr);
    error = ::GetLastError();
  }
  if (mapping != nullptr) {
    g_mappingSizes[mapping] = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  }
  SetLastError(error);
  return AsHandle(mapping);
}

std::uint32_t LastError() { return ::GetLastError(); }

void* MapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                    std::uint32_t offsetLow, std::size_t bytes) {
  const auto known = g_mappingSizes.find(reinterpret_cast<HANDLE>(mapping));
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (known != g_mappingSizes.end() && known->second != 0 &&
      (offset > known->second || bytes > known->second - offset)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return ::MapViewOfFile(reinterpret_cast<HANDLE>(mapping), access, offsetHigh, offsetLow, bytes);
}

bool FlushViewOfFile(const void* view, std::size_t bytes) {
  return ::FlushViewOfFile(view, bytes) != FALSE;
}

bool UnmapViewOfFile(const void* view) { return ::UnmapViewOfFile(view) != FALSE; }

bool CloseHandle(Handle object) {
  g_mappingSizes.erase(reinterpret_cast<HANDLE>(object));
  return ::CloseHandle(reinterpret_cast<HANDLE>(object)) != FALSE;
}

}  // namespace quindo::win32
