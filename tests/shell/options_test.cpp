// The tables of options against what reads them: the usage shows every option of both tables, and
// the command line the shell reads leaves out each option of the program with its value.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/usage.h"
#include "batch/options.h"
#include "input/options.h"
#include "platform/process_command_line.h"

namespace quindo {
namespace {

// The option as a word of its own in the usage: after a blank or '[' and before a blank, ']' or
// the end of the line.
bool ShowsWord(const std::string& usage, std::string_view name) {
  for (std::size_t at = usage.find(name); at != std::string::npos; at = usage.find(name, at + 1)) {
    const char before = at == 0 ? ' ' : usage[at - 1];
    const std::size_t end = at + name.size();
    const char after = end == usage.size() ? '\n' : usage[end];
    if ((before == ' ' || before == '[') && (after == ' ' || after == ']' || after == '\n')) {
      return true;
    }
  }
  return false;
}

TEST(Options, TheUsageShowsEveryOptionOfBothTables) {
  const std::string usage = UsageText();
  for (const auto& option : kProgramOptions) {
    if (option.name == "--report=text") continue;  // the long form of --report, not shown
    EXPECT_TRUE(ShowsWord(usage, option.name)) << option.name << " in\n" << usage;
  }
  for (const auto& option : kBatchOptions) {
    EXPECT_TRUE(ShowsWord(usage, option.name)) << "--batch " << option.name << " in\n" << usage;
  }
}

#if !defined(_WIN32)
// On Windows the line is read from GetCommandLineW (tests/win32 tests that one).
TEST(Options, TheShellsCommandLineLeavesOutEachProgramOptionAndItsValue) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const auto& option : kProgramOptions) {
    std::vector<std::string> args = {"quindo", "/Age=45", std::string(option.name)};
    if (option.TakesValue()) args.emplace_back("/Sex=M");  // the value, though it looks a key
    args.emplace_back("/VC=4000");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    EXPECT_EQ(ProcessCommandLine(static_cast<int>(args.size()), argv.data()),
              self + " /Age=45 /VC=4000")
        << option.name;
  }
}
#endif

}  // namespace
}  // namespace quindo
