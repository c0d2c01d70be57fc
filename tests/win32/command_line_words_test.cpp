// The command line's words as the C runtime reads them: blanks, quotes and backslashes.
#include "platform/os/win32/command_line_words.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/process_command_line.h"
#include "platform/text_encoding.h"
#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
namespace {

struct Case {
  const wchar_t* line;
  std::vector<std::wstring> words;
};

TEST(CommandLineWords, QuotesAndBackslashesFollowTheRuntimesRules) {
  const std::vector<Case> cases = {
      {L"", {L""}},
      {L"quindo.exe", {L"quindo.exe"}},
      {L"\"C:\\Program Files\\Quindo\\quindo.exe\" /Age=70",
       {L"C:\\Program Files\\Quindo\\quindo.exe", L"/Age=70"}},
      {L"\"C:\\a\\b\\\"", {L"C:\\a\\b\\"}},  // no escapes in the program's own word
      {L"q  \t /Sex=M\t/VC=2800  ", {L"q", L"/Sex=M", L"/VC=2800"}},
      {L"q \"abc\" d e", {L"q", L"abc", L"d", L"e"}},
      {L"q a\\\\\\b d\"e f\"g h", {L"q", L"a\\\\\\b", L"de fg", L"h"}},
      {L"q a\\\\\\\"b c d", {L"q", L"a\\\"b", L"c", L"d"}},
      {L"q a\\\\\\\\\"b c\" d e", {L"q", L"a\\\\b c", L"d", L"e"}},
      {L"q \"\" x", {L"q", L"", L"x"}},
      {L"q \"a\"\"b\" c", {L"q", L"a\"b c"}},  // "" inside quotes: a quote, and quoting ends
      {L"q \"a\"\"\tb", {L"q", L"a\"", L"b"}},
      {L"q \"/Setake=165 5", {L"q", L"/Setake=165 5"}},  // an open quote runs to the end
      {L"q a\\", {L"q", L"a\\"}},
      {L"q /Age=\xFF17\xFF10", {L"q", L"/Age=\xFF17\xFF10"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

// quindo.com hands its arguments to quindo.exe as they were typed, behind quindo.exe's quoted
// path: the window program then reads the same words.
TEST(CommandLineWords, TheArgumentsAfterTheProgramReadTheSameBehindAnotherProgram) {
  const std::vector<std::pair<const wchar_t*, const wchar_t*>> rests = {
      {L"", L""},
      {L"quindo.com", L""},
      {L"\"C:\\Program Files\\Quindo\\quindo.com\" /Age=70 \"x y\"", L" /Age=70 \"x y\""},
      {L"q  \t /Sex=M", L"  \t /Sex=M"},
      {L"\"C:\\a b\\q\"/Age=70", L"/Age=70"},  // the quote ends the program's word
      {L"\"unterminated /Age=70", L""},
  };
  for (const auto& [line, rest] : rests) EXPECT_EQ(ArgumentsAfterProgram(line), rest) << line;
  for (const wchar_t* line :
       {L"q a\\\\\\b d\"e f\"g h", L"q \"a\"\"b\" c", L"q \"\" x", L"q a\\\\\\\"b c d",
        L"q /Age=\xFF17\xFF10 \"/Setake=165 5", L"\"C:\\x\"/VC=2800\t/Sex=M"}) {
    std::vector<std::wstring> words = SplitCommandLine(line);
    words.front() = L"C:\\Program Files\\Quindo\\quindo.exe";
    const std::wstring handedOn =
        L"\"C:\\Program Files\\Quindo\\quindo.exe\"" + std::wstring(ArgumentsAfterProgram(line));
    EXPECT_EQ(SplitCommandLine(handedOn), words) << line;
  }
}

// The shell's line comes from this process's own command line, not from argv: the module's path,
// then the arguments that are not options of the program. GoogleTest's --gtest_... words are none
// of the program's options, so they stay in the line as any other text does.
TEST(ProcessCommandLine, IsTheRunningProgramThenTheKeysOfTheProcessCommandLine) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  std::vector<std::string> keys;
  const std::vector<std::wstring> words = SplitCommandLine(GetCommandLineW());
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string word = Utf16ToUtf8(words[i]);
    if (!IsProgramOption(word)) keys.push_back(word);
  }
  char argv0[] = "not-the-program";
  char* argv[] = {argv0, nullptr};
  const std::string line = ProcessCommandLine(1, argv);
  EXPECT_EQ(line, BuildCommandLine(Utf16ToUtf8(path), keys));
  EXPECT_EQ(line.find("not-the-program"), std::string::npos);
  if (words.size() > 1) {
    EXPECT_NE(line.find(Utf8ToCp932(Utf16ToUtf8(words[1]))), std::string::npos);
  }
  EXPECT_NE(line.find(Utf8ToCp932(Utf16ToUtf8(path))), std::string::npos);
}

}  // namespace
}  // namespace quindo::win32
