// The table of backends: which this build has, and which of them runs the window.
#include "app/backends.h"

#include <array>

#include "platform/headless/headless_backend.h"
#if defined(QUINDO_HAVE_WIN32_BACKEND)
#include "platform/win32/win32_backend.h"
#endif
#if defined(QUINDO_HAVE_FLTK_BACKEND)
#include "platform/fltk/fltk_backend.h"
#endif

namespace quindo {
namespace {

constexpr std::array kBackends = {
#if defined(QUINDO_HAVE_WIN32_BACKEND)
    BackendEntry{"win32", win32::MakeWin32Backend, false},
#endif
#if defined(QUINDO_HAVE_FLTK_BACKEND)
    BackendEntry{"fltk", fltk::MakeFltkBackend, false},
#endif
    BackendEntry{kHeadlessBackendName, headless::MakeHeadlessBackend, true},
};

}  // namespace

std::span<const BackendEntry> Backends() { return kBackends; }

std::unique_ptr<Backend> MakeBackend(std::string_view name, std::string commandLine) {
  for (const BackendEntry& entry : kBackends) {
    if (entry.name == name) return entry.make(std::move(commandLine));
  }
  return nullptr;
}

std::unique_ptr<Backend> MakeWindowBackend(const std::string& commandLine) {
  for (const BackendEntry& entry : kBackends) {
    if (entry.onRequestOnly) continue;
    if (std::unique_ptr<Backend> backend = entry.make(commandLine)) return backend;
  }
  return nullptr;
}

}  // namespace quindo
