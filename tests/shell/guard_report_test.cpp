// The single-instance guard between two instances, and the text and JSON reports.
#include <nlohmann/json.hpp>

#include <cmath>

#include <string>

#include "app/report.h"
#include "shell_fixture.h"
#include "vc/vc_text.h"

namespace quindo::testing {
namespace {

using headless::ForeignCall;

TEST_F(ShellTest, TheFirstInstanceKeepsItsWindowInTheGuardObject) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  EXPECT_NE(appState.guardMapping, nullptr);
  EXPECT_EQ(ui().NamedObjectWord("AppName"), HandleToULong(appState.mainWindow));
  EXPECT_NE(ui().NamedObjectWord("AppName"), 0u);
}

// A start without keys only raises the first window: it lets the first's process take the
// foreground, and every call on that window is asynchronous, so a hung first cannot hold it up.
TEST_F(ShellTest, ASecondInstanceClosesInsideCreationAndBringsTheFirstToTheFront) {
  ASSERT_EQ(Start(), StartOutcome::Running);
  const std::uint32_t firstWindow = HandleToULong(appState.mainWindow);
  const AppState first = appState;

  headless::HeadlessBackend second;
  second.ShareNamedObjectsWith(ui());
  SetActiveBackend(&second);
  ResetAppState();
  EXPECT_EQ(StartUp(), StartOutcome::Closed);
  EXPECT_FALSE(second.MainWindowExists());
  EXPECT_FALSE(second.Position().visible) << "never shown";
  EXPECT_TRUE(second.SurfaceOps().empty()) << "it draws nothing";
  EXPECT_TRUE(appState.splineTable.cells[17][5].empty()) << "its table is not loaded";
  EXPECT_EQ(second.QuitCode(), 0);
  EXPECT_EQ(RunMessageLoop(), 0);

  const auto& calls = second.ForeignCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, ForeignCall::AllowSetForegroundWindow);
  EXPECT_EQ(calls[0].processId, ui().ProcessId());
  EXPECT_NE(calls[0].processId, second.ProcessId());
  EXPECT_EQ(calls[1].kind, ForeignCall::ShowWindowAsync);
  EXPECT_EQ(calls[1].window, firstWindow);
  EXPECT_EQ(calls[1].command, SW_SHOWNORMAL);
  EXPECT_EQ(calls[2].kind, ForeignCall::SetWindowPos);
  EXPECT_EQ(calls[2].insertAfter, HWND_TOPMOST);
  EXPECT_EQ(calls[2].flags, 0x4043u)
      << "SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW | SWP_ASYNCWINDOWPOS";
  EXPECT_EQ(calls[3].kind, ForeignCall::SetWindowPos);
  EXPECT_EQ(calls[3].insertAfter, HWND_NOTOPMOST);
  EXPECT_EQ(calls[3].flags, 0x4043u);
  EXPECT_EQ(ui().PendingSentMessages(), 0u) << "nothing is handed without keys";

  SetActiveBackend(backend_.get());
  appState = first;
  EXPECT_TRUE(ui().MainWindowExists()) << "the first instance runs on";
  EXPECT_FALSE(ui().TopMost());
}

TEST_F(ShellTest, AStartAfterTheFirstEndedRunsAsTheFirst) {
  auto first = std::make_unique<headless::HeadlessBackend>();
  SetActiveBackend(first.get());
  ResetAppState();
  ASSERT_EQ(StartUp(), StartOutcome::Running);
  headless::HeadlessBackend later;
  later.ShareNamedObjectsWith(*first);
  first.reset();  // the first process ends: its object goes with it

  SetActiveBackend(&later);
  ResetAppState();
  EXPECT_EQ(StartUp(), StartOutcome::Running);
  EXPECT_EQ(later.NamedObjectWord("AppName"), HandleToULong(appState.mainWindow));
  EXPECT_TRUE(later.ForeignCalls().empty());
  SetActiveBackend(nullptr);
}

