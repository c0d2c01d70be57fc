// The process's own command line as the shell reads it through GetCommandLineA: cp932 text, the
// program's path (quoted when it holds a blank), then the arguments. Each system reads it its way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The program's options (IsProgramOption, OptionTakesValue): a table of the core, below this layer.
#include "input/options.h"

namespace quindo {

// The cp932 command line of this process: the running program's full path (quoted when it holds
// a blank), then every argument that is not a program option or an option's value, joined by
// single blanks. `argc` and
// `argv` are main's; a system that keeps the command line itself may read it from there instead.
std::string ProcessCommandLine(int argc, char** argv);

// The same line from a known path and arguments, both UTF-8, converted to cp932. Every argument
// is kept (options too).
std::string BuildCommandLine(std::string_view programPath, const std::vector<std::string>& args);

}  // namespace quindo
