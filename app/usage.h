// The text that quindo --help prints: the keys, the reports, the batch and its columns, the
// equations by name from vc/equations.h. It prints nothing and reads no option.
#pragma once

#include <string>

namespace quindo {

std::string UsageText();

}  // namespace quindo