// An object that stays 0 for the whole wait (another program's) lets the start run as the first.
TEST_F(ShellTest, AGuardObjectHoldingZeroLetsTheStartRunWithoutWritingIt) {
  headless::HeadlessBackend holder;
  SetActiveBackend(&holder);
  ASSERT_NE(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "AppName"),
            nullptr);
  backend_ = std::make_unique<headless::HeadlessBackend>();
  backend_->ShareNamedObjectsWith(holder);
  SetActiveBackend(backend_.get());
  ResetAppState();
  EXPECT_EQ(StartUp(), StartOutcome::Running);
  EXPECT_EQ(ui().NamedObjectWord("AppName"), 0u);
  EXPECT_TRUE(ui().ForeignCalls().empty());
}

// A start that comes while the first instance has made the object but not yet written its
// handle waits for the handle, and then closes as a second start: two windows never run.
TEST_F(ShellTest, AStartThatFindsTheHandleNotYetWrittenWaitsForItAndCloses) {
  auto first = std::make_unique<headless::HeadlessBackend>();
  SetActiveBackend(first.get());
  ResetAppState();
  ASSERT_EQ(StartUp(), StartOutcome::Running);
  const std::uint32_t handle = first->NamedObjectWord("AppName");
  ASSERT_NE(handle, 0u);
  const auto writeWord = [&](std::uint32_t word) {
    const HANDLE mapping =
        first->CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "AppName");
    auto* view =
        static_cast<unsigned char*>(first->MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 4; ++i) view[i] = static_cast<unsigned char>((word >> (8 * i)) & 0xFF);
    first->FlushViewOfFile(view, 4);
    first->UnmapViewOfFile(view);
  };
  writeWord(0);  // as between the first's creation of the object and its write

  int sleeps = 0;
  headless::Options options;
  options.onSleep = [&] {
    if (++sleeps == 3) writeWord(handle);  // the first instance writes its handle now
  };
  headless::HeadlessBackend second(options);
  second.ShareNamedObjectsWith(*first);
  SetActiveBackend(&second);
  ResetAppState();
  EXPECT_EQ(StartUp(), StartOutcome::Closed);
  EXPECT_EQ(sleeps, 3) << "it waited until the handle came, and no longer";
  EXPECT_FALSE(second.MainWindowExists());
  EXPECT_GT(first->RaisedCount(), 0) << "the first window was brought to the front";
  SetActiveBackend(nullptr);
}

TEST_F(ShellTest, AGuardThatCannotBeMadeIsSaidAndTheInstanceRuns) {
  headless::Options options;
  options.failNamedObjects = true;
  ::testing::internal::CaptureStderr();
  const StartOutcome outcome = Start(options);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome, StartOutcome::Running);
  EXPECT_TRUE(ui().MainWindowExists());
  EXPECT_EQ(TextAt(250, 320), "3") << "it draws as a first instance";
  EXPECT_NE(said.find("guard"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
}

TEST_F(ShellTest, AViewThatCannotBeMappedOnANewObjectStillRunsAsFirst) {
  headless::Options options;
  options.failMapView = true;
  EXPECT_EQ(Start(options), StartOutcome::Running);
  EXPECT_NE(appState.guardMapping, nullptr);
}

TEST(Report, JsonShowsTheOverviewExample) {
  const std::string out =
      RunReport(ReportFormat::Json, "/usr/bin/quindo /Sex=M /Age=45 /Setake=170 /VC=4000");
  const nlohmann::json report = nlohmann::json::parse(out);
  ASSERT_EQ(report["factors"].size(), 7u);
  EXPECT_EQ(report["factors"][0]["caption"], "\xE6\x80\xA7\xE5\x88\xA5");    // 性別 in UTF-8
  EXPECT_EQ(report["factors"][0]["label"], "3 : \xE7\x94\xB7\xE6\x80\xA7");  // 3 : 男性
  EXPECT_EQ(report["factors"][0]["colour"], "red");
  EXPECT_EQ(report["factors"][0]["choice"], 1);
  EXPECT_EQ(report["factors"][3]["label"], "0 : >80%");
  EXPECT_EQ(report["factors"][3]["colour"], "blue");
  EXPECT_EQ(report["total"],
            nlohmann::json::parse(
                R"({"score":3,"band":"Low","text":"3","colour":"black","box":"cyan"})"));
  EXPECT_EQ(report["fields"], nlohmann::json::parse(R"({"age":"45","height":"170","vc":"4000"})"));
  EXPECT_EQ(report["measurements"]["age"].get<double>(), 45.0);
  EXPECT_EQ(report["predictions"]["jrs2014"].get<double>(), 4395.4);
  EXPECT_EQ(report["predictions"]["jrs2001"].get<double>(), 4357.0);
  EXPECT_EQ(report["predictions"]["baldwin"].get<double>(), 3840.3);
  const nlohmann::json lines = nlohmann::json::parse(R"([
    {"equation":"JRS2014","percent":"  91.0 %  ","colour":"blue","volume":"4395 : JRS2014"},
    {"equation":"JRS2001","percent":"  91.8 %  ","colour":"blue","volume":"4357 : JRS2001"},
    {"equation":"Baldwin","percent":" 104.2 %  ","colour":"blue","volume":"3840 : Baldwin"}])");
  EXPECT_EQ(report["lines"], lines);
}

