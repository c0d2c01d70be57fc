#include "shell/instance_guard.h"

#include <cstdio>

namespace quindo {
namespace {

constexpr DWORD kObjectSize = 8;
constexpr UINT kFrontFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;
// How long a start that finds the object without a handle waits for one: 1 s in all.
constexpr int kHandleWaitSteps = 100;
constexpr DWORD kHandleWaitStepMs = 10;

std::uint32_t ReadWord(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteWord(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

GuardResult InstanceGuard(HWND window, const char* objectName) {
  const HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kObjectSize, objectName);
  if (mapping == nullptr) {
    std::fputs("quindo: the single-instance guard is not available; running without it\n", stderr);
    return {GuardOutcome::Unavailable, nullptr};
  }
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) {
    // Nothing can be read or written: an object that another instance holds means that instance
    // runs, so this start closes like a second one; a new object makes this the first.
    return existed ? GuardResult{GuardOutcome::Second, nullptr} : GuardResult{GuardOutcome::First, mapping};
  }
  auto* bytes = static_cast<unsigned char*>(view);
  std::uint32_t earlier = 0;
  if (existed) {
    earlier = ReadWord(bytes);
    // A first instance writes its window's handle just after it made the object; a start in
    // between reads 0 and, running as a first instance too, would open a second window. Such a
    // start waits a little for the handle (a fresh view reads what was written since); an object
    // that stays 0 (made by another program) still lets it run as the first.
    for (int step = 0; earlier == 0 && step < kHandleWaitSteps; ++step) {
      UnmapViewOfFile(view);
      Sleep(kHandleWaitStepMs);
      view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
      if (view == nullptr) return GuardResult{GuardOutcome::Second, nullptr};
      bytes = static_cast<unsigned char*>(view);
      earlier = ReadWord(bytes);
    }
  } else {
    WriteWord(bytes, HandleToULong(window));
  }
  FlushViewOfFile(view, 4);
  UnmapViewOfFile(view);
  if (earlier != 0) {
    BringToFront(ULongToHandle(earlier));
    return {GuardOutcome::Second, nullptr};
  }
  return {GuardOutcome::First, mapping};
}

void BringToFront(HWND window) {
  ShowWindow(window, SW_SHOWNORMAL);
  SetWindowPos(window, HWND_TOPMOST, -1, -1, -1, -1, kFrontFlags);
  SetWindowPos(window, HWND_NOTOPMOST, -1, -1, -1, -1, kFrontFlags);
}

}  // namespace quindo
