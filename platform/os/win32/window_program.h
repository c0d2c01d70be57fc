// quindo.com, the console twin of quindo.exe: what it does where quindo.exe would open the
// window. Plain types: main.cpp includes it beside platform/ headers.
#pragma once

namespace quindo::win32 {

// Starts quindo.exe from the folder of the running program with this process's arguments as they
// were given, and returns at once without waiting for it. False (with a message on standard
// error) if it cannot be started.
bool StartWindowProgram();

}  // namespace quindo::win32
