// The command line on Windows: GetCommandLineW split by the system's own rules
// (CommandLineToArgvW), the program's path from GetModuleFileNameW, all converted to cp932.
// May include <windows.h> and platform/ headers of plain types; never platform/platform.h.
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/process_command_line.h"
#include "platform/win32/wide_text.h"

namespace quindo {
namespace {

// The running program's full path; the first word of the command line where it cannot be read.
std::wstring ProgramPath(const wchar_t* first) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) break;
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
  return first != nullptr ? std::wstring(first) : std::wstring(L"quindo.exe");
}

}  // namespace

// main's argv holds the arguments in the system code page (on a Western Windows "７０" would
// already be "?"), so the arguments are taken from the UTF-16 command line itself.
std::string ProcessCommandLine(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  std::wstring path = ProgramPath(words != nullptr && count > 0 ? words[0] : nullptr);
  for (int i = 1; words != nullptr && i < count; ++i) {
    std::string utf8 = win32::Utf16ToUtf8(words[i]);
    if (!IsProgramOption(utf8)) args.push_back(std::move(utf8));
  }
  if (words != nullptr) LocalFree(words);
  return BuildCommandLine(win32::Utf16ToUtf8(path), args);
}

}  // namespace quindo
