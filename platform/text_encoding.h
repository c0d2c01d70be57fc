// Conversion between the program's cp932 text and the UTF-8 of the outside world (the toolkit,
// the terminal, argv). It knows no command line and no window; the characters' own rules only.
#pragma once

#include <string>
#include <string_view>

namespace quindo {

// A character that cp932 cannot hold, and every byte that is not valid UTF-8, becomes "?".
std::string Utf8ToCp932(std::string_view utf8);
// A byte sequence that is not valid cp932 becomes "?".
std::string Cp932ToUtf8(std::string_view cp932);

}  // namespace quindo
