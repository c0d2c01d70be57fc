// Applies the command line's prefill keys to the window at creation: the sex choice, the three
// fields' texts as given and the measurements, unchecked; a value feeds a result only where the
// field's own check would read the same value and accept it. Finding the keys is
// input/command_line.h's.
#pragma once

#include <string_view>

namespace quindo {

// `line` is the whole command line followed by one blank.
void ApplyCommandLine(std::string_view line);

}  // namespace quindo
