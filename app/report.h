// The report: runs start-up and the first repaint on the headless backend and prints the window's
// record (shell/window_display.h) as it then stands, for people (text) or for programs (JSON), in
// UTF-8. No display needed; it draws nothing of its own.
#pragma once

#include <string>

namespace quindo {

enum class ReportFormat { Text, Json };

// `commandLine` is the cp932 command line the program would have received (path and keys).
// Returns the report; the caller prints it.
std::string RunReport(ReportFormat format, const std::string& commandLine);

}  // namespace quindo
