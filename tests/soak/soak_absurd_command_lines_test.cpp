// Absurd command lines (100 000 characters, 400-digit and 30-digit &H values, bytes that are
// neither UTF-8 nor cp932, empty keys): each gives a window that shows what the report of the
// same command line says it shows, answers presses, and closes with exit code 0.
#include <nlohmann/json.hpp>

#include <cstdio>

#include "tests/soak/soak_support.h"

namespace quindo::soak {
namespace {

// What the report says the window shows: the score box's colour and, for each result line,
// what Describe would call its pixels ("none" while the report has no lines).
struct ReportedWindow {
  bool valid = false;
  std::string box;
  std::array<std::string, kResultLineY.size()> lines;
};

ReportedWindow ReadReport(const nlohmann::json& report) {
  ReportedWindow out;
  out.lines.fill("none");
  if (!report.is_object() || !report.contains("total") || !report.contains("lines")) return out;
  const nlohmann::json& total = report["total"];
  const nlohmann::json& lines = report["lines"];
  if (!total.is_object() || !lines.is_array()) return out;
  out.box = total.value("box", "");
  if (!lines.empty()) {
    if (lines.size() != out.lines.size()) return out;
    for (std::size_t i = 0; i < out.lines.size(); ++i) {
      if (!lines[i].is_object()) return out;
      out.lines[i] = lines[i].contains("mark") ? "black" : lines[i].value("colour", "?");
    }
  }
  out.valid = IsBand(out.box);
  return out;
}

TEST_F(WindowSoak, AbsurdCommandLinesGiveTheReportedWindowAndExitZero) {
  ASSERT_NO_FATAL_FAILURE(StartServer(false));
  for (const AbsurdLine& line : AbsurdLines()) {
    SCOPED_TRACE(line.name);
    Instance in;
    std::string why;
    const bool started = Start(S(), {}, line.args, kStartTimeoutMs, &in, &why);
    EXPECT_TRUE(started) << why;
    if (!started) {
      Discard(&in);
      continue;
    }
    EXPECT_EQ(S().Title(in.window), "Quindo ver.3");

    const std::string reportText = ReportFor(S(), line.args, in.dir);
    const nlohmann::json report = nlohmann::json::parse(reportText, nullptr, false);
    const ReportedWindow expected = ReadReport(report);
    EXPECT_TRUE(expected.valid) << "the report is not the expected JSON: "
                                << Printable(reportText, 400);
    if (expected.valid) {
      std::string seen;
      EXPECT_TRUE(
          PollUntil(S(), kAnswerTimeoutMs,
                    [&] { return (seen = ScoreBoxColour(S(), in.window)) == expected.box; }))
          << "score box " << seen << ", report " << expected.box;
      if (line.keysAccepted) {
        EXPECT_TRUE(expected.lines[0] == "red" || expected.lines[0] == "blue") << reportText;
      }
      for (std::size_t i = 0; i < kResultLineY.size(); ++i) {
        Ink ink;
        EXPECT_TRUE(PollUntil(S(), kAnswerTimeoutMs,
                              [&] {
                                return Describe(ink = LineInk(S(), in.window, kResultLineY[i])) ==
                                       expected.lines[i];
                              }))
            << "result line at y " << kResultLineY[i] << " shows " << Show(ink)
            << "; the report has " << expected.lines[i];
      }
    }
    std::string shown = ScoreBoxColour(S(), in.window) + " box, lines";
    for (const int y : kResultLineY) shown += " " + Describe(LineInk(S(), in.window, y));
    EXPECT_TRUE(Answers(S(), in, &why)) << why;
    EXPECT_TRUE(Close(S(), &in, kExitTimeoutMs)) << in.process.DescribeExit();
    EXPECT_EQ(ClipLines(Output(in.process), 300, 4000), "") << "quindo printed something";
    std::printf("[absurd] %-48s %s; closed: %s\n", line.name.c_str(), shown.c_str(),
                in.process.DescribeExit().c_str());
    Discard(&in);
  }
}

}  // namespace
}  // namespace quindo::soak
