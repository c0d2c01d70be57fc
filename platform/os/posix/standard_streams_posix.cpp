// On POSIX systems a program inherits the terminal, file or pipe it was started with, and
// stdout writes its bytes unchanged: there is nothing to connect.
#include "platform/standard_streams.h"

namespace quindo {

void ConnectStandardStreams() {}

}  // namespace quindo
