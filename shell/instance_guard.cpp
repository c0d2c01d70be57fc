#include "shell/instance_guard.h"

#include <cstdio>

namespace quindo {
namespace {

constexpr DWORD kObjectSize = 8;
constexpr UINT kFrontFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | SWP_ASYNCWINDOWPOS;
// How long a start that finds the object without a handle waits for one: 1 s in all.
constexpr int kHandleWaitSteps = 100;
constexpr DWORD kHandleWaitStepMs = 10;

std::uint32_t ReadWord(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void WriteWord(unsigned char* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

GuardResult InstanceGuard(HWND window, const char* objectName) {
  const HANDLE mapping =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kObjectSize, objectName);
  if (mapping == nullptr) {
    SayOnStandardError("quindo: the single-instance guard is not available; running without it\n");
    return {GuardOutcome::Unavailable, nullptr};
  }
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (view == nullptr) {
    // Nothing can be read or written. A new object makes this the first; one that another
    // instance holds names no window this start could hand its keys to or raise, so it runs
    // unguarded rather than close with nothing shown.
    if (!existed) return GuardResult{GuardOutcome::First, mapping};
    CloseHandle(mapping);
    SayOnStandardError("quindo: the single-instance object cannot be read; running without it\n");
    return GuardResult{GuardOutcome::Unavailable, nullptr};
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
      if (view == nullptr) break;
      bytes = static_cast<unsigned char*>(view);
      earlier = ReadWord(bytes);
    }
  } else {
    WriteWord(bytes, HandleToULong(window));
  }
  if (view != nullptr) {
    FlushViewOfFile(view, 4);
    UnmapViewOfFile(view);
  }
  if (earlier == 0) return {GuardOutcome::First, mapping};
  CloseHandle(mapping);
  // Another program may hold an object of this generic name with a word of its own in it: no
  // window of this program answers to it, and a start that closed for it would never show one.
  const HWND earlierWindow = ULongToHandle(earlier);
  if (earlierWindow == nullptr) return {GuardOutcome::NotOurs, nullptr};
  return {GuardOutcome::Second, nullptr, earlierWindow};
}

void SayOnStandardError(const char* line) {
  std::fputs(line, stderr);
  std::fflush(stderr);
}

void BringToFront(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  ShowWindowAsync(window, SW_SHOWNORMAL);
  SetWindowPos(window, HWND_TOPMOST, -1, -1, -1, -1, kFrontFlags);
  SetWindowPos(window, HWND_NOTOPMOST, -1, -1, -1, -1, kFrontFlags);
}

}  // namespace quindo
