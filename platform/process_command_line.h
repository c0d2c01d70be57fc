// The process's own command line as the shell reads it through GetCommandLineA: cp932 text, the
// program's path (quoted when it holds a blank), then the arguments. Each system reads it its way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindo {

// An option of the program itself: the entry point reads it, and the command line the shell
// sees leaves it out. Any other word, one that starts with "-" included (a stray token of a
// shortcut), is text of the command line like any other, where only the keys count.
inline bool IsProgramOption(std::string_view argument) {
  for (const std::string_view option : {"--report", "--report=text", "--report=json", "--batch",
                                        "--help", "-h", "--version", "-o"}) {
    if (argument == option) return true;
  }
  return false;
}

// An option whose value is the next word (-o FILE): that word is the option's too.
inline bool OptionTakesValue(std::string_view argument) { return argument == "-o"; }

// A word that looks like an option but is none of the program's: it is ignored, and the entry
// point names it on standard error.
inline bool LooksLikeUnknownOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-' && !IsProgramOption(argument);
}

// The cp932 command line of this process: the running program's full path (quoted when it holds
// a blank), then every argument that is not a program option or an option's value, joined by
// single blanks. `argc` and
// `argv` are main's; a system that keeps the command line itself may read it from there instead.
std::string ProcessCommandLine(int argc, char** argv);

// The same line from a known path and arguments, both UTF-8, converted to cp932. Every argument
// is kept (options too).
std::string BuildCommandLine(std::string_view programPath, const std::vector<std::string>& args);

}  // namespace quindo
