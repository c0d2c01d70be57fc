// The single-instance guard: a named 8-byte shared object holding the first instance's window
// handle. A later start finds it and learns which window runs; what it then does with that
// window is shell/second_start.h's.
#pragma once

#include "platform/platform.h"

namespace quindo {

enum class GuardOutcome {
  First,   // this is the first instance; the object's handle is kept for the process's life
  Second,  // another instance runs: `earlier` is its window
  // Another process holds the object with a word that is no live window of this program: another
  // program uses the name, or a first instance whose window has gone is ending.
  NotOurs,
  // Run without a guard (said on standard error): the object could not be made or read.
  Unavailable,
};

struct GuardResult {
  GuardOutcome outcome = GuardOutcome::Unavailable;
  HANDLE mapping = nullptr;  // First only
  HWND earlier = nullptr;    // Second only
};

// Only a first instance keeps the object's handle; any other outcome has closed it, so that the
// object goes with the process that holds it.
GuardResult InstanceGuard(HWND window, const char* objectName);

// Writes a line of the guard's or the second start's to standard error at once: a window program
// ends by its window's close, or is ended, with its stream buffers unwritten.
void SayOnStandardError(const char* line);

// Shows, restores and raises another process's window, without leaving it always on top. Every
// call is asynchronous, so that a first instance that has stopped answering cannot hold up this
// start, and the window's process is first allowed to take the foreground itself.
void BringToFront(HWND window);

}  // namespace quindo
