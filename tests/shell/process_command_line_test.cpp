// The command line the shell reads: the program's own path, then the keys converted to cp932,
// with the program's own options left out wherever they stand.
#include "platform/process_command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quindo {
namespace {

// On Windows the line is read from GetCommandLineW, not from argv (tests/win32 tests that one).
#if !defined(_WIN32)
std::string Line(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return ProcessCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(ProcessCommandLine, IsTheRunningProgramThenTheKeysWithoutTheOptions) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  ASSERT_EQ(self.find(' '), std::string::npos) << "the test's own path holds a blank";
  EXPECT_EQ(Line({"quindo", "--report", "/Age=45", "--report=json", "/Sex=M", "-h", "--help",
                  "--version", "--report=text"}),
            self + " /Age=45 /Sex=M");
  EXPECT_EQ(Line({"quindo", "--", "--frob", "/Age=45", "--report=xml"}),
            self + " -- --frob /Age=45 --report=xml")
      << "a word that is none of the program's options is text of the line like any other";
  EXPECT_EQ(Line({"whatever/argv0"}), self) << "the path is the program's, not argv[0]";
  EXPECT_EQ(Line({"quindo", "-x", "/VC=", ""}), self + " -x /VC= ") << "one dash is a key";
}

TEST(ProcessCommandLine, KeysAreConvertedFromUtf8ToCp932) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  EXPECT_EQ(Line({"quindo", "/Age=\xEF\xBC\x97\xEF\xBC\x90"}), self + " /Age=\x82\x56\x82\x4F")
      << "full-width digits";
  // clang-format off
  EXPECT_EQ(Line({"quindo", "/Age=\xFF" "4\xF0\x9F\x98\x80"}), self + " /Age=?4?")
      << "a byte that is no UTF-8 and a character cp932 cannot hold";
  // clang-format on
}
#endif

TEST(BuildCommandLine, QuotesAPathWithABlankAndKeepsEveryArgument) {
  EXPECT_EQ(BuildCommandLine("/opt/quindo app/quindo", {"/Age=1", "--report"}),
            "\"/opt/quindo app/quindo\" /Age=1 --report");
  EXPECT_EQ(BuildCommandLine("/usr/bin/quindo", {}), "/usr/bin/quindo");
  EXPECT_EQ(BuildCommandLine("/\xE5\xB9\xB4/quindo", {""}), "/\x94\x4E/quindo ");
}

}  // namespace
}  // namespace quindo
