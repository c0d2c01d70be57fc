// Every text the window can draw or show, joined: what the backend's fonts must have glyphs for.
// It draws nothing and chooses no face; the backend does that with what this returns.
#pragma once

#include <string>

namespace quindo {

// The cp932 texts of the window, its controls, the factor rows, the result lines, the menu and
// the message boxes, joined in no particular order. The numbers and equation names are ASCII:
// every printable ASCII character is included once instead of each formatted number.
std::string ProgramTexts();

}  // namespace quindo
