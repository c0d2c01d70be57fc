// `quindo --batch` on the command line: the files by name, the output put in place only once it
// is complete, and the one line on standard error of a run that could not be done.
#include <cstdio>
#include <optional>
#include <thread>

#include "batch/batch.h"
#include "platform/batch_files.h"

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
  UseBinaryStandardStreams();
  std::FILE* in = fromStdin ? stdin : OpenFileToRead(*input);
  if (!in) return UsageError("cannot open '" + *input + "'");
  // By identity, so that no spelling of the name (a link, another case, standard input) passes.
  if (output && SameFile(IdentityOf(in), IdentityOfName(*output))) {
    if (in != stdin) std::fclose(in);
    return UsageError("the output file '" + *output + "' is the input file");
  }
  Replacement replacement;
  std::FILE* out = stdout;
  if (output) {
    if (!BeginReplacement(*output, replacement)) {
      if (in != stdin) std::fclose(in);
      return UsageError("cannot write '" + *output + "'");
    }
    out = replacement.file;
  } else {
    StopOnInterrupt();
  }
  const unsigned cores = std::thread::hardware_concurrency();
  BatchSummary summary = RunBatch(ReadFromStdioFile, in, WriteToFile, out, cores > 1 ? cores - 1 : 0);
  if (in != stdin) std::fclose(in);
  if (output) {
    if (summary.exitCode == 2) {
      AbandonReplacement(replacement);
    } else if (!FinishReplacement(replacement)) {
      summary.exitCode = 2;
      summary.message = "cannot write the output";
    }
    if (summary.exitCode == 2) summary.message += "; '" + *output + "' is left as it was";
  } else if (std::fflush(stdout) != 0 && summary.exitCode != 2) {
    summary.exitCode = 2;
    summary.message = "cannot write the output";
  }
  if (summary.exitCode == 2) {
    std::fprintf(stderr, "quindo --batch: %s\n", summary.message.c_str());
  }
  return summary.exitCode;
}

}  // namespace quindo
