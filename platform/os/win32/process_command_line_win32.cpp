// The command line on Windows: GetCommandLineW split by the C runtime's rules, the program's
// path from GetModuleFileNameW, all converted to cp932.
// May include <windows.h> and platform/ headers of plain types; never platform/platform.h.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/process_command_line.h"
#include "platform/os/win32/command_line_words.h"
#include "platform/os/win32/wide_text.h"

namespace quindo {
namespace {

// The running program's full path; the first word of the command line where it cannot be read.
std::wstring ProgramPath(const std::wstring& first) {
  std::wstring path = win32::RunningProgramPath();
  if (!path.empty()) return path;
  return first.empty() ? std::wstring(L"quindo.exe") : first;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

// The words of a command line by the rules of the Microsoft C runtime, those of main's argv and
// of CommandLineToArgvW (which would load shell32 and its helpers, about a megabyte, for this
// alone). Blanks (space, tab) part the words outside quotes. The first word, the program, is
// the quoted text or runs to the next blank, with no escapes. After it, 2n backslashes before a
// quote give n backslashes and the quote opens or closes quoting, 2n+1 give n backslashes and a
// literal quote, other backslashes are themselves, and inside quotes "" is one literal quote
// that ends the quoting (as CommandLineToArgvW does).
std::vector<std::wstring> win32::SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    const std::size_t end = line.find(L'"', 1);
    words.emplace_back(
        line.substr(1, end == std::wstring_view::npos ? std::wstring_view::npos : end - 1));
    i = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) ++i;
    words.emplace_back(line.substr(0, i));
  }
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    std::wstring word;
    bool quoted = false;
    while (i < line.size() && (quoted || !IsBlank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == L'\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == L'"') {
        word.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          word += L'"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == L'"') {
          word += L'"';
          quoted = false;
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        word.append(backslashes, L'\\');
        if (i < line.size() && (quoted || !IsBlank(line[i]))) word += line[i++];
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::wstring win32::RunningProgramPath() {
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
  return {};
}

// The same first word as SplitCommandLine's; the rest of the line as it stands.
std::wstring_view win32::ArgumentsAfterProgram(std::wstring_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    const std::size_t end = line.find(L'"', 1);
    i = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) ++i;
  }
  return line.substr(i);
}

// main's argv holds the arguments in the system code page (on a Western Windows "７０" would
// already be "?"), so the arguments are taken from the UTF-16 command line itself.
std::string ProcessCommandLine(int, char**) {
  const wchar_t* line = GetCommandLineW();
  const std::vector<std::wstring> words = win32::SplitCommandLine(line != nullptr ? line : L"");
  std::vector<std::string> args;
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string utf8 = win32::Utf16ToUtf8(words[i]);
    if (OptionTakesValue(utf8)) {
      ++i;
    } else if (!IsProgramOption(utf8)) {
      args.push_back(std::move(utf8));
    }
  }
  return BuildCommandLine(win32::Utf16ToUtf8(ProgramPath(words.front())), args);
}

}  // namespace quindo
