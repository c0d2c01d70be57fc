// The text that quindo --help prints: the keys, a line for each option of the tables of options
// (the batch's on --batch's line), the equations by name from vc/equations.h. It prints nothing.
#pragma once

#include <string>

namespace quindo {

std::string UsageText();

}  // namespace quindo
