// quindo under valgrind's memcheck in Xvfb: a short scripted session of real clicks, typing,
// pastes, message boxes and an expose, and every absurd command line; no definite leak and no
// memory error (memcheck's exit code 99 otherwise).
#include <cstdio>

#include "tests/soak/soak_support.h"

namespace quindo::soak {
namespace {

constexpr int kSlowMs = 60000;  // everything runs some twenty times slower under memcheck

std::vector<std::string> MemcheckPrefix(const std::string& log) {
  std::vector<std::string> prefix{TheOptions().valgrind,        "--tool=memcheck",
                                  "--leak-check=full",          "--errors-for-leak-kinds=definite",
                                  "--show-leak-kinds=definite", "--error-exitcode=99",
                                  "--num-callers=40",           "--gen-suppressions=all",
                                  "--log-file=" + log};
  if (!TheOptions().suppressions.empty()) {
    prefix.push_back("--suppressions=" + TheOptions().suppressions);
  }
  return prefix;
}

// Closes the window and expects exit code 0, which memcheck turns into 99 on any error or
// definite leak; prints memcheck's summary lines under `tag`.
void CloseUnderMemcheck(XSession& s, Instance* in, const std::string& log, const std::string& tag) {
  s.AskToClose(in->window);
  const bool ended = in->process.WaitExit(3 * kSlowMs / 1000.0).has_value();
  const std::string text = ReadWholeFile(log);
  std::string summary;
  for (const char* key : {"definitely lost:", "indirectly lost:", "possibly lost:", "suppressed:",
                          "ERROR SUMMARY:"}) {
    const std::size_t at = text.find(key);
    if (at != std::string::npos) summary += "\n  " + text.substr(at, text.find('\n', at) - at);
  }
  std::printf("[memcheck] %s: %s%s\n", tag.c_str(), in->process.DescribeExit().c_str(),
              summary.c_str());
  EXPECT_TRUE(ended) << "quindo under memcheck did not end after the close";
  EXPECT_TRUE(in->process.WaitExit(0) == 0)
      << in->process.DescribeExit() << " (99: memcheck found errors)\n"
      << ClipLines(text, 300, 20000);
}

TEST_F(WindowSoak, ScriptedSessionUnderMemcheckLeaksNothing) {
  ASSERT_FALSE(TheOptions().valgrind.empty()) << "pass --valgrind=PATH";
  ASSERT_NO_FATAL_FAILURE(StartServer(false));
  const std::string vgDir = MakePrivateDir("vg");
  const std::string vgLog = vgDir + "/memcheck.log";
  const std::vector<std::string> prefix = MemcheckPrefix(vgLog);
  Instance in;
  std::string why;
  // The command line carries bytes that are no cp932, so that their conversion runs too.
  ASSERT_TRUE(Start(S(), prefix, {"/Sex=F", "/Age=7\x81", "/Setake=\xFF\xA0", "/VC=3,000"}, kSlowMs,
                    &in, &why))
      << why << "\n"
      << ClipLines(ReadWholeFile(vgLog), 300, 4000);

  auto expectRowChange = [&](int n, int x, int y) {
    const std::vector<Rgb> before = Pixels(S(), in.window, RowLabel(n));
    Click(S(), in.window, x, y, 1);
    EXPECT_TRUE(ChangesFrom(S(), in.window, RowLabel(n), before, kSlowMs)) << "row " << n;
  };
  expectRowChange(2, FactorButton(2).x + 70, FactorButton(2).y + 10);
  expectRowChange(5, 20, 205);
  expectRowChange(1, 300, 45);  // back to male

  Click(S(), in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "4", "a", "5"}) {
    S().KeyNamed(key, false);
  }
  Click(S(), in.window, kHeightField.x + 20, kHeightField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace"}) {
    S().KeyNamed(key, false);
  }
  ASSERT_TRUE(OfferSelection(S(), "170cm"));
  S().KeyNamed("v", true);
  EXPECT_EQ(ServeSelection(S(), kSlowMs, 1), 1) << "the paste asked for no text";
  Click(S(), in.window, kVcField.x + 20, kVcField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace",
                          "4", "0", "0", "0"}) {
    S().KeyNamed(key, false);
  }
  Click(S(), in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  Ink ink;
  EXPECT_TRUE(PollUntil(S(), kSlowMs,
                        [&] {
                          ink = LineInk(S(), in.window, kResultLineY[0]);
                          return ink.blue > 0 && ink.dark > 0 && ink.red == 0;
                        }))
      << "45 years, 170 cm and 4000 mL of a man give a blue first line; it shows " << Show(ink);

  Click(S(), in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  for (const char* key : {"End", "BackSpace", "BackSpace", "BackSpace", "1", "6"}) {
    S().KeyNamed(key, false);
  }
  Click(S(), in.window, FactorButton(7).x + 70, FactorButton(7).y + 10, 1);
  XWindow box = 0;
  EXPECT_TRUE(WaitForMessageBox(S(), in, kSlowMs, &box)) << "age 16 raised no box";
  if (box != 0) {
    EXPECT_TRUE(CloseMessageBox(S(), box, kSlowMs)) << "Enter left the box open";
  }

  ASSERT_TRUE(OfferSelection(S(), "\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90\xC3\xA9"));
  Click(S(), in.window, kVcField.x + 20, kVcField.y + 13, 2);
  EXPECT_EQ(ServeSelection(S(), kSlowMs, 1), 1) << "the middle-button paste asked for no text";
  // The age field still holds 16: the %VC button raises its box again.
  Click(S(), in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  box = 0;
  EXPECT_TRUE(WaitForMessageBox(S(), in, kSlowMs, &box)) << "the %VC button raised no box";
  if (box != 0) {
    EXPECT_TRUE(CloseMessageBox(S(), box, kSlowMs)) << "Enter left the box open";
  }

  CoverAndUncover(S(), in.window, 150, 250, 200, 120);
  std::string seen;
  EXPECT_TRUE(
      PollUntil(S(), kSlowMs, [&] { return IsBand(seen = ScoreBoxColour(S(), in.window)); }))
      << "no repaint after an expose: " << seen;
  EXPECT_TRUE(MessageBoxes(S(), in).empty());

  CloseUnderMemcheck(S(), &in, vgLog, "scripted session");
  Discard(&in);
  RemoveTree(vgDir);
}

// Every absurd command line again under memcheck: the conversions of its bytes for the
// window read and write nothing outside their buffers.
TEST_F(WindowSoak, AbsurdCommandLinesUnderMemcheck) {
  ASSERT_FALSE(TheOptions().valgrind.empty()) << "pass --valgrind=PATH";
  ASSERT_NO_FATAL_FAILURE(StartServer(false));
  for (const AbsurdLine& line : AbsurdLines()) {
    SCOPED_TRACE(line.name);
    const std::string vgDir = MakePrivateDir("vg");
    const std::string vgLog = vgDir + "/memcheck.log";
    Instance in;
    std::string why;
    const bool started = Start(S(), MemcheckPrefix(vgLog), line.args, kSlowMs, &in, &why);
    EXPECT_TRUE(started) << why << "\n" << ClipLines(ReadWholeFile(vgLog), 300, 4000);
    if (started) {
      EXPECT_TRUE(Answers(S(), in, &why)) << why;
      CloseUnderMemcheck(S(), &in, vgLog, line.name);
    }
    Discard(&in);
    RemoveTree(vgDir);
  }
}

}  // namespace
}  // namespace quindo::soak
