// cmd and PowerShell wait for a console program and pass on its exit code, but return at once
// from a GUI one. quindo.com is the same program built for the console, found before quindo.exe
// through PATHEXT when a user types `quindo`; for the window it starts quindo.exe itself.
// May include <windows.h>; never platform/platform.h.
#include "platform/os/win32/window_program.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/os/win32/command_line_words.h"
#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {

bool StartWindowProgram() {
  const std::wstring self = RunningProgramPath();
  const std::size_t slash = self.find_last_of(L"\\/");
  const std::wstring exe =
      (slash == std::wstring::npos ? std::wstring() : self.substr(0, slash + 1)) + L"quindo.exe";
  const wchar_t* line = GetCommandLineW();
  std::wstring command =
      L"\"" + exe + L"\"" + std::wstring(ArgumentsAfterProgram(line != nullptr ? line : L""));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // No handles inherited: the window program holds none of the console's streams, so a pipe
  // from the console closes when quindo.com exits.
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "quindo: cannot start %s (error %lu)\n", Utf16ToUtf8(exe).c_str(),
                 GetLastError());
    return false;
  }
  // The console program was started by the user and may bring a window forward; the new window
  // may too.
  AllowSetForegroundWindow(process.dwProcessId);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace quindo::win32
