// The Win32 behaviour that the emulating backends share (see emulation.h).
#include "platform/emulation.h"

#include <algorithm>
#include <cstring>

namespace quindo::emulation {
namespace {

// The one ANSI text a 32-bit length can hold: a larger WM_GETTEXT size is read as this.
constexpr WPARAM kLargestTextBuffer = 0x7FFFFFFF;
constexpr std::size_t kLargestGlobalBlock = std::size_t{1} << 26;

std::uintptr_t ValueOf(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

bool SameClassName(std::string_view a, std::string_view b) {
  const auto upper = [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return upper(x) == upper(y); });
}

std::optional<ControlClass> ControlClassOf(std::string_view className) {
  if (SameClassName(className, "EDIT")) return ControlClass::Edit;
  if (SameClassName(className, "STATIC")) return ControlClass::Static;
  if (SameClassName(className, "BUTTON")) return ControlClass::Button;
  return std::nullopt;
}

int CopyWindowText(std::string_view text, char* buffer, int bufferSize) {
  if (buffer == nullptr || bufferSize <= 0) return 0;
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(bufferSize) - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

std::optional<LRESULT> AnswerTextQuery(std::string_view text, UINT message, WPARAM wParam,
                                       LPARAM lParam) {
  if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(text.size());
  if (message != WM_GETTEXT) return std::nullopt;
  return CopyWindowText(text, reinterpret_cast<char*>(lParam),
                        static_cast<int>(std::min(wParam, kLargestTextBuffer)));
}

int ClientWidthOf(DWORD style, int outerWidth) {
  const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  return std::max(0, outerWidth - (captioned ? kFixedFrameWidth : 0));
}

int ClientHeightOf(DWORD style, int outerHeight) {
  const bool captioned = (style & WS_CAPTION) == WS_CAPTION;
  return std::max(0, outerHeight - (captioned ? kFixedFrameHeight : 0));
}

RECT MovedControlRect(const RECT& now, int x, int y, int cx, int cy, UINT flags) {
  RECT moved = now;
  if ((flags & SWP_NOMOVE) == 0) {
    moved.left = x;
    moved.top = y;
  }
  const LONG width = (flags & SWP_NOSIZE) == 0 ? std::max(cx, 0) : now.right - now.left;
  const LONG height = (flags & SWP_NOSIZE) == 0 ? std::max(cy, 0) : now.bottom - now.top;
  moved.right = moved.left + width;
  moved.bottom = moved.top + height;
  return moved;
}

std::optional<int> SystemColourOfBrush(HBRUSH brush) {
  const auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value < 1 || value > 31) return std::nullopt;
  return static_cast<int>(value - 1);
}

bool MinimisesWindow(int command) {
  return command == SW_SHOWMINIMIZED || command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE ||
         command == SW_FORCEMINIMIZE;
}

COLORREF DefaultSystemColour(int index) {
  switch (index) {
    case COLOR_MENU:
    case COLOR_BTNFACE:
      return 0x00F0F0F0;
    case COLOR_WINDOW:
    case COLOR_BTNHIGHLIGHT:
      return 0x00FFFFFF;
    case COLOR_BTNSHADOW:
      return 0x00A0A0A0;
    case COLOR_GRAYTEXT:
      return 0x006D6D6D;
    default:
      return 0x00000000;
  }
}

DWORD RefusedMapping(HANDLE file, DWORD protect, DWORD sizeHigh, DWORD sizeLow) {
  if (file != INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  if (protect != PAGE_READWRITE || sizeHigh != 0 || sizeLow == 0 || sizeLow > kLargestNamedObject) {
    return ERROR_INVALID_PARAMETER;
  }
  return ERROR_SUCCESS;
}

bool NamesAnObject(const char* name) { return name != nullptr && name[0] != '\0'; }

ViewRange ViewOf(std::size_t size, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) {
  if (offsetHigh != 0 || offsetLow != 0) return ViewRange{0, ERROR_INVALID_PARAMETER};
  if (bytes > size) return ViewRange{0, ERROR_ACCESS_DENIED};
  return ViewRange{bytes == 0 ? size : bytes, ERROR_SUCCESS};
}

HANDLE GlobalMemory::Allocate(std::size_t bytes) {
  if (bytes == 0 || bytes > kLargestGlobalBlock) return nullptr;
  std::uintptr_t handle = 0;
  if (nextHandle_ != nullptr) {
    handle = nextHandle_();
  } else {
    handle = next_;
    next_ += 8;
  }
  blocks_[handle] = std::vector<char>(bytes, '\0');
  return reinterpret_cast<HANDLE>(handle);
}

void* GlobalMemory::Lock(HANDLE memory) {
  const auto found = blocks_.find(ValueOf(memory));
  return found == blocks_.end() ? nullptr : found->second.data();
}

BOOL GlobalMemory::Unlock(HANDLE memory) const {
  return blocks_.count(ValueOf(memory)) != 0 ? 1 : 0;
}

std::optional<std::string> GlobalMemory::Text(HANDLE memory) const {
  const auto found = blocks_.find(ValueOf(memory));
  if (found == blocks_.end()) return std::nullopt;
  const std::vector<char>& bytes = found->second;
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

void GlobalMemory::Release(HANDLE memory) { blocks_.erase(ValueOf(memory)); }

}  // namespace quindo::emulation
