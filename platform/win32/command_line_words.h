// The words of a Windows command line (GetCommandLineW) as the Microsoft C runtime reads them
// for main's argv: quotes and backslashes by its rules. Plain types: either side of the seam.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindo::win32 {

// The program (the first word: quoted or up to a blank, no escapes), then every argument.
std::vector<std::wstring> SplitCommandLine(std::wstring_view line);

}  // namespace quindo::win32
