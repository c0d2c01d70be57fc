// The words of a Windows command line (GetCommandLineW) as the Microsoft C runtime reads them
// for main's argv: quotes and backslashes by its rules. Plain types: either side of the seam.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindo::win32 {

// The program (the first word: quoted or up to a blank, no escapes), then every argument.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);
// What follows the program's word, unchanged (its leading blanks too): the arguments as they
// were given, to hand on to another program.
std::wstring_view ArgumentsAfterProgram(std::wstring_view line);

// The running program's full path (GetModuleFileNameW, however long); empty if it cannot be read.
std::wstring RunningProgramPath();

}  // namespace quindo::win32