TEST(Report, JsonOfTheStartWithoutKeysHasNoLines) {
  const nlohmann::json report =
      nlohmann::json::parse(RunReport(ReportFormat::Json, "/usr/bin/quindo"));
  EXPECT_EQ(report["fields"], nlohmann::json::parse(R"({"age":"**","height":"***","vc":"***"})"));
  EXPECT_TRUE(report["lines"].empty());
  EXPECT_EQ(report["measurements"]["vc"].get<double>(), 0.0);
}

TEST(Report, JsonKeepsExactValuesMarksAndNonFiniteNumbers) {
  const std::string nines(400, '9');
  const nlohmann::json report = nlohmann::json::parse(
      RunReport(ReportFormat::Json, "/usr/bin/quindo /Sex=M /Age=92 /Setake=165 /VC=" + nines));
  EXPECT_EQ(report["measurements"]["vc"], "inf");
  EXPECT_TRUE(report["lines"].empty()) << "the VC field's check would reject the value";

  const nlohmann::json marked = nlohmann::json::parse(
      RunReport(ReportFormat::Json, "/usr/bin/quindo /Sex=M /Age=92 /Setake=165 /VC=3000"));
  EXPECT_EQ(marked["lines"][0],
            nlohmann::json::parse(R"j({"equation":"JRS2014","mark":"  *** (JRS2014)"})j"));
  EXPECT_EQ(marked["lines"][1]["volume"], "3051 : JRS2001");

  const nlohmann::json negative =
      nlohmann::json::parse(RunReport(ReportFormat::Json, "/usr/bin/quindo /Age=- /Setake=0.12"));
  EXPECT_EQ(negative["measurements"]["height"].get<double>(), 0.12000000000000001);
  EXPECT_TRUE(std::signbit(negative["measurements"]["age"].get<double>()));
}

TEST(Report, TextShowsRowsScoreAndLinesInUtf8) {
  const std::string out =
      RunReport(ReportFormat::Text, "/usr/bin/quindo /Sex=M /Age=70 /Setake=165.5cm /VC=2,800");
  EXPECT_NE(out.find("3 : \xE7\x94\xB7\xE6\x80\xA7"), std::string::npos) << out;
  // Each measurement once with its unit; a prefill the field would read differently is not given.
  EXPECT_NE(out.find("age 70 y  height 165.5 cm  VC not given (the field shows \"2,800\")"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("JRS2014"), std::string::npos) << out;
}

TEST(Report, TextShowsTheLinesOfAcceptedPrefills) {
  const std::string out =
      RunReport(ReportFormat::Text, "/usr/bin/quindo /Sex=M /Age=70 /Setake=165.5 /VC=2800");
  EXPECT_NE(out.find("age 70 y  height 165.5 cm  VC 2800 cc"), std::string::npos) << out;
  EXPECT_NE(out.find("Low"), std::string::npos);
  const Measurements m{70, 165.5, 2800};
  SplineTable spline;
  LoadSplineTable(spline);
  for (const VcLineText& line : VcResultLines(m, ComputeVcPredictions(m, 1, spline))) {
    ASSERT_TRUE(line.computed);
    EXPECT_NE(out.find(line.percentText + line.volumeText), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace quindo::testing
