// `quindo --batch` on the command line: the files by name, the output put in place only once it
// is complete, the one line on standard error of a run that could not be done, and the lines of
// one that could (how the header was read, the summary, the progress, where it reads from a
// terminal).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include "batch/batch.h"
#include "batch/options.h"
#include "platform/batch_files.h"
#include "risk/risk_model.h"

namespace quindo {

long ReadFromStdioFile(void* file, char* out, std::size_t size) {
  std::FILE* f = static_cast<std::FILE*>(file);
  // A terminal's end (Ctrl+D) is not the end of what it can give: a read past it would wait for
  // more, whatever the C library does with its end-of-file mark.
  if (std::feof(f)) return 0;
  const std::size_t n = std::fread(out, 1, size, f);
  if (n == 0 && std::ferror(f)) return -1;
  return static_cast<long>(n);
}

namespace {

// The input: a regular file (or standard input redirected from one) can be read twice, put back
// where it started for the second pass once its encoding has been scanned; anything else is read
// once. The bytes of the pass that gives the rows are counted for the progress line, and the
// system's error of a failed read is kept for the message.
struct SeekableInput {
  std::FILE* file = nullptr;
  long start = 0;
  std::atomic<long long> read{0};
  int error = 0;
};

long ReadSeekable(void* context, char* out, std::size_t size) {
  auto* input = static_cast<SeekableInput*>(context);
  const long n = ReadFromStdioFile(input->file, out, size);
  if (n < 0) input->error = LastSystemError();
  if (n > 0) input->read += n;
  return n;
}

bool RewindSeekable(void* context) {
  auto* input = static_cast<SeekableInput*>(context);
  std::clearerr(input->file);
  input->read = 0;
  return std::fseek(input->file, input->start, SEEK_SET) == 0;
}

// The output as the batch writes it: standard output, or the temporary file of a replacement,
// whose writing out to the disk is started every few MiB so that the end does not wait for all of
// it. The system's error of a failed write is kept for the message.
struct OutputFile {
  std::FILE* file = nullptr;
  Replacement* replacement = nullptr;
  std::size_t sinceWriteback = 0;
  int error = 0;
};

constexpr std::size_t kWritebackBytes = std::size_t{8} << 20;

bool WriteToOutput(void* context, const char* data, std::size_t size) {
  auto* output = static_cast<OutputFile*>(context);
  bool written = std::fwrite(data, 1, size, output->file) == size;
  output->sinceWriteback += size;
  if (written && output->replacement && output->sinceWriteback >= kWritebackBytes) {
    output->sinceWriteback = 0;
    written = StartWriteback(*output->replacement);
  }
  if (!written) output->error = LastSystemError();
  return written;
}

// The progress line of a long run on a terminal: from two seconds on, redrawn twice a second;
// with the share of a file's bytes read so far where its size is known.
struct Progress {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last = start;
  std::size_t width = 0;  // of the line drawn last; 0 while none is
  const SeekableInput* input = nullptr;
  long long size = -1;  // of the bytes after the input's start; -1 when unknown
};

void ShowProgress(void* context, long long rows) {
  auto* progress = static_cast<Progress*>(context);
  const auto now = std::chrono::steady_clock::now();
  if (now - progress->start < std::chrono::seconds(2) ||
      (progress->width > 0 && now - progress->last < std::chrono::milliseconds(500))) {
    return;
  }
  progress->last = now;
  std::string line = "quindo --batch: " + std::to_string(rows) + " rows so far";
  if (progress->size > 0) {
    const long long read = std::min(progress->input->read.load(), progress->size);
    line += ", " + std::to_string(read * 100 / progress->size) + " % of the input read";
  }
  progress->width = std::max(progress->width, line.size());
  std::fputc('\r', stderr);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

std::string Count(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string RewritesText(const BatchSummary& summary, std::string_view lineStart) {
  const auto where = [](const Rewrites& r, const std::string& column) {
    return ": the first on line " + std::to_string(r.firstLine) + ", column " +
           std::to_string(r.firstColumn) + (column.empty() ? "" : " ('" + column + "')") + "\n";
  };
  const std::string replacement = summary.cp932Output ? "'?'" : "U+FFFD";
  std::string text;
  if (summary.notText.count > 0) {
    text += std::string(lineStart) +
            Count(summary.notText.count, "byte sequence that is", "byte sequences that are") +
            " not " + (summary.inputEncoding == Encoding::Cp932 ? "CP932" : "UTF-8") +
            " text written as " + replacement + where(summary.notText, summary.notTextColumn);
  }
  if (summary.notCp932.count > 0) {
    text += std::string(lineStart) + Count(summary.notCp932.count, "character", "characters") +
            " that CP932 cannot hold written as '?'" +
            where(summary.notCp932, summary.notCp932Column);
  }
  return text;
}

std::string SummaryText(const BatchSummary& summary, const std::string& destination) {
  const long long gaps = summary.rows - summary.rowsInFull - summary.rowsWithError;
  std::string text = "quindo --batch: " + Count(summary.rows, "row", "rows") + " read, " +
                     std::to_string(summary.rowsInFull) + " computed in full, " +
                     std::to_string(summary.rowsWithError) + " with input errors, " +
                     std::to_string(gaps) + " blank or with results no equation covers\n";
  text += "  scores:";
  long long scored = 0;
  for (std::size_t band = 0; band < summary.rowsInBand.size(); ++band) {
    text += std::string(band > 0 ? ", " : " ") + std::to_string(summary.rowsInBand[band]) + " " +
            std::string(ScoreBandName(static_cast<ScoreBand>(band)));
    scored += summary.rowsInBand[band];
  }
  const long long unscored = summary.rows - summary.rowsBlank - scored;
  if (unscored > 0) text += "; " + Count(unscored, "row", "rows") + " without a score";
  text += "\n";
  for (const BatchSummary::Reason& reason : summary.topReasons) {
    text += "  " + reason.text + ": " + Count(reason.rows, "row", "rows") + ", the first on line " +
            std::to_string(reason.firstLine) +
            (reason.value.empty() ? "" : " ('" + reason.value + "')") + "\n";
  }
  text += RewritesText(summary, "  ");
  text += "  encoding " + summary.encoding + "\n";
  text += "  written to " + destination + " in " + summary.output + "\n";
  return text;
}

namespace {

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quindo --batch: %s (see quindo --help)\n", message.c_str());
  return 2;
}

// A file that cannot be read or written: the line gives the system's reason, and no usage.
int FileError(const std::string& message) {
  std::fprintf(stderr, "quindo --batch: %s\n", message.c_str());
  return 2;
}

// The output encoding a name gives: in any case, '-' and '_' alike or left out, the names Python,
// R, iconv and Windows give them (utf-8-sig is Python's UTF-8 with its mark; Shift_JIS and sjis
// are taken for CP932, as Excel and Windows take them).
std::optional<OutputEncoding> OutputEncodingNamed(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c != '-' && c != '_') folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  struct Named {
    std::string_view name;
    OutputEncoding encoding;
  };
  static constexpr Named kNames[] = {
      {"utf8", OutputEncoding::Utf8},
      {"utf8bom", OutputEncoding::Utf8WithMark},
      {"utf8sig", OutputEncoding::Utf8WithMark},
      {"cp932", OutputEncoding::Cp932},
      {"ms932", OutputEncoding::Cp932},
      {"windows31j", OutputEncoding::Cp932},
      {"sjis", OutputEncoding::Cp932},
      {"shiftjis", OutputEncoding::Cp932},
  };
  for (const Named& known : kNames) {
    if (folded == known.name) return known.encoding;
  }
  return std::nullopt;
}

// --column VALUE=NAME (or =0, =1 for a factor) into the options; empty, or what is wrong with it.
std::string TakeColumnOption(const std::string& word, BatchOptions& options) {
  const std::size_t equals = word.find('=');
  const std::string value = word.substr(0, std::min(equals, word.size()));
  const auto known = std::find_if(kColumnNames.begin(), kColumnNames.end(),
                                  [&](const ColumnName& c) { return c.name == value; });
  if (equals == std::string::npos || equals + 1 == word.size() || known == kColumnNames.end()) {
    std::string names;
    for (const ColumnName& c : kColumnNames)
      names += (names.empty() ? "" : ", ") + std::string(c.name);
    return "--column needs VALUE=NAME, VALUE one of " + names + " (a factor may take =0 or =1)";
  }
  std::string& column = options.columns[static_cast<std::size_t>(known - kColumnNames.begin())];
  if (!column.empty()) return "--column " + value + " is given twice";
  column = word.substr(equals + 1);
  return {};
}

// Prints the lines that say how the header was read, as soon as it is.
struct HeaderLines {
  bool quiet = false;
};

void PrintHeaderLines(void* context, const BatchSummary& summary) {
  if (!static_cast<HeaderLines*>(context)->quiet) {
    std::fprintf(stderr, "quindo --batch: %s\n", summary.columns.c_str());
  }
  for (const std::string* line : {&summary.earlierResults, &summary.warning}) {
    if (!line->empty()) std::fprintf(stderr, "quindo --batch: %s\n", line->c_str());
  }
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& args, std::string_view help) {
  std::optional<std::string> input;
  std::optional<std::string> output;
  std::optional<OutputEncoding> outputEncoding;
  bool quiet = false;
  BatchOptions options;
  std::optional<long long> headerRow;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRow<BatchOption>* option = FindOption(kBatchOptions, arg);
    if (option == nullptr) {
      if (arg != "-" && arg.size() > 1 && arg[0] == '-') {
        return UsageError("unknown option '" + arg + "'");
      } else if (input) {
        return UsageError("more than one input file ('" + *input + "' and '" + arg + "')");
      }
      input = arg;
      continue;
    }
    const bool valueGiven = i + 1 < args.size();
    const std::string needs = arg + " needs " + std::string(option->value);
    switch (option->id) {
      case BatchOption::Help:
        std::fwrite(help.data(), 1, help.size(), stdout);
        std::fputs(BatchColumnsHelp().c_str(), stdout);
        return 0;
      case BatchOption::Quiet:
        quiet = true;
        break;
      case BatchOption::Column: {
        if (!valueGiven) return UsageError(needs);
        const std::string error = TakeColumnOption(args[++i], options);
        if (!error.empty()) return UsageError(error);
        break;
      }
      case BatchOption::HeaderRow: {
        if (headerRow) return UsageError(arg + " is given twice");
        const std::string row = valueGiven ? args[++i] : std::string();
        if (row.empty() || row.size() > 6 || row.find_first_not_of("0123456789") != row.npos ||
            std::stoll(row) < 1) {
          return UsageError(needs);
        }
        headerRow = std::stoll(row);
        break;
      }
      case BatchOption::OutputEncoding: {
        if (!valueGiven) return UsageError(needs);
        if (outputEncoding) return UsageError(arg + " is given twice");
        const std::string& name = args[++i];
        outputEncoding = OutputEncodingNamed(name);
        if (!outputEncoding) {
          return UsageError("unknown output encoding '" + name + "' (" +
                            std::string(option->value) + ")");
        }
        break;
      }
      case BatchOption::OutputFile:
        if (!valueGiven) return UsageError(needs);
        if (output) return UsageError(arg + " is given twice");
        output = args[++i];
        break;
    }
  }
  const bool fromStdin = !input || *input == "-";
  UseBinaryStandardStreams();
  std::string failure;
  std::FILE* in = fromStdin ? stdin : OpenFileToRead(*input, failure);
  if (!in) return FileError(failure);
  const std::string inputName = fromStdin ? "standard input" : "'" + *input + "'";
  // By identity, so that no spelling of the name (a link, another case, standard input) passes;
  // standard output appended to the input would be read again as input, and grow without end.
  const FileIdentity inputIdentity = IdentityOf(in);
  const bool outputIsInput = output ? SameFile(inputIdentity, IdentityOfName(*output))
                                    : SameFile(inputIdentity, IdentityOf(stdout));
  if (outputIsInput) {
    if (in != stdin) std::fclose(in);
    return UsageError(output      ? "the output file '" + *output + "' is the input file"
                      : fromStdin ? "standard output and standard input are one file"
                                  : "standard output is the input file '" + *input + "'");
  }
  Replacement replacement;
  OutputFile out{stdout};
  if (output) {
    const bool begun = BeginReplacement(*output, replacement);
    for (const std::string& notice : replacement.notices) {
      std::fprintf(stderr, "quindo --batch: %s\n", notice.c_str());
    }
    if (!begun) {
      if (in != stdin) std::fclose(in);
      return FileError(replacement.failure);
    }
    out = {replacement.file, &replacement};
  } else {
    StopOnInterrupt();
  }
  if (fromStdin && !quiet && StandardInputIsTerminal()) {
    std::fprintf(stderr,
                 "quindo --batch: reading CSV from the terminal: type or paste it, then %s; or "
                 "give its file: quindo --batch FILE\n",
                 EndOfInputKeys());
  }
  const unsigned cores = std::thread::hardware_concurrency();
  SeekableInput seekable{in, std::ftell(in)};
  options.headerRow = headerRow.value_or(1);
  HeaderLines headerLines{quiet};
  options.headerRead = PrintHeaderLines;
  options.headerReadContext = &headerLines;
  options.output = outputEncoding.value_or(OutputEncoding::AsInput);
  Progress progress;
  if (!quiet && StandardErrorIsTerminal()) {
    options.progress = ShowProgress;
    options.progressContext = &progress;
    progress.input = &seekable;
  }
  // Only a regular file is read twice: a device (/dev/zero, a terminal) may never end.
  if (inputIdentity.known && seekable.start >= 0 && std::fseek(in, seekable.start, SEEK_SET) == 0) {
    options.rewind = RewindSeekable;
    const long long size = FileSizeOf(in);
    if (size > seekable.start) progress.size = size - seekable.start;
  }
  BatchSummary summary =
      RunBatch(ReadSeekable, &seekable, WriteToOutput, &out, cores > 1 ? cores - 1 : 0, options);
  if (in != stdin) std::fclose(in);
  if (progress.width > 0) {
    std::string blank(progress.width + 2, ' ');  // drawn over the line, between two returns
    blank.front() = blank.back() = '\r';
    std::fputs(blank.c_str(), stderr);
  }
  const std::string outputName = output ? "'" + *output + "'" : "standard output";
  // A failed read or write says what the system said.
  if (summary.exitCode == 2 && seekable.error != 0) {
    summary.message = "cannot read " + inputName + ": " + SystemErrorText(seekable.error);
  } else if (summary.exitCode == 2 && out.error != 0) {
    summary.message = "cannot write " + outputName + ": " + SystemErrorText(out.error);
  }
  if (output) {
    if (summary.exitCode == 2) {
      AbandonReplacement(replacement);
      // (A device or a pipe written as it is may hold part of the output.)
      if (!replacement.direct) summary.message += "; '" + *output + "' is left as it was";
    } else if (!FinishReplacement(replacement)) {
      // Says what became of the file, too.
      summary.exitCode = 2;
      summary.message = replacement.failure;
    }
  } else if (std::fflush(stdout) != 0 && summary.exitCode != 2) {
    summary.exitCode = 2;
    summary.message = "cannot write " + outputName + ": " + SystemErrorText(LastSystemError());
  }
  if (summary.exitCode == 2) {
    std::fprintf(stderr, "quindo --batch: %s\n", summary.message.c_str());
  } else {
    const std::string text =
        quiet ? RewritesText(summary, "quindo --batch: ") : SummaryText(summary, outputName);
    std::fputs(text.c_str(), stderr);
  }
  return summary.exitCode;
}

}  // namespace quindo
