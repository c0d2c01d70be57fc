// The native Windows program: the platform operations made real with USER32, GDI32 and KERNEL32
// (W functions, cp932 converted at the edge). It names no system type; the entry point picks it.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace quindo::win32 {

// The process is DPI-unaware (its manifest says so): on a high-DPI screen Windows scales the
// fixed window as a whole and the program never sees scaled coordinates. Wine does not scale,
// so the tests cannot show it.
//
// The backend of the running process. `commandLine` (cp932, from GetCommandLineW through
// ProcessCommandLine) is what GetCommandLineA gives. Windows always has a desktop: never null.
std::unique_ptr<Backend> MakeWin32Backend(std::string commandLine);

}  // namespace quindo::win32
