// The quindo executable: the real window (on the X display, or quindo.exe on Windows), or a
// report of what it would show.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backends.h"
#include "app/report.h"
#include "app/usage.h"
#include "input/options.h"
#include "batch/batch.h"
#include "platform/batch_files.h"
#include "shell/entry.h"
#include "shell/texts.h"
#include "platform/backend.h"
#include "platform/process_command_line.h"
#include "platform/standard_streams.h"
#if defined(QUINDO_CONSOLE_TWIN)
#include "platform/os/win32/window_program.h"
#endif

namespace {

enum class Mode { Window, TextReport, JsonReport, Help, Version };

// The report on standard output, or its exact bytes into a file of its own: PowerShell 5.1
// re-encodes what a program writes into a redirect, so `> r.txt` would not hold these bytes.
// The file is named as the batch names its files (on Windows by its UTF-16 name) and is replaced
// only once the whole report is written: a failed write leaves what the file held, and the one
// line on standard error says why.
int WriteReport(const std::string& report, const std::string* path) {
  if (path == nullptr) {
    std::fputs(report.c_str(), stdout);
    return 0;
  }
  quindo::Replacement replacement;
  if (!quindo::BeginReplacement(*path, replacement)) {
    std::fprintf(stderr, "quindo: %s\n", replacement.failure.c_str());
    return 2;
  }
  if (std::fwrite(report.data(), 1, report.size(), replacement.file) != report.size()) {
    const int error = errno;
    quindo::AbandonReplacement(replacement);
    replacement.failure = "cannot write '" + *path + "': " + std::strerror(error) + "; '" + *path +
                          "' is left as it was";
  } else if (quindo::FinishReplacement(replacement)) {
    return 0;
  }
  std::fprintf(stderr, "quindo: %s\n", replacement.failure.c_str());
  return 2;
}

bool IsOption(std::string_view word, quindo::ProgramOption id) {
  const quindo::OptionRow<quindo::ProgramOption>* row =
      quindo::FindOption(quindo::kProgramOptions, word);
  return row != nullptr && row->id == id;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && IsOption(argv[1], quindo::ProgramOption::Batch)) {
    // The batch prints its CSV and its errors where the report prints (on Windows: the console
    // that started it, or the redirected file or pipe).
    quindo::ConnectStandardStreams();
    // The words after --batch, UTF-8 (on Windows read from the wide command line, so that a file
    // name in any script reaches its file).
    std::vector<std::string> args = quindo::ProgramArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return quindo::RunBatchCommand(args, quindo::UsageText());
  }
  Mode mode = Mode::Window;
  // --report's -o FILE, as a UTF-8 word (on Windows from the wide command line, as the batch's).
  std::optional<std::string> outputFile;
  const std::vector<std::string> words = quindo::ProgramArguments(argc, argv);
  // Only a start with an option (or a word that looks like one) prints; a plain start (the
  // window) leaves the console alone.
  for (int i = 1; i < argc; ++i) {
    if (quindo::IsProgramOption(argv[i]) || quindo::LooksLikeUnknownOption(argv[i])) {
      quindo::ConnectStandardStreams();
      break;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (quindo::LooksLikeUnknownOption(arg)) {
      // Text on the command line that is no key is ignored; this one is said, as it may be a
      // mistyped option.
      std::fprintf(stderr, "quindo: ignoring '%s', which is not an option (see quindo --help)\n",
                   argv[i]);
      continue;
    }
    const quindo::OptionRow<quindo::ProgramOption>* option =
        quindo::FindOption(quindo::kProgramOptions, arg);
    if (option == nullptr) continue;  // a key: part of the shell's command line
    if (option->TakesValue() && i + 1 == argc) {
      std::fprintf(stderr, "quindo: %s needs %s\n", argv[i], std::string(option->value).c_str());
      return 2;
    }
    switch (option->id) {
      case quindo::ProgramOption::OutputFile: {
        ++i;
        // The wide command line splits as the C runtime does; should the two ever disagree, the
        // ANSI word is taken rather than another word's name.
        const bool sameWords = words.size() == static_cast<std::size_t>(argc - 1);
        outputFile = sameWords ? words[static_cast<std::size_t>(i - 1)] : std::string(argv[i]);
        break;
      }
      case quindo::ProgramOption::TextReport:
        mode = Mode::TextReport;
        break;
      case quindo::ProgramOption::JsonReport:
        mode = Mode::JsonReport;
        break;
      case quindo::ProgramOption::Batch:
        std::fputs("quindo: --batch must come first (see quindo --help)\n", stderr);
        return 2;
      case quindo::ProgramOption::Help:
        mode = Mode::Help;
        break;
      case quindo::ProgramOption::Version:
        mode = Mode::Version;
        break;
    }
  }
  if (mode == Mode::Help) {
    std::fputs(quindo::UsageText().c_str(), stdout);
    std::fputs(quindo::BatchColumnsHelp().c_str(), stdout);
    return 0;
  }
  if (mode == Mode::Version) {
    const std::string title(quindo::Text(quindo::TextId::WindowTitle));
    std::printf("%s (%s)\n", title.c_str(), QUINDO_VERSION);
    return 0;
  }
  const std::string commandLine = quindo::ProcessCommandLine(argc, argv);
  if (mode == Mode::TextReport || mode == Mode::JsonReport) {
    const std::string report = quindo::RunReport(
        mode == Mode::JsonReport ? quindo::ReportFormat::Json : quindo::ReportFormat::Text,
        commandLine);
    return WriteReport(report, outputFile ? &*outputFile : nullptr);
  }
  if (outputFile) {
    std::fputs("quindo: -o FILE goes with --report or --batch (see quindo --help)\n", stderr);
    return 2;
  }
#if defined(QUINDO_CONSOLE_TWIN)
  // quindo.com, typed at a prompt: the window is quindo.exe's, and the prompt comes back at once.
  return quindo::win32::StartWindowProgram() ? 0 : 2;
#endif
  // Windows always has a desktop to show the window on; FLTK needs the X display.
  const std::unique_ptr<quindo::Backend> backend = quindo::MakeWindowBackend(commandLine);
  if (!backend) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr,
                 "quindo: cannot open the X display (DISPLAY=%s); to see the results without a "
                 "window, run: quindo --report [keys...]\n",
                 display != nullptr && *display != '\0' ? display : "unset");
    return 2;
  }
  quindo::SetActiveBackend(backend.get());
  const int code = quindo::RunQuindo();
  quindo::SetActiveBackend(nullptr);
  return code;
}
