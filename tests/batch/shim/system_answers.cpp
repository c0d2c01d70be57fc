// Two answers of the system that a Linux machine cannot be made to give on demand, for
// keep_target_test.sh, which preloads this library (LD_PRELOAD) into quindo:
//  QUINDO_TEST_BUSY_FOR_MS=N: rename() fails with EBUSY for N milliseconds from its first call, as
//    it does on a share mounted from a Windows server while a program there holds the target;
//  QUINDO_TEST_NO_TMPFILE=1: open() with O_TMPFILE fails with EOPNOTSUPP, as it does on a file
//    system without unnamed files.
// Everything else goes to the C library as it is.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdlib>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool RefusedUnnamed(int flags) {
  const char* refuse = std::getenv("QUINDO_TEST_NO_TMPFILE");
  if (refuse == nullptr || (flags & O_TMPFILE) != O_TMPFILE) return false;
  errno = EOPNOTSUPP;
  return true;
}

// The mode argument of open(), which is there only when the flags ask for one.
mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
             ? static_cast<mode_t>(va_arg(arguments, int))
             : 0;
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point first = Clock::now();
  const char* busy = std::getenv("QUINDO_TEST_BUSY_FOR_MS");
  if (busy != nullptr && Clock::now() - first < std::chrono::milliseconds(std::atol(busy))) {
    errno = EBUSY;
    return -1;
  }
  return next(from, to);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return RefusedUnnamed(flags) ? -1 : next(path, flags, mode);
}
