// Twenty starts of quindo at the same moment while none runs, with and without a window
// manager: exactly one keeps a window, every other ends with exit code 0, and the guard is
// free again once that one is closed.
#include <algorithm>
#include <cstdio>
#include <map>

#include "tests/soak/soak_support.h"

namespace quindo::soak {
namespace {

bool EndedWithZero(Process& process) { return process.WaitExit(0) == 0; }

void TwentyStartsAtOnce(XSession& session) {
  constexpr int kStarts = 20;
  const std::string dir = MakePrivateDir("race");
  std::vector<Process> starts =
      session.LaunchTogether(TheOptions().quindo, kStarts, {{"XDG_RUNTIME_DIR", dir}});
  ASSERT_EQ(starts.size(), static_cast<std::size_t>(kStarts));
  const auto indexOf = [&](pid_t pid) {
    return std::find_if(starts.begin(), starts.end(),
                        [&](const Process& p) { return p.pid() == pid; });
  };

  std::map<pid_t, XWindow> windows;
  const auto findWindows = [&] {
    windows.clear();
    for (const XWindow w : ViewableClientWindows(session, "NORMAL0")) {
      windows[static_cast<pid_t>(session.Pid(w))] = w;
    }
  };
  // Settled: every process has ended or shows a window of its own.
  const bool settled = PollUntil(session, 30000, [&] {
    findWindows();
    return std::all_of(starts.begin(), starts.end(),
                       [&](Process& p) { return !p.Running() || windows.count(p.pid()) != 0; });
  });
  int ended = 0, endedZero = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (starts[i].Running()) continue;
    ++ended;
    if (EndedWithZero(starts[i])) ++endedZero;
    EXPECT_TRUE(EndedWithZero(starts[i]))
        << "start " << i << " (pid " << starts[i].pid() << "): " << starts[i].DescribeExit();
  }
  findWindows();
  std::printf("[race] %d starts: %d ended (%d with exit code 0), %zu kept a window%s\n", kStarts,
              ended, endedZero, windows.size(), settled ? "" : " (did not settle)");
  std::string output;
  for (const Process& p : starts) output += Output(p);
  EXPECT_TRUE(settled) << "some start neither ended nor showed a window within 30 s";
  EXPECT_GE(windows.size(), 1u) << "no start showed a window; output: " << output.substr(0, 2000);
  EXPECT_EQ(windows.size(), 1u) << "only one instance may run at a time";
  EXPECT_EQ(ended + static_cast<int>(windows.size()), kStarts);

  for (auto& [pid, window] : windows) {
    const auto it = indexOf(pid);
    EXPECT_NE(it, starts.end()) << "a window of an unknown pid " << pid;
    if (it == starts.end()) continue;
    std::string colour;
    EXPECT_TRUE(PollUntil(session, kAnswerTimeoutMs,
                          [&] { return IsBand(colour = ScoreBoxColour(session, window)); }))
        << "the kept window shows no score box (" << colour << ")";
    session.AskToClose(window);
    EXPECT_TRUE(it->WaitExit(kExitTimeoutMs / 1000.0) == 0)
        << "closing the window of pid " << pid << ": " << it->DescribeExit();
  }
  // Nothing went wrong quietly: no X error or toolkit warning from any of the starts.
  output.clear();
  for (const Process& p : starts) output += Output(p);
  starts.clear();

  // The guard is free again: the next start shows its window.
  Instance next;
  next.dir = dir;
  next.process = session.Launch(TheOptions().quindo, {}, {{"XDG_RUNTIME_DIR", dir}});
  next.window = WaitForWindowOf(session, next.process.pid(), "NORMAL0", kStartTimeoutMs);
  EXPECT_NE(next.window, 0u) << "a start after the race showed no window";
  if (next.window != 0) {
    EXPECT_TRUE(Close(session, &next, kExitTimeoutMs)) << next.process.DescribeExit();
  }
  output += Output(next.process);
  EXPECT_EQ(ClipLines(output, 300, 4000), "") << "the starts printed something";
  Discard(&next);
}

TEST_F(WindowSoak, TwentySimultaneousStartsLeaveOneWindowAndExitZero) {
  StartServer(false);
  TwentyStartsAtOnce(S());
}

// The same under a window manager, which the later starts ask to raise the first window.
TEST_F(WindowSoak, TwentySimultaneousStartsUnderAWindowManager) {
  StartServer(true);
  TwentyStartsAtOnce(S());
}

}  // namespace
}  // namespace quindo::soak
