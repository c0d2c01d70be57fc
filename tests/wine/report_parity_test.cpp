// quindo.exe under Wine prints, byte for byte, what the Linux program prints for the same command
// line: seeded random command lines of keys, numbers, Japanese and other text through both
// programs' reports, and the few characters where the two systems' cp932 tables differ.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/x_session.h"

namespace quindo::xtest {
namespace {

const char* const kLinuxQuindo = QUINDO_LINUX_BINARY;
const char* const kWindowsQuindo = QUINDO_WINDOWS_BINARY;
const char* const kWineRun = QUINDO_WINE_RUN;

struct Outcome {
  std::optional<int> code;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each argument in C notation, so that a failure shows exactly what both programs were given.
std::string Describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) {
    text += " \"";
    for (const unsigned char c : arg) {
      if (c == '"' || c == '\\') {
        text += '\\';
        text += static_cast<char>(c);
      } else if (c < 0x20 || c >= 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        text += escape;
      } else {
        text += static_cast<char>(c);
      }
    }
    text += '"';
  }
  return text;
}

// Where two outputs first differ, with a little of each around it, in C notation.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "first difference at byte " + std::to_string(at) +
         ":\n    Linux:  " + Describe({a.substr(from, 80)}) +
         "\n    Windows:" + Describe({b.substr(from, 80)});
}

class ReportParity : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quindo-parity-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    for (int i = 0; i < counter_; ++i) {
      std::remove((directory_ + "/" + std::to_string(i) + ".out").c_str());
      std::remove((directory_ + "/" + std::to_string(i) + ".err").c_str());
    }
    std::remove(directory_.c_str());
  }

  // Runs every command line through both programs, a few at a time, and returns the outcomes as
  // pairs (Linux, Windows) in the order of `lines`.
  std::vector<std::pair<Outcome, Outcome>> RunBoth(
      const std::vector<std::vector<std::string>>& lines) {
    constexpr std::size_t kAtOnce = 8;
    std::vector<std::pair<Outcome, Outcome>> outcomes;
    for (std::size_t first = 0; first < lines.size(); first += kAtOnce) {
      struct Running {
        Process linuxRun, windowsRun;
        std::string linuxPrefix, windowsPrefix;
        std::vector<std::string> wineArgs;
      };
      std::vector<Running> batch;
      for (std::size_t i = first; i < lines.size() && i < first + kAtOnce; ++i) {
        Running r;
        r.linuxPrefix = NextPrefix();
        r.windowsPrefix = NextPrefix();
        r.linuxRun = Process(kLinuxQuindo, lines[i], {}, r.linuxPrefix);
        r.wineArgs = {kWindowsQuindo};
        r.wineArgs.insert(r.wineArgs.end(), lines[i].begin(), lines[i].end());
        r.windowsRun = Process(kWineRun, r.wineArgs, {}, r.windowsPrefix);
        batch.push_back(std::move(r));
      }
      for (Running& r : batch) {
        Outcome l{r.linuxRun.WaitExit(30), {}, {}};
        l.out = ReadAll(r.linuxPrefix + ".out");
        l.err = ReadAll(r.linuxPrefix + ".err");
        Outcome w = WaitForWindows(r.windowsRun, r.windowsPrefix);
        if (WineDidNotStart(w)) {
          std::fprintf(stderr, "Wine did not start quindo.exe (exit 1); once more:%s\n",
                       Describe({r.wineArgs.begin() + 1, r.wineArgs.end()}).c_str());
          r.windowsRun = Process(kWineRun, r.wineArgs, {}, r.windowsPrefix);
          w = WaitForWindows(r.windowsRun, r.windowsPrefix);
        }
        outcomes.emplace_back(std::move(l), std::move(w));
      }
    }
    return outcomes;
  }

  static Outcome WaitForWindows(Process& process, const std::string& prefix) {
    Outcome w{process.WaitExit(60), {}, {}};
    w.out = ReadAll(prefix + ".out");
    w.err = ReadAll(prefix + ".err");
    return w;
  }

  // Now and then, under load, Wine itself fails to start a program: exit code 1 and not a byte
  // on either stream, or only the message of the start.exe that Wine runs in place of a program
  // it could not load ("ShellExecuteEx failed: ..." on standard output). quindo.exe never ends so
  // (its errors exit 2 with a message), so such a start is made once more; the same failure
  // twice fails the test.
  static bool WineDidNotStart(const Outcome& w) {
    return w.code == 1 && w.err.empty() &&
           (w.out.empty() || w.out.find("\nShellExecuteEx ") != std::string::npos);
  }

  std::string NextPrefix() { return directory_ + "/" + std::to_string(counter_++); }

  std::string directory_;
  int counter_ = 0;
};

