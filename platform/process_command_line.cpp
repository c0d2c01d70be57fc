#include "platform/process_command_line.h"

#include "platform/text_encoding.h"

namespace quindo {

std::string BuildCommandLine(std::string_view programPath, const std::vector<std::string>& args) {
  std::string line;
  const std::string path = Utf8ToCp932(programPath);
  if (path.find(' ') != std::string::npos) {
    line = '"' + path + '"';
  } else {
    line = path;
  }
  for (const std::string& arg : args) {
    line += ' ';
    line += Utf8ToCp932(arg);
  }
  return line;
}

}  // namespace quindo
