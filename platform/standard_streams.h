// Where the program's printed output (--report, --help, --version, its messages) goes: the
// console or file it was started from, byte for byte as on every system. Each system its way.
#pragma once

namespace quindo {

// Connects stdout and stderr to the starting console where the system does not (a Windows GUI
// program has none of its own) and writes them unchanged (no CRLF for "\n"). Call it once,
// before anything is printed.
void ConnectStandardStreams();

}  // namespace quindo