// The pieces random arguments are made of: what a user could type or paste after a key. UTF-8.
// Left out on purpose: the fourteen characters where glibc's and Windows' cp932 tables differ
// (see TheFourteenCodePointsWhereTheTablesDiffer below).
const std::vector<std::string> kPieces = {
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    ".",
    "-",
    "+",
    "e",
    "E",
    ",",
    " ",
    "x",
    "/",
    "=",
    "*",
    "\t",
    "'",
    "\"",
    "\\",
    "\xEF\xBC\x90",
    "\xEF\xBC\x95",
    "\xEF\xBC\x99",  // fullwidth 0 5 9
    "\xEF\xBC\x8E",  // fullwidth full stop
    "\xE5\xB9\xB4",
    "\xE9\xBD\xA2",  // 年 齢
    "\xE3\x82\xA2",
    "\xEF\xBE\x8A",  // ア, halfwidth ﾊ
    "\xE2\x91\xA0",
    "\xE2\x85\xA0",  // ① Ⅰ (NEC row 13)
    "\xEF\xBF\xA5",
    "\xE2\x89\xA6",  // fullwidth yen, ≦
    "\xC3\xA9",
    "\xC3\x9F",          // é ß: no cp932 form, "?" on both
    "\xF0\x9F\x98\x80",  // an emoji: "?" on both
};

const std::vector<std::string> kKeys = {
    "/Sex=", "/Age=", "/Setake=", "/VC=", "/sex=", "/AGE=", "/Unknown=", "", "/"};

std::string RandomNumber(std::mt19937& random) {
  std::uniform_int_distribution<int> digits(1, 6);
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text;
  if (random() % 5 == 0) text += '-';
  const int n = digits(random);
  for (int i = 0; i < n; ++i) text += static_cast<char>('0' + digit(random));
  if (random() % 2 == 0) {
    text += '.';
    const int m = digits(random) - 1;
    for (int i = 0; i < m; ++i) text += static_cast<char>('0' + digit(random));
  }
  return text;
}

std::string RandomValue(std::mt19937& random) {
  switch (random() % 4) {
    case 0:
    case 1:
      return RandomNumber(random);
    case 2: {
      std::string text = RandomNumber(random);
      text.insert(random() % (text.size() + 1), kPieces[random() % kPieces.size()]);
      return text;
    }
    default: {
      std::string text;
      const std::size_t n = random() % 6;
      for (std::size_t i = 0; i < n; ++i) text += kPieces[random() % kPieces.size()];
      return text;
    }
  }
}

std::vector<std::string> RandomCommandLine(std::mt19937& random) {
  std::vector<std::string> args;
  const std::size_t count = random() % 6;
  for (std::size_t i = 0; i < count; ++i) {
    args.push_back(kKeys[random() % kKeys.size()] + RandomValue(random));
  }
  const char* mode = random() % 4 == 0 ? "--report" : "--report=json";
  args.insert(args.begin() + static_cast<std::ptrdiff_t>(random() % (args.size() + 1)), mode);
  return args;
}

