// The backend half of the Windows backend: each platform operation turned into the plain calls
// of win32_system.h. Handles are the system's own values, cast; texts stay cp932 up to the seam.
// May include platform/backend.h, platform/platform.h, platform/emulation.h and win32_system.h;
// never <windows.h>.
#include "platform/win32/win32_backend.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <utility>

#include "platform/emulation.h"
#include "platform/win32/win32_system.h"

namespace quindo::win32 {
namespace {

inline constexpr UINT kCfText = CF_TEXT;

static_assert(sizeof(CopyData) == sizeof(COPYDATASTRUCT) &&
              offsetof(CopyData, tag) == offsetof(COPYDATASTRUCT, dwData) &&
              offsetof(CopyData, size) == offsetof(COPYDATASTRUCT, cbData) &&
              offsetof(CopyData, bytes) == offsetof(COPYDATASTRUCT, lpData));

template <typename T>
Handle H(T* handle) {
  return reinterpret_cast<Handle>(handle);
}

template <typename T>
T* As(Handle handle) {
  return reinterpret_cast<T*>(handle);
}

std::string_view TextOf(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// The window procedure the program registered, for a message Windows delivers.
std::intptr_t Deliver(Procedure procedure, Handle window, std::uint32_t message,
                      std::uintptr_t wParam, std::intptr_t lParam) {
  const auto program = reinterpret_cast<WNDPROC>(procedure);
  return program(As<HWND__>(window), message, wParam, lParam);
}

int LengthOf(const std::string& text) {
  return static_cast<int>(std::min<std::size_t>(text.size(), 0x7FFFFFFF));
}

// The faces tried, in this order, when the face a font asks for lacks a glyph of the program's
// texts: Japanese faces of Windows under their English family names, which match whatever the
// display language is (a Japanese name may not match on a system of another language).
constexpr std::array<const char*, 5> kCoveringFaces = {"MS UI Gothic", "MS PGothic", "MS Gothic",
                                                       "Meiryo UI", "Yu Gothic UI"};

// Tried before those: the face asked for under its English name (cp932 on the left). For a font
// of no face that is the fixed-pitch MS Gothic: under code page 932 Wine's mapper answers the
// panel's font with IPAGothic, which the test prefix names MS Gothic, so the panel keeps that look
// where another code page's mapper answers with a face that lacks the texts (measured; what a
// Japanese Windows answers it with stays as it is wherever it covers the texts).
struct EnglishFace {
  const char* asked;
  const char* english;
};
constexpr std::array<EnglishFace, 3> kEnglishFaces = {{
    {"", "MS Gothic"},
    // ＭＳ ゴシック, ＭＳ Ｐゴシック
    {"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E", "MS Gothic"},
    {"\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "MS PGothic"},
}};

// The faces to try for a font that asked for `face`, in order.
std::vector<std::string> CoveringFacesFor(const std::string& face) {
  std::vector<std::string> faces;
  for (const EnglishFace& known : kEnglishFaces) {
    if (face == known.asked) faces.emplace_back(known.english);
  }
  for (const char* covering : kCoveringFaces) {
    if (std::find(faces.begin(), faces.end(), covering) == faces.end()) {
      faces.emplace_back(covering);
    }
  }
  return faces;
}

auto FieldsOf(const FontFields& f) {
  return std::tie(f.height, f.width, f.escapement, f.orientation, f.weight, f.italic, f.underline,
                  f.strikeOut, f.charSet, f.outPrecision, f.clipPrecision, f.quality,
                  f.pitchAndFamily, f.faceCp932);
}

struct ByFields {
  bool operator()(const FontFields& a, const FontFields& b) const {
    return FieldsOf(a) < FieldsOf(b);
  }
};

class Win32Backend final : public Backend {
 public:
  explicit Win32Backend(std::string commandLine)
      : system_(StartSystem(Deliver)), commandLine_(std::move(commandLine)) {}
  // The windows and classes go with the backend, so that another backend of the same process
  // (a test's next case) starts as the program does.
  ~Win32Backend() override { system_.reset(); }
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  HINSTANCE GetModuleHandleA(const char* moduleName) override {
    // Only the program's own module is ever asked for.
    return moduleName == nullptr ? As<HINSTANCE__>(ModuleHandle()) : nullptr;
  }
  // The program asks for the system's application icon for its window (IDI_APPLICATION, and
  // IDI_WINLOGO for the small one: the same picture since Windows 2000). A Windows program's
  // window shows the program's own icon, so that one comes back where the exe has it.
  HICON LoadIconA(HINSTANCE, std::uintptr_t iconId) override {
    if (iconId == IDI_APPLICATION || iconId == IDI_WINLOGO) {
      if (const Handle own = ProgramIcon(iconId == IDI_WINLOGO); own != 0) {
        return As<HICON__>(own);
      }
    }
    return As<HICON__>(StockIcon(iconId));
  }
  HCURSOR LoadCursorA(HINSTANCE, std::uintptr_t cursorId) override {
    return As<HICON__>(StockCursor(cursorId));
  }
  int GetSystemMetrics(int index) override { return SystemMetric(index); }
  COLORREF GetSysColor(int index) override { return SystemColour(index); }
  BOOL SystemParametersInfoA(UINT action, UINT, void* data, UINT) override {
    Rect work;
    if (action != SPI_GETWORKAREA || data == nullptr || !WorkArea(&work)) return 0;
    *static_cast<RECT*>(data) = RECT{work.left, work.top, work.right, work.bottom};
    return 1;
  }

  ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) override {
    if (windowClass == nullptr) return 0;
    // The size the program states is that of the 32-bit structure; the system side hands
    // Windows the real structure with its own sizeof.
    WindowClassFields fields;
    fields.nameCp932 = std::string(TextOf(windowClass->lpszClassName));
    fields.style = windowClass->style;
    fields.procedure = reinterpret_cast<Procedure>(windowClass->lpfnWndProc);
    fields.classExtra = windowClass->cbClsExtra;
    fields.windowExtra = windowClass->cbWndExtra;
    fields.instance = H(windowClass->hInstance);
    fields.icon = H(windowClass->hIcon);
    fields.cursor = H(windowClass->hCursor);
    fields.background = H(windowClass->hbrBackground);
    fields.smallIcon = H(windowClass->hIconSm);
    return RegisterWindowClass(fields);
  }

  HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                       int x, int y, int width, int height, HWND parent, HMENU menu,
                       HINSTANCE instance, void*) override {
    if (className == nullptr) return nullptr;
    return As<HWND__>(CreateWindowCp932(exStyle, className, TextOf(windowName), style, x, y, width,
                                        height, H(parent), menu, H(instance)));
  }
  BOOL DestroyWindow(HWND window) override { return win32::DestroyWindow(H(window)) ? 1 : 0; }
  LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return DefaultProcedure(H(window), message, wParam, lParam);
  }
  LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_SETTEXT:
        return SetWindowTextCp932(H(window), TextOf(reinterpret_cast<const char*>(lParam))) ? 1 : 0;
      // Windows keeps the texts in Unicode: the cp932 answer is made on this side.
      case WM_GETTEXT:
      case WM_GETTEXTLENGTH:
        return *emulation::AnswerTextQuery(WindowTextCp932(H(window)), message, wParam, lParam);
      default:
        return Send(H(window), message, wParam, lParam);
    }
  }
  HWND GetDlgItem(HWND parent, int id) override { return As<HWND__>(DialogItem(H(parent), id)); }
  int GetWindowTextLengthA(HWND window) override { return LengthOf(WindowTextCp932(H(window))); }
  int GetWindowTextA(HWND window, char* buffer, int bufferSize) override {
    return emulation::CopyWindowText(WindowTextCp932(H(window)), buffer, bufferSize);
  }
  LONG GetWindowLongA(HWND window, int index) override { return WindowLong(H(window), index); }
  LONG SetWindowLongA(HWND window, int index, LONG value) override {
    return ChangeWindowLong(H(window), index, value);
  }
  BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy,
                    UINT flags) override {
    return win32::SetWindowPos(H(window), H(insertAfter), x, y, cx, cy, flags) ? 1 : 0;
  }
  BOOL ShowWindow(HWND window, int command) override {
    return win32::ShowWindow(H(window), command) ? 1 : 0;
  }
  BOOL ClientToScreen(HWND window, POINT* point) override {
    return point != nullptr && win32::ClientToScreen(H(window), &point->x, &point->y) ? 1 : 0;
  }
  BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT flags) override {
    return win32::RedrawWindow(H(window), flags) ? 1 : 0;  // the whole client area, always
  }
  HWND SetFocus(HWND window) override { return As<HWND__>(win32::SetFocus(H(window))); }
  HWND GetFocus() override { return As<HWND__>(win32::GetFocus()); }
  BOOL ShowWindowAsync(HWND window, int command) override {
    return win32::ShowWindowAsync(H(window), command) ? 1 : 0;
  }
  DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) override {
    std::uint32_t process = 0;
    const std::uint32_t thread = WindowThreadProcess(H(window), &process);
    if (processId != nullptr) *processId = process;
    return thread;
  }
  BOOL AllowSetForegroundWindow(DWORD processId) override {
    return AllowForeground(processId) ? 1 : 0;
  }
  LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT flags,
                              UINT timeoutMs, std::uintptr_t* result) override {
    // A message with text would need converting; the program sends WM_COPYDATA only, whose
    // record the system reads as it is.
    return SendWithTimeout(H(window), message, wParam, lParam, flags, timeoutMs, result) ? 1 : 0;
  }
  std::uint32_t HandleToULong(HWND window) override {
    return static_cast<std::uint32_t>(H(window) & 0xFFFFFFFFu);
  }
  HWND ULongToHandle(std::uint32_t value) override { return As<HWND__>(LiveProgramWindow(value)); }

  HDC GetDC(HWND window) override { return As<HDC__>(WindowDc(H(window))); }
  void SetProgramTexts(const char* text, int length) override {
    if (text == nullptr || length <= 0) return;
    programTexts_.append(text, static_cast<std::size_t>(length));
    chosenFonts_.clear();  // a face chosen before may lack the new texts
  }
  HFONT CreateFontIndirectA(const LOGFONTA* logFont) override {
    if (logFont == nullptr) return nullptr;
    FontFields font;
    font.height = logFont->lfHeight;
    font.width = logFont->lfWidth;
    font.escapement = logFont->lfEscapement;
    font.orientation = logFont->lfOrientation;
    font.weight = logFont->lfWeight;
    font.italic = logFont->lfItalic;
    font.underline = logFont->lfUnderline;
    font.strikeOut = logFont->lfStrikeOut;
    font.charSet = logFont->lfCharSet;
    font.outPrecision = logFont->lfOutPrecision;
    font.clipPrecision = logFont->lfClipPrecision;
    font.quality = logFont->lfQuality;
    font.pitchAndFamily = logFont->lfPitchAndFamily;
    const char* face = logFont->lfFaceName;
    font.faceCp932.assign(face, strnlen(face, sizeof logFont->lfFaceName));
    return As<HGDIOBJ__>(CreateCoveringFont(font));
  }
  HBRUSH CreateSolidBrush(COLORREF colour) override {
    return As<HGDIOBJ__>(win32::CreateSolidBrush(colour));
  }
  BOOL DeleteObject(HGDIOBJ object) override { return win32::DeleteObject(H(object)) ? 1 : 0; }
  HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) override {
    return As<HGDIOBJ__>(win32::SelectObject(H(dc), H(object)));
  }
  COLORREF SetTextColor(HDC dc, COLORREF colour) override { return SetTextColour(H(dc), colour); }
  COLORREF SetBkColor(HDC dc, COLORREF colour) override {
    return SetBackgroundColour(H(dc), colour);
  }
  int SetBkMode(HDC dc, int mode) override { return SetBackgroundMode(H(dc), mode); }
  int FillRect(HDC dc, const RECT* rect, HBRUSH brush) override {
    if (rect == nullptr) return 0;
    return win32::FillRect(H(dc), Rect{rect->left, rect->top, rect->right, rect->bottom}, H(brush));
  }
  BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) override {
    if (text == nullptr || length < 0) return 0;
    return TextOutCp932(H(dc), x, y, std::string_view(text, static_cast<std::size_t>(length))) ? 1
                                                                                               : 0;
  }
  HDC BeginPaint(HWND window, PAINTSTRUCT* paint) override {
    PaintInfo info;
    const Handle dc = win32::BeginPaint(H(window), &info);
    if (paint != nullptr) {
      paint->hdc = As<HDC__>(info.dc);
      paint->fErase = info.erase;
      paint->rcPaint = RECT{info.paint.left, info.paint.top, info.paint.right, info.paint.bottom};
    }
    return As<HDC__>(dc);
  }
  BOOL EndPaint(HWND window, const PAINTSTRUCT*) override {
    return win32::EndPaint(H(window)) ? 1 : 0;
  }

  int MessageBoxA(HWND owner, const char* text, const char* caption, UINT) override {
    // The program's boxes have one OK button whatever the type says.
    return MessageBoxCp932(H(owner), TextOf(text), TextOf(caption));
  }
  HWND GetWindow(HWND window, UINT command) override {
    if (command != GW_ENABLEDPOPUP) return nullptr;
    const Handle box = OpenBoxOf(H(window));
    return box != 0 ? As<HWND__>(box) : window;
  }
  BOOL EndDialog(HWND box, std::intptr_t result) override {
    return win32::EndDialog(H(box), result) ? 1 : 0;
  }

  BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax) override {
    if (message == nullptr) return -1;
    Message next;
    const int result = NextMessage(&next, H(window), filterMin, filterMax);
    if (result == -1) return -1;
    *message = ToMsg(next);
    return result;
  }
  BOOL TranslateMessage(const MSG* message) override {
    return message != nullptr && win32::TranslateMessage(FromMsg(*message)) ? 1 : 0;
  }
  LRESULT DispatchMessageA(const MSG* message) override {
    return message != nullptr ? DispatchToWindow(FromMsg(*message)) : 0;
  }
  void PostQuitMessage(int exitCode) override { win32::PostQuitMessage(exitCode); }

  HMENU CreatePopupMenu() override { return static_cast<HMENU>(win32::CreatePopupMenu()); }
  BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, const char* text) override {
    return AppendMenuCp932(static_cast<Handle>(menu), flags, id, TextOf(text)) ? 1 : 0;
  }
  int TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) override {
    return win32::TrackPopupMenu(static_cast<Handle>(menu), flags, x, y, H(owner));
  }
  BOOL DestroyMenu(HMENU menu) override {
    return win32::DestroyMenu(static_cast<Handle>(menu)) ? 1 : 0;
  }
  BOOL EndMenu() override { return win32::EndMenu() ? 1 : 0; }

  BOOL OpenClipboard(HWND owner) override { return win32::OpenClipboard(H(owner)) ? 1 : 0; }
  BOOL EmptyClipboard() override { return win32::EmptyClipboard() ? 1 : 0; }
  // The program's CF_TEXT is cp932 in memory of its own (GlobalAlloc below); the system gets it as
  // Unicode text, so that it pastes right whatever the system's code page.
  HANDLE SetClipboardData(UINT format, HANDLE data) override {
    const std::optional<std::string> text = globals_.Text(data);
    if (format != kCfText || !text || !SetClipboardTextCp932(*text)) return nullptr;
    globals_.Release(data);
    return data;
  }
  BOOL CloseClipboard() override { return win32::CloseClipboard() ? 1 : 0; }
  DWORD GetClipboardSequenceNumber() override { return ClipboardSequenceNumber(); }
  HANDLE GlobalAlloc(UINT, std::size_t bytes) override { return globals_.Allocate(bytes); }
  void* GlobalLock(HANDLE memory) override { return globals_.Lock(memory); }
  BOOL GlobalUnlock(HANDLE memory) override { return globals_.Unlock(memory); }

  void GetLocalTime(SYSTEMTIME* time) override {
    if (time == nullptr) return;
    const LocalTime now = win32::GetLocalTime();
    *time = SYSTEMTIME{now.year, now.month,  now.dayOfWeek, now.day,
                       now.hour, now.minute, now.second,    now.milliseconds};
  }

  const char* GetCommandLineA() override { return commandLine_.c_str(); }

  HANDLE CreateFileMappingA(HANDLE file, void*, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                            const char* name) override {
    return As<HANDLE__>(CreateNamedMapping(H(file), protect, sizeHigh, sizeLow, name));
  }
  DWORD GetLastError() override { return LastError(); }
  void Sleep(DWORD milliseconds) override { win32::Sleep(milliseconds); }
  void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                      std::size_t bytes) override {
    return win32::MapViewOfFile(H(mapping), access, offsetHigh, offsetLow, bytes);
  }
  BOOL FlushViewOfFile(const void* view, std::size_t bytes) override {
    return win32::FlushViewOfFile(view, bytes) ? 1 : 0;
  }
  BOOL UnmapViewOfFile(const void* view) override { return win32::UnmapViewOfFile(view) ? 1 : 0; }
  BOOL CloseHandle(HANDLE object) override { return win32::CloseHandle(H(object)) ? 1 : 0; }

 private:
  // The font as asked when it has a glyph for every text the program shows. A PC may have any
  // fonts, and the mapper answers a face it lacks (or an empty one) with whatever it finds: on a
  // Linux machine under Wine, a CJK face without a single Latin glyph, which drew every digit as a
  // box. Otherwise the same font in the first face of CoveringFacesFor that covers them, in the
  // Japanese character set. Where none covers, the one that lacks the fewest, the face asked for
  // winning a tie: a face without one rare kanji still draws the rest of the window. Each
  // distinct font is checked once; a font the system could not check stays as asked.
  Handle CreateCoveringFont(const FontFields& asked) {
    if (programTexts_.empty()) return CreateFontCp932(asked);
    if (const auto known = chosenFonts_.find(asked); known != chosenFonts_.end()) {
      return CreateFontCp932(known->second);
    }
    FontFields chosen = asked;
    Handle font = CreateFontCp932(asked);
    int missing = font != 0 ? MissingGlyphCount(font, programTexts_) : -1;
    for (const std::string& face : CoveringFacesFor(asked.faceCp932)) {
      if (missing <= 0) break;
      FontFields other = asked;
      other.faceCp932 = face;
      other.charSet = SHIFTJIS_CHARSET;
      const Handle candidate = CreateFontCp932(other);
      if (candidate == 0) continue;
      const int lacking = MissingGlyphCount(candidate, programTexts_);
      if (lacking >= 0 && lacking < missing) {
        win32::DeleteObject(font);
        font = candidate;
        chosen = std::move(other);
        missing = lacking;
      } else {
        win32::DeleteObject(candidate);
      }
    }
    if (font != 0) chosenFonts_.emplace(asked, std::move(chosen));
    return font;
  }

  static MSG ToMsg(const Message& m) {
    MSG message;
    message.hwnd = As<HWND__>(m.window);
    message.message = m.message;
    message.wParam = m.wParam;
    message.lParam = m.lParam;
    message.time = m.time;
    message.pt = POINT{m.x, m.y};
    return message;
  }
  static Message FromMsg(const MSG& m) {
    return Message{H(m.hwnd), m.message, m.wParam, m.lParam, m.time, m.pt.x, m.pt.y};
  }

  RunningSystem system_;
  std::string commandLine_;
  std::string programTexts_;  // cp932: what every face chosen from now on must cover
  std::map<FontFields, FontFields, ByFields> chosenFonts_;  // the font made for each one asked
  emulation::GlobalMemory globals_;  // GlobalAlloc'd memory of the backend's own
};

}  // namespace

std::unique_ptr<Backend> MakeWin32Backend(std::string commandLine) {
  return std::make_unique<Win32Backend>(std::move(commandLine));
}

}  // namespace quindo::win32
