// How GoogleTest prints the shell's enums in a failure, by the enumerator's name, and the core's
// (tests/core_printers.h). Included by the shell's fixture, so that every shell test prints alike.
#pragma once

#include "shell/entry.h"
#include "shell/instance_guard.h"
#include "shell/second_start.h"
#include "tests/core_printers.h"

namespace quindo {

constexpr auto NamesOf(StartOutcome) {
  return EnumeratorNames<3>{"StartOutcome", {"Running", "Closed", "Failed"}};
}
constexpr auto NamesOf(GuardOutcome) {
  return EnumeratorNames<4>{"GuardOutcome", {"First", "Second", "NotOurs", "Unavailable"}};
}
constexpr auto NamesOf(HandOver) {
  return EnumeratorNames<3>{"HandOver", {"Taken", "Refused", "NotAnswered"}};
}

}  // namespace quindo