TEST_F(ReportParity, SeededRandomCommandLines) {
  std::uint32_t seed = 20261223;
  if (const char* chosen = std::getenv("QUINDO_PARITY_SEED"))
    seed = static_cast<std::uint32_t>(std::strtoul(chosen, nullptr, 10));
  std::mt19937 random(seed);
  std::vector<std::vector<std::string>> lines;
  // The worked example first: a mismatch there is the plainest to read.
  lines.push_back({"--report=json", "/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"});
  for (int i = 0; i < 300; ++i) lines.push_back(RandomCommandLine(random));

  const auto outcomes = RunBoth(lines);
  ASSERT_EQ(outcomes.size(), lines.size());
  int mismatches = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& [l, w] = outcomes[i];
    ASSERT_TRUE(l.code.has_value()) << "the Linux program did not finish:" << Describe(lines[i]);
    ASSERT_TRUE(w.code.has_value()) << "quindo.exe did not finish:" << Describe(lines[i]);
    EXPECT_EQ(*l.code, 0) << Describe(lines[i]);
    EXPECT_FALSE(l.out.empty()) << Describe(lines[i]);
    if (l.out != w.out || l.code != w.code) {
      ++mismatches;
      ADD_FAILURE() << "seed " << seed << ", line " << i << ":" << Describe(lines[i])
                    << "\n  exit codes: Linux " << *l.code << ", Windows " << *w.code << "\n  "
                    << FirstDifference(l.out, w.out) << "\n  stderr: Linux " << Describe({l.err})
                    << ", Windows " << Describe({w.err});
      if (mismatches == 5) break;
    }
  }
}

// Encoding cp932 differs between the systems for fourteen characters. glibc gives cp932 forms to
// nine that Windows turns into "?": typed as the age, they read back differently in the reports.
// Windows writes single bytes for five that glibc turns into "?" (0x80, 0xA0, 0xFD to 0xFF), but
// those bytes are no cp932 character when read back, so both reports show "?" for them.
TEST_F(ReportParity, TheFourteenCodePointsWhereTheTablesDiffer) {
  struct Difference {
    const char* name;
    const char* utf8;
    bool reportsDiffer;  // true: Linux shows the character, Windows "?"; false: "?" on both
  };
  const Difference differences[] = {
      {"U+00A2 cent sign", "\xC2\xA2", true},
      {"U+00A3 pound sign", "\xC2\xA3", true},
      {"U+00A5 yen sign", "\xC2\xA5", true},
      {"U+00AC not sign", "\xC2\xAC", true},
      {"U+2014 em dash", "\xE2\x80\x94", true},
      {"U+2016 double vertical line", "\xE2\x80\x96", true},
      {"U+203E overline", "\xE2\x80\xBE", true},
      {"U+2212 minus sign", "\xE2\x88\x92", true},
      {"U+301C wave dash", "\xE3\x80\x9C", true},
      {"U+0080 (a C1 control)", "\xC2\x80", false},
      {"U+F8F0 (private use)", "\xEF\xA3\xB0", false},
      {"U+F8F1 (private use)", "\xEF\xA3\xB1", false},
      {"U+F8F2 (private use)", "\xEF\xA3\xB2", false},
      {"U+F8F3 (private use)", "\xEF\xA3\xB3", false},
  };
  std::vector<std::vector<std::string>> lines;
  for (const Difference& d : differences) {
    lines.push_back({"--report=json", std::string("/Age=7") + d.utf8 + "0"});
  }
  const auto outcomes = RunBoth(lines);
  ASSERT_EQ(outcomes.size(), lines.size());
  const std::string unconvertible = "\"age\":\"7?0\"";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Difference& d = differences[i];
    const auto& [l, w] = outcomes[i];
    ASSERT_EQ(l.code, std::optional<int>(0)) << d.name;
    ASSERT_EQ(w.code, std::optional<int>(0)) << d.name;
    EXPECT_NE(w.out.find(unconvertible), std::string::npos) << d.name << "\n  Windows: " << w.out;
    if (d.reportsDiffer) {
      const std::string kept = std::string("\"age\":\"7") + d.utf8 + "0\"";
      EXPECT_EQ(l.out.find(unconvertible), std::string::npos) << d.name << "\n  Linux: " << l.out;
      EXPECT_NE(l.out, w.out) << d.name << ": the tables now agree";
    } else {
      EXPECT_EQ(l.out, w.out) << d.name << "\n  " << FirstDifference(l.out, w.out);
    }
  }
}

}  // namespace
}  // namespace quindo::xtest
