// The command line on POSIX systems: argv is UTF-8, the program's path comes from
// /proc/self/exe (argv[0] where that cannot be read).
#include <unistd.h>

#include <array>

#include "platform/process_command_line.h"

namespace quindo {
namespace {

std::string ProgramPath(std::string_view argv0) {
  std::array<char, 4096> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::string(argv0);
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

std::string ProcessCommandLine(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    if (OptionTakesValue(argv[i])) {
      ++i;
    } else if (!IsProgramOption(argv[i])) {
      args.emplace_back(argv[i]);
    }
  }
  return BuildCommandLine(ProgramPath(argc > 0 ? argv[0] : "quindo"), args);
}

}  // namespace quindo
