// The report: runs start-up and the first repaint on the headless backend and prints what the
// window then shows, for people (text) or for programs (JSON), in UTF-8. No display needed.
#pragma once

#include <string>

namespace quindo {

enum class ReportFormat { Text, Json };

// `commandLine` is the cp932 command line the program would have received (path and keys).
// Returns the report; the caller prints it.
std::string RunReport(ReportFormat format, const std::string& commandLine);

}  // namespace quindo
