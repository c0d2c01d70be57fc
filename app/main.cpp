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

constexpr const char* kUsage =
    "Usage: quindo [/Sex=M|F] [/Age=YEARS] [/Setake=CM] [/VC=ML]\n"
    "       quindo --report [keys...]        what the window shows, as text\n"
    "       quindo --report=json [keys...]   the same as one JSON object\n"
    "       quindo --report[=json] -o FILE [keys...]  either report into FILE (use it from\n"
    "                                        PowerShell, which re-encodes a redirect)\n"
    "       quindo --batch [FILE|-] [-o FILE] [--output-encoding ENCODING] [--quiet]\n"
    "                      [--column VALUE=NAME|0|1]... [--header-row N]\n"
    "                                        a cohort: CSV in (standard input without FILE),\n"
    "                                        CSV out with the score and the three equations;\n"
    "                                        ENCODING utf-8, utf-8-bom or cp932 (also sjis,\n"
    "                                        shift_jis, in any case); --quiet: no summary\n"
    "                                        and no line naming the columns\n"
    "       quindo -h | --help | --version\n"
    "\n"
    "Scores the risk of an acute exacerbation of interstitial pneumonia after lung surgery\n"
    "and computes %VC by the JRS2014, JRS2001 and Baldwin equations.\n"
    "The keys prefill the window: /Sex=M gives male (any other value female), /Age= the age in\n"
    "years, /Setake= the height in cm, /VC= the measured vital capacity in mL.\n"
    "\n"
    "The batch reads a header row naming the columns age, height, vc, sex, steroid, ae_history,\n"
    "vc_le_80, uip_ipf, kl6_gt_1000, surgery (any order; sex is required) and copies every\n"
    "other column through; a row gets a score only from all seven factors. --column VALUE=NAME\n"
    "reads VALUE from the column NAME, --column FACTOR=0 (or 1) gives every row that option\n"
    "where the file has no column for it, and --header-row N reads the header in row N (the\n"
    "rows above it, a title, are left out). Result columns of an earlier run at the end of the\n"
    "header are replaced. Exit code 0: every row computed; 1: some row has an error (see its\n"
    "error column); 2: usage or file error. Example:\n"
    "  printf 'id,sex,age,height,vc,steroid\\nA1,M,45,170,4000,1\\n' |\n"
    "    quindo --batch --column ae_history=0 --column vc_le_80=0 --column uip_ipf=0 \\\n"
    "      --column kl6_gt_1000=0 --column surgery=0 -o out.csv\n"
    "\n";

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]) == "--batch") {
    // The batch prints its CSV and its errors where the report prints (on Windows: the console
    // that started it, or the redirected file or pipe).
    quindo::ConnectStandardStreams();
    // The words after --batch, UTF-8 (on Windows read from the wide command line, so that a file
    // name in any script reaches its file).
    std::vector<std::string> args = quindo::ProgramArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    return quindo::RunBatchCommand(args, kUsage);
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
    if (!quindo::IsProgramOption(arg)) continue;  // a key: part of the shell's command line
    if (arg == "-o") {
      if (i + 1 == argc) {
        std::fputs("quindo: -o needs a file name\n", stderr);
        return 2;
      }
      ++i;
      // The wide command line splits as the C runtime does; should the two ever disagree, the
      // ANSI word is taken rather than another word's name.
      const bool sameWords = words.size() == static_cast<std::size_t>(argc - 1);
      outputFile = sameWords ? words[static_cast<std::size_t>(i - 1)] : std::string(argv[i]);
    } else if (arg == "--report" || arg == "--report=text") {
      mode = Mode::TextReport;
    } else if (arg == "--report=json") {
      mode = Mode::JsonReport;
    } else if (arg == "--batch") {
      std::fputs("quindo: --batch must come first (see quindo --help)\n", stderr);
      return 2;
    } else if (arg == "--help" || arg == "-h") {
      mode = Mode::Help;
    } else if (arg == "--version") {
      mode = Mode::Version;
    }
  }
  if (mode == Mode::Help) {
    std::fputs(kUsage, stdout);
    std::fputs(quindo::BatchColumnsHelp().c_str(), stdout);
    return 0;
  }
  if (mode == Mode::Version) {
    std::printf("%s (%s)\n", quindo::kWindowTitle, QUINDO_VERSION);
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
