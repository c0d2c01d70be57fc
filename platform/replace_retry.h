// How the final replacement of an output file waits out another program that holds the target
// for a moment (a virus scanner, the indexer, a sync client, a preview): tried again for about
// two seconds with growing pauses. Plain C++; each system's batch files give it their attempt.
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace quindo {

enum class ReplaceOutcome { Done, Busy, Failed };

// Calls `attempt` until it gives Done or Failed, or until it has given Busy for two seconds (the
// last attempt at their end, however late the pauses wake); `pause(wait)` waits between two
// attempts. Returns the last outcome.
template <typename Attempt, typename Pause>
ReplaceOutcome RetryWhileBusy(Attempt attempt, Pause pause) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(2);
  milliseconds wait(20);
  for (;;) {
    const ReplaceOutcome outcome = attempt();
    const Clock::time_point now = Clock::now();
    if (outcome != ReplaceOutcome::Busy || now >= deadline) return outcome;
    pause(std::min(wait, std::chrono::ceil<milliseconds>(deadline - now)));
    wait = std::min(wait * 2, milliseconds(250));
  }
}

// The pause of a system that needs nothing done between two attempts.
inline void SleepFor(std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); }

}  // namespace quindo
