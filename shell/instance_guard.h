// The single-instance guard: a named 8-byte shared object holding the first instance's window
// handle. A later start finds it, brings that window to the front and closes itself.
#pragma once

#include "platform/platform.h"

namespace quindo {

enum class GuardOutcome {
  First,        // this is the first instance; the object's handle is kept for the process's life
  Second,       // another instance runs: its window was brought to the front; close quietly
  Unavailable,  // the object could not be made: run without a guard (said on standard error)
};

struct GuardResult {
  GuardOutcome outcome = GuardOutcome::Unavailable;
  HANDLE mapping = nullptr;  // First only
};

GuardResult InstanceGuard(HWND window, const char* objectName);

// Shows, restores and raises another process's window, without leaving it always on top.
void BringToFront(HWND window);

}  // namespace quindo
