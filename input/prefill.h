// Applies the command line's prefill keys to the window at creation: the sex choice, the three
// measurements and their fields' texts, unchecked. Finding the keys is input/command_line.h's.
#pragma once

#include <string_view>

namespace quindo {

// `line` is the whole command line followed by one blank.
void ApplyCommandLine(std::string_view line);

}  // namespace quindo
