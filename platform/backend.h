// The seam between the platform operations of platform.h and the backend that makes them real:
// each free function of platform.h forwards to the active Backend. Only backends and the entry
// point see this header; the shell calls the free functions.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_vocabulary.h"

namespace quindo {

// Every operation of platform/operations.h, as a virtual function of the same name and
// signature. A backend overrides the ones it has; any other answers as Windows answers a failed
// call and records its name among MissingOperations(), which the backend contract requires to
// stay empty: a new backend compiles with what it has and fails the contract until it has all.
class Backend {
 public:
  virtual ~Backend() = default;

#define QUINDO_OPERATION(result, name, parameters, arguments, none, failed) \
  virtual result name parameters {                                          \
    Missing(#name);                                                         \
    Unused arguments;                                                       \
    return failed;                                                          \
  }
#include "platform/operations.h"

  // The operations called on this backend that it does not have, each once, in the order first
  // called.
  const std::vector<std::string_view>& MissingOperations() const { return missing_; }

 private:
  void Missing(std::string_view name) {
    if (std::find(missing_.begin(), missing_.end(), name) == missing_.end()) {
      missing_.push_back(name);
    }
  }
  template <typename... Arguments>
  static void Unused(const Arguments&...) {}

  std::vector<std::string_view> missing_;
};

// The names of the operations of platform/operations.h, in its order, and how many there are.
#define QUINDO_OPERATION(result, name, parameters, arguments, none, failed) std::string_view(#name),
inline constexpr std::array kOperationNames = {
#include "platform/operations.h"
};
inline constexpr std::size_t kOperationCount = kOperationNames.size();

// Makes `backend` the one the platform operations go to (null: every operation answers with the
// `none` of its entry, 0, null or an empty text, and does nothing). The caller keeps it alive while
// it is active.
void SetActiveBackend(Backend* backend);
Backend* ActiveBackend();

}  // namespace quindo
