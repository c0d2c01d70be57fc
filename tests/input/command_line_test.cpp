#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "input/command_line.h"

namespace quindo {
namespace {

constexpr std::string_view kPath = "C:\\Quindo\\quindo.exe";

// The line as the window hands it over: the path, the arguments and the one added blank.
CommandLinePrefill ParseArguments(std::string_view arguments) {
  std::string line(kPath);
  line += ' ';
  line += arguments;
  line += ' ';
  return ParseCommandLine(line);
}

void ExpectValue(const std::optional<PrefillValue>& key, std::string_view text, double value) {
  ASSERT_TRUE(key.has_value()) << "expected \"" << text << "\"";
  EXPECT_EQ(key->text, text);
  EXPECT_EQ(key->value, value) << "text \"" << text << "\"";
}

void ExpectNoKeys(const CommandLinePrefill& prefill) {
  EXPECT_FALSE(prefill.sexChoice.has_value());
  EXPECT_FALSE(prefill.age.has_value());
  EXPECT_FALSE(prefill.height.has_value());
  EXPECT_FALSE(prefill.vc.has_value());
}

TEST(ParseCommandLine, ReadsAllFourKeys) {
  const CommandLinePrefill prefill = ParseArguments("/Sex=M /Age=70 /Setake=165.5 /VC=2800");
  EXPECT_EQ(prefill.sexChoice, 1);
  ExpectValue(prefill.age, "70", 70);
  ExpectValue(prefill.height, "165.5", 165.5);
  ExpectValue(prefill.vc, "2800", 2800);
}

TEST(ParseCommandLine, OrderOnTheLineDoesNotMatter) {
  std::array<std::string_view, 4> keys = {"/Age=70", "/Setake=165.5", "/Sex=F", "/VC=2800"};
  std::sort(keys.begin(), keys.end());
  do {
    const std::string arguments = std::string(keys[0]) + " " + std::string(keys[1]) + " " +
                                  std::string(keys[2]) + " " + std::string(keys[3]);
    SCOPED_TRACE(arguments);
    const CommandLinePrefill prefill = ParseArguments(arguments);
    EXPECT_EQ(prefill.sexChoice, 0);
    ExpectValue(prefill.age, "70", 70);
    ExpectValue(prefill.height, "165.5", 165.5);
    ExpectValue(prefill.vc, "2800", 2800);
  } while (std::next_permutation(keys.begin(), keys.end()));
}

TEST(ParseCommandLine, AbsentKeysStayAbsent) {
  ExpectNoKeys(ParseCommandLine(""));
  ExpectNoKeys(ParseCommandLine(" "));
  ExpectNoKeys(ParseArguments(""));
  ExpectNoKeys(ParseArguments("--report 70 Sex=M Age=70"));
  const CommandLinePrefill onlyAge = ParseArguments("/Age=45");
  EXPECT_FALSE(onlyAge.sexChoice.has_value());
  ExpectValue(onlyAge.age, "45", 45);
  EXPECT_FALSE(onlyAge.height.has_value());
  EXPECT_FALSE(onlyAge.vc.has_value());
}

TEST(ParseCommandLine, KeysAreCaseSensitive) {
  ExpectNoKeys(ParseArguments("/sex=M /age=70 /setake=165 /vc=2800 /SEX=M /AGE=70 /Vc=2800"));
}

TEST(ParseCommandLine, SexIsMaleOnlyForACapitalM) {
  struct Case {
    std::string_view arguments;
    int choice;
  };
  const Case cases[] = {
      {"/Sex=M", 1},    {"/Sex=Male", 1}, {"/Sex=Mxyz", 1},  {"/Sex=m", 0},
      {"/Sex=male", 0}, {"/Sex=F", 0},    {"/Sex=1", 0},     {"/Sex=", 0},
      {"/Sex= M", 0},   {"/Sex=\tM", 0},  {"/Sex=\"M\"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseArguments(c.arguments).sexChoice, c.choice) << c.arguments;
  }
}

TEST(ParseCommandLine, MeasurementKeepsItsTextAndReadsItsNumber) {
  struct Case {
    std::string_view arguments;
    std::string_view text;
    double value;
  };
  const Case cases[] = {
      {"/Age=70yrs", "70yrs", 70},
      {"/Age=200", "200", 200},
      {"/Age=", "", 0},
      {"/Age=abc", "abc", 0},
      {"/Age=-5", "-5", -5},
      {"/Age=1.2.3", "1.2.3", 1.2},
      {"/Age=&H1F", "&H1F", 31},
      {"/Age=\"70\"", "\"70\"", 0},
      {"/Age=\t70", "\t70", 70},  // a tab is part of the value; TextToNumber skips it
      {"/Age=70\t/x", "70\t/x", 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ExpectValue(ParseArguments(c.arguments).age, c.text, c.value);
  }
  ExpectValue(ParseArguments("/VC=3,000").vc, "3,000", 3);
  ExpectValue(ParseArguments("/Setake=165.5cm").height, "165.5cm", 165.5);
}

// The blank added after the last argument ends its value; without it the value runs to the end.
TEST(ParseCommandLine, ValueRunsToTheEndOfALineWithoutABlank) {
  const std::string line = std::string(kPath) + " /Age=45 /VC=3000";
  const CommandLinePrefill prefill = ParseCommandLine(line);
  ExpectValue(prefill.age, "45", 45);
  ExpectValue(prefill.vc, "3000", 3000);
  ExpectValue(ParseCommandLine(std::string(kPath) + " /Setake=").height, "", 0);
  EXPECT_EQ(ParseCommandLine(std::string(kPath) + " /Sex=M").sexChoice, 1);
}

TEST(ParseCommandLine, FirstOccurrenceCounts) {
  const CommandLinePrefill prefill = ParseArguments("/Age=70 /Sex=F /Age=80 /Sex=M /VC=1 /VC=2");
  ExpectValue(prefill.age, "70", 70);
  EXPECT_EQ(prefill.sexChoice, 0);
  ExpectValue(prefill.vc, "1", 1);
}

// Each key is looked up by itself: one key's value may hold another key, which is found as well.
TEST(ParseCommandLine, KeysInsideOtherTokensCount) {
  const CommandLinePrefill prefill = ParseArguments("/Age=/Setake=170 x/VC=2800y --/Sex=Male");
  ExpectValue(prefill.age, "/Setake=170", 0);
  ExpectValue(prefill.height, "170", 170);
  ExpectValue(prefill.vc, "2800y", 2800);
  EXPECT_EQ(prefill.sexChoice, 1);
  ExpectValue(ParseArguments("/VC=/VC=5").vc, "/VC=5", 0);
}

// A key is looked for from the 10th byte on; one found exactly at the 10th byte makes the key
// absent, whatever follows.
TEST(ParseCommandLine, KeysCountFromTheEleventhByte) {
  struct Case {
    std::string_view line;
    std::optional<std::string_view> vcText;
  };
  const Case cases[] = {
      {"abcd.exe /VC=3000 ", std::nullopt},  // "/VC=" starts at the 10th byte
      {"abcde.exe /VC=3000 ", "3000"},       // ... at the 11th
      {"abc.exe /VC=3000 ", std::nullopt},   // at the 9th, and none later
      {"abcd.exe /VC=3000 /VC=2000 ", std::nullopt},
      {"abc.exe /VC=3000 /VC=2000 ", "2000"},    // the one at the 9th is not looked at
      {"/VC=12345 /VC=2000 ", "2000"},           // the first lies in the path's bytes
      {"/VC=1234 /VC=2000 ", std::nullopt},      // the second starts at the 10th byte
      {"\"C:\\a b\\q.exe\" /VC=2000 ", "2000"},  // a quoted path with a blank in it
  };
  for (const Case& c : cases) {
    const CommandLinePrefill prefill = ParseCommandLine(c.line);
    EXPECT_EQ(prefill.vc.has_value(), c.vcText.has_value()) << c.line;
    if (prefill.vc && c.vcText) {
      EXPECT_EQ(prefill.vc->text, *c.vcText) << c.line;
    }
  }
  EXPECT_FALSE(ParseCommandLine("abcd.exe /Sex=M ").sexChoice.has_value());
  EXPECT_EQ(ParseCommandLine("abcde.exe /Sex=M ").sexChoice, 1);
  EXPECT_FALSE(ParseCommandLine("abcd.exe /Setake=170 ").height.has_value());
  ExpectValue(ParseCommandLine("abcde.exe /Setake=170 ").height, "170", 170);
}

TEST(ParseCommandLine, KeysPastByte255Count) {
  const std::string path = "C:\\" + std::string(300, 'd') + "\\quindo.exe";
  const CommandLinePrefill prefill = ParseCommandLine(path + " /Sex=M /Setake=170 /Age=45 ");
  EXPECT_EQ(prefill.sexChoice, 1);
  ExpectValue(prefill.height, "170", 170);
  ExpectValue(prefill.age, "45", 45);
}

TEST(ParseCommandLine, BytesThatAreNoTextArePartOfTheValue) {
  using namespace std::string_view_literals;
  // clang-format off
  const std::string line(
      "C:\\q\xff\x82.exe\0 /Age=\x82\x50\0" "5 /VC=12\xff\x82 /Setake=\x81\x85" "170 "sv);
  // clang-format on
  const CommandLinePrefill prefill = ParseCommandLine(line);
  ExpectValue(prefill.age,
              "\x82\x50\0"
              "5"sv,
              0);
  ExpectValue(prefill.vc, "12\xff\x82"sv, 12);
  // clang-format off
  ExpectValue(prefill.height, "\x81\x85" "170"sv, 0);
  // clang-format on
  EXPECT_FALSE(prefill.sexChoice.has_value());
}

// A line of 100 000 bytes full of near-misses of the keys ("/Se", "/Setake", "/V", ...) and one
// value of 100 000 bytes: each key is found where it is.
TEST(ParseCommandLine, LongLinesFindEachKeyWhereItIs) {
  std::string nearMisses;
  while (nearMisses.size() < 100'000) nearMisses += "/Se/Sex/Age/A/Setake/Setak=/V/VC/";
  const std::string digits(100'000, '7');
  const std::string line = std::string(kPath) + " " + nearMisses + " /Age=45 /Setake=" + digits +
                           " " + nearMisses + "/VC=2800 /Sex=M" + nearMisses + " ";

  const CommandLinePrefill prefill = ParseCommandLine(line);

  EXPECT_EQ(prefill.sexChoice, 1);
  ExpectValue(prefill.age, "45", 45);
  ExpectValue(prefill.vc, "2800", 2800);
  ASSERT_TRUE(prefill.height.has_value());
  EXPECT_EQ(prefill.height->text, digits);
  EXPECT_TRUE(std::isinf(prefill.height->value));
}

}  // namespace
}  // namespace quindo
