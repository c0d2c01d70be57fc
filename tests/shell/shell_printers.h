// How GoogleTest prints the shell's enums in a failure, by the enumerator's name, and the core's
// (tests/core_printers.h). Included by the shell's fixture, so that every shell test prints alike.
#pragma once

#include <array>
#include <ostream>
#include <string_view>

#include "shell/entry.h"
#include "shell/instance_guard.h"
#include "shell/second_start.h"
#include "tests/core_printers.h"

namespace quindo {

inline void PrintTo(StartOutcome outcome, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"Running"sv, "Closed"sv, "Failed"sv};
  PrintEnumerator(outcome, "StartOutcome", kNames, out);
}

inline void PrintTo(GuardOutcome outcome, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"First"sv, "Second"sv, "NotOurs"sv, "Unavailable"sv};
  PrintEnumerator(outcome, "GuardOutcome", kNames, out);
}

inline void PrintTo(HandOver handOver, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"Taken"sv, "Refused"sv, "NotAnswered"sv};
  PrintEnumerator(handOver, "HandOver", kNames, out);
}

}  // namespace quindo
