// The backends this build has, in one table: the program's window runs on the first of them
// that can open one here, and the in-memory one runs only when asked for by name (the report,
// the backend contract). It makes backends; it does not run the program.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/backend.h"

namespace quindo {

inline constexpr std::string_view kHeadlessBackendName = "headless";

struct BackendEntry {
  std::string_view name;
  // Makes the backend with the command line (cp932) that GetCommandLineA gives; null when it
  // cannot run here (FLTK: no X display).
  std::unique_ptr<Backend> (*make)(std::string commandLine);
  bool onRequestOnly;  // never chosen for the window, only by its name
};

// In the order they are tried for the window.
std::span<const BackendEntry> Backends();

// The backend of that name, or null when the build has none of it or it cannot run here.
std::unique_ptr<Backend> MakeBackend(std::string_view name, std::string commandLine);

// The first backend of the table, not chosen on request only, that can run here; null if none.
std::unique_ptr<Backend> MakeWindowBackend(const std::string& commandLine);

}  // namespace quindo
