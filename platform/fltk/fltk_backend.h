// The real window on Linux: the platform operations made real with FLTK 1.3 over X11 and the
// guard object as a locked file. It names no FLTK or X11 type; the entry point picks it here.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace quindo::fltk {

// Opens the X display. Null when there is none (DISPLAY unset or unreachable); nothing is
// printed then. `commandLine` (cp932) is what GetCommandLineA gives.
std::unique_ptr<Backend> MakeFltkBackend(std::string commandLine);

}  // namespace quindo::fltk
