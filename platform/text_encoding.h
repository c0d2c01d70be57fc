// Conversion between the program's cp932 text and the UTF-8 of the outside world (the toolkit,
// the terminal, argv), and the Linux form of the process command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quindo {

// A character that cp932 cannot hold, and every byte that is not valid UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view utf8);
// A byte sequence that is not valid cp932 becomes "?".
std::string Cp932ToUtf8(std::string_view cp932);

// Whether every byte belongs to a well-formed UTF-8 sequence (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view text);

// The program's path (quoted when it holds a blank), then the arguments, joined by single
// blanks, all converted from UTF-8 to cp932.
std::string BuildCommandLine(std::string_view programPath, const std::vector<std::string>& args);

// The running program's full path, from /proc/self/exe (argv0 when that cannot be read).
std::string ProgramPath(std::string_view argv0);

}  // namespace quindo
