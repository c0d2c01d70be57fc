// The system half of the Windows backend: the named shared object, its views and handles, and
// the last error.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

#include <string>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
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
    Running().mappingSizes[mapping] = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;
  }
  SetLastError(error);
  return AsHandle(mapping);
}

std::uint32_t LastError() { return ::GetLastError(); }

void* MapViewOfFile(Handle mapping, std::uint32_t access, std::uint32_t offsetHigh,
                    std::uint32_t offsetLow, std::size_t bytes) {
  const auto known = Running().mappingSizes.find(reinterpret_cast<HANDLE>(mapping));
  const std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
  if (known != Running().mappingSizes.end() && known->second != 0 &&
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
  Running().mappingSizes.erase(reinterpret_cast<HANDLE>(object));
  return ::CloseHandle(reinterpret_cast<HANDLE>(object)) != FALSE;
}

}  // namespace quindo::win32
