// The program's start-up, message loop and end: fonts and brushes, the risk table, the window
// class and the main window, then the loop until the window is closed.
// The backend must be active before StartUp; choosing it is the caller's.
#pragma once

namespace quindo {

enum class StartOutcome {
  Running,  // the main window exists: run the message loop
  Closed,   // a second instance closed itself during creation; exit code 0
  Failed,   // the main window could not be created
};

// Start-up steps up to and including the creation of the main window.
StartOutcome StartUp();

// Runs the message loop until the quit message (or until no message can come) and returns 0.
int RunMessageLoop();

// StartUp, then the loop. Returns the process exit code: 0, or 1 when the window could not be
// created at all.
int RunQuindo();

}  // namespace quindo
