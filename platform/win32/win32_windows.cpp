// The system half of the Windows backend: the program's window classes and windows, the child
// controls and their texts, the edits' filter of typed characters, positions, focus.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>
#include <imm.h>

#include <algorithm>
#include <string>

#include "platform/field_characters.h"
#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
namespace {

// Window properties: a window of the program's class that has had its WM_CREATE; an edit
// subclassed by us (holding its own procedure), and one that takes digits and the point only.
constexpr wchar_t kCreatedProperty[] = L"Quindo.Created";
constexpr wchar_t kEditProcedureProperty[] = L"Quindo.EditProcedure";
constexpr wchar_t kEditNumericProperty[] = L"Quindo.EditNumeric";

// The program's procedure of a class it registered; 0 for another class, or once no backend runs.
Procedure ProcedureOf(ATOM atom) {
  if (!IsRunning()) return 0;
  for (const RegisteredClass& c : Running().classes) {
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
  if (procedure == 0 || Running().sink == nullptr ||
      !ForTheProgram(window, message, wParam, lParam)) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return Running().sink(procedure, AsHandle(window), message, wParam, lParam);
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

bool IsClass(HWND window, const wchar_t* name) {
  wchar_t buffer[64] = {};
  const int n = GetClassNameW(window, buffer, static_cast<int>(std::size(buffer)));
  return n > 0 && CompareStringOrdinal(buffer, n, name, -1, TRUE) == CSTR_EQUAL;
}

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
  Running().classes.push_back(std::move(registered));
  return Running().classes.back().atom;
}

namespace {
BOOL CALLBACK DestroyIfOurs(HWND window, LPARAM) {
  if (ProcedureOf(static_cast<ATOM>(GetClassWord(window, GCW_ATOM))) != 0) ::DestroyWindow(window);
  return TRUE;
}
}  // namespace

void ReleaseProgramWindows(SystemState& state) {
  const MessageSink sink = state.sink;
  state.sink = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), DestroyIfOurs, 0);
  for (const RegisteredClass& c : state.classes) UnregisterClassW(c.name.c_str(), c.instance);
  state.classes.clear();
  state.paints.clear();
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
  }
  state.sink = sink;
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

}  // namespace quindo::win32
