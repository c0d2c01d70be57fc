#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <optional>
#include <thread>

#include "batch/batch.h"

namespace quindo {

long ReadFromStdioFile(void* file, char* out, std::size_t size) {
  std::FILE* f = static_cast<std::FILE*>(file);
  const std::size_t n = std::fread(out, 1, size, f);
  if (n == 0 && std::ferror(f)) return -1;
  return static_cast<long>(n);
}

namespace {

bool WriteToFile(void* context, const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quindo --batch: %s (see quindo --help)\n", message.c_str());
  return 2;
}

// Both names reach one existing file. Where the C library has no inode numbers (0, as on
// Windows) this cannot be told and the answer is no.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_ino != 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& args) {
  std::optional<std::string> input;
  std::optional<std::string> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o") {
      if (i + 1 == args.size()) return UsageError("-o needs a file name");
      if (output) return UsageError("-o is given twice");
      output = args[++i];
    } else if (arg != "-" && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (input) {
      return UsageError("more than one input file ('" + *input + "' and '" + arg + "')");
    } else {
      input = arg;
    }
  }
  const bool fromStdin = !input || *input == "-";
#ifdef _WIN32
  // The CSV's bytes as they are: no CRLF translation, no end of file at a Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (!fromStdin && output && SameFile(*input, *output)) {
    return UsageError("the output file '" + *output + "' is the input file");
  }
  std::FILE* in = fromStdin ? stdin : std::fopen(input->c_str(), "rb");
  if (!in) return UsageError("cannot open '" + *input + "'");
  std::FILE* out = output ? std::fopen(output->c_str(), "wb") : stdout;
  if (!out) {
    if (in != stdin) std::fclose(in);
    return UsageError("cannot write '" + *output + "'");
  }
  const unsigned cores = std::thread::hardware_concurrency();
  BatchSummary summary = RunBatch(ReadFromStdioFile, in, WriteToFile, out, cores > 1 ? cores - 1 : 0);
  if (in != stdin) std::fclose(in);
  const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (!closed && summary.exitCode != 2) {
    summary.exitCode = 2;
    summary.message = "cannot write the output";
  }
  if (summary.exitCode == 2) {
    std::fprintf(stderr, "quindo --batch: %s\n", summary.message.c_str());
  }
  return summary.exitCode;
}

}  // namespace quindo
