// What the backends that emulate Win32 windows (headless, FLTK) do alike, written once: class
// names and the control classes, a window's text copied out and measured (GetWindowTextA,
// WM_GETTEXT, WM_GETTEXTLENGTH), the client size of a captioned window, where SetWindowPos puts
// a control, which ShowWindow commands minimise, the system colours, what CreateFileMappingA and
// MapViewOfFile refuse, and the memory of GlobalAlloc. Besides that memory it keeps no records:
// each backend keeps its own windows, views and error code. The Win32 backend answers the texts
// with it too (Windows keeps them in Unicode, the cp932 copy is ours) and keeps its GlobalAlloc
// memory in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"

namespace quindo::emulation {

// Copies at most bufferSize-1 bytes of `text` and a NUL into `buffer`; the bytes copied (0 and
// nothing written without a buffer).
int CopyWindowText(std::string_view text, char* buffer, int bufferSize);

// Window class names compare without regard to ASCII case, as Windows compares them.
bool SameClassName(std::string_view a, std::string_view b);

// The system's control classes that the program makes ("EDIT", "STATIC", "BUTTON", in any case).
enum class ControlClass { Edit, Static, Button };
std::optional<ControlClass> ControlClassOf(std::string_view className);

// WM_GETTEXT (wParam the buffer's size, lParam the buffer) and WM_GETTEXTLENGTH, answered from a
// window's text (cp932) as DefWindowProc and the controls answer them; none for another message.
std::optional<LRESULT> AnswerTextQuery(std::string_view text, UINT message, WPARAM wParam,
                                       LPARAM lParam);

// The client width and height of a top-level window of `style` with the given outer size: less
// the fixed frame and caption when it is captioned, never below 0.
int ClientWidthOf(DWORD style, int outerWidth);
int ClientHeightOf(DWORD style, int outerHeight);

// Where SetWindowPos puts a control that is at `now` (in its parent's client pixels): SWP_NOMOVE
// keeps its corner, SWP_NOSIZE its size, and a negative size is 0.
RECT MovedControlRect(const RECT& now, int x, int y, int cx, int cy, UINT flags);

// The system colour a brush stands for when it is one of the (HBRUSH)(COLOR_xxx + 1) values.
std::optional<int> SystemColourOfBrush(HBRUSH brush);

// ShowWindow's commands that leave the window minimised.
bool MinimisesWindow(int command);

// The Windows 10 defaults of the system colours the program may ask for; the rest are black.
COLORREF DefaultSystemColour(int index);

// The objects and views a backend without sections of its own can hold.
inline constexpr std::size_t kLargestNamedObject = std::size_t{1} << 20;

// What CreateFileMappingA refuses before it looks at the name, as the error GetLastError then
// gives; ERROR_SUCCESS when it goes on. Only memory objects are made (`file` the invalid handle
// value): any other handle is no file of this process, and Windows refuses a handle that is no
// open handle with ERROR_INVALID_HANDLE. A size of 0, one beyond kLargestNamedObject or another
// protection than PAGE_READWRITE is ERROR_INVALID_PARAMETER.
DWORD RefusedMapping(HANDLE file, DWORD protect, DWORD sizeHigh, DWORD sizeLow);

// Whether CreateFileMappingA's `name` names an object that others can open: an empty name is
// none, as on Windows, and makes an object of this call alone.
bool NamesAnObject(const char* name);

// The bytes a view of `bytes` (0: all) at the offset covers of an object of `size`, or the error
// MapViewOfFile gives: a view starts at the object's start, and one beyond its end is
// ERROR_ACCESS_DENIED.
struct ViewRange {
  std::size_t bytes = 0;
  DWORD error = ERROR_SUCCESS;
};
ViewRange ViewOf(std::size_t size, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes);

// The memory of GlobalAlloc, GlobalLock and GlobalUnlock, into which the program writes the text
// it gives SetClipboardData: zeroed blocks of the backend's own, by handle, none of no bytes or
// larger than 64 MiB. A backend hands the clipboard the text, never the block.
class GlobalMemory {
 public:
  // Each block's handle comes from `nextHandle` when given (a backend whose handles of every kind
  // must differ), else from 0x1000 on in steps of 8.
  explicit GlobalMemory(std::uintptr_t (*nextHandle)() = nullptr) : nextHandle_(nextHandle) {}

  HANDLE Allocate(std::size_t bytes);  // null for 0 bytes or more than 64 MiB
  void* Lock(HANDLE memory);           // null for a handle that is no block
  BOOL Unlock(HANDLE memory) const;
  // The block's bytes up to its first NUL; none for a handle that is no block.
  std::optional<std::string> Text(HANDLE memory) const;
  // Forgets the block: SetClipboardData took its text, and the clipboard owns it from then on.
  void Release(HANDLE memory);

 private:
  std::uintptr_t (*nextHandle_)();
  std::uintptr_t next_ = 0x1000;
  std::map<std::uintptr_t, std::vector<char>> blocks_;
};

}  // namespace quindo::emulation
