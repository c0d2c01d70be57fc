// The quindo executable: the real window (on the X display, or quindo.exe on Windows), or a
// report of what it would show.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "app/entry.h"
#include "app/report.h"
#include "platform/batch_files.h"
#include "platform/backend.h"
#include "platform/process_command_line.h"
#include "platform/standard_streams.h"
#if defined(_WIN32)
#include "platform/win32/win32_backend.h"
#elif defined(QUINDO_HAVE_WINDOW)
#include "platform/fltk/fltk_backend.h"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: quindo [/Sex=M|F] [/Age=YEARS] [/Setake=CM] [/VC=ML]\n"
    "       quindo --report [keys...]        what the window shows, as text\n"
    "       quindo --report=json [keys...]   the same as one JSON object\n"
    "       quindo --batch [FILE|-] [-o FILE] [--output-encoding utf-8|utf-8-bom|cp932]\n"
    "                                        a cohort: CSV in (standard input without FILE),\n"
    "                                        CSV out with the score and the three equations\n"
    "       quindo -h | --help | --version\n"
    "\n"
    "Scores the risk of an acute exacerbation of interstitial pneumonia after lung surgery\n"
    "and computes %VC by the JRS2014, JRS2001 and Baldwin equations.\n"
    "The keys prefill the window: /Sex=M gives male (any other value female), /Age= the age in\n"
    "years, /Setake= the height in cm, /VC= the measured vital capacity in mL.\n"
    "\n"
    "The batch reads a header row naming the columns age, height, vc, sex, steroid, ae_history,\n"
    "vc_le_80, uip_ipf, kl6_gt_1000, surgery (any order; sex is required) and copies every\n"
    "other column through. Exit code 0: every row computed; 1: some row has an error (see\n"
    "its error column); 2: usage or file error. Example:\n"
    "  printf 'id,sex,age,height,vc\\nA1,M,45,170,4000\\n' | quindo --batch -o out.csv\n";

enum class Mode { Window, TextReport, JsonReport, Help, Version };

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
    return quindo::RunBatchCommand(args);
  }
  Mode mode = Mode::Window;
  // Only a start with an option prints; a plain start (the window) leaves the console alone.
  for (int i = 1; i < argc; ++i) {
    if (quindo::IsProgramOption(argv[i])) {
      quindo::ConnectStandardStreams();
      break;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!quindo::IsProgramOption(arg)) continue;  // a key: part of the shell's command line
    if (arg == "--report" || arg == "--report=text") {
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
    } else {
      std::fprintf(stderr, "quindo: unknown option '%s' (see quindo --help)\n", argv[i]);
      return 2;
    }
  }
  if (mode == Mode::Help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (mode == Mode::Version) {
    std::puts("Quindo ver.3 (" QUINDO_VERSION ")");
    return 0;
  }
  const std::string commandLine = quindo::ProcessCommandLine(argc, argv);
  if (mode == Mode::TextReport || mode == Mode::JsonReport) {
    const std::string report = quindo::RunReport(
        mode == Mode::JsonReport ? quindo::ReportFormat::Json : quindo::ReportFormat::Text,
        commandLine);
    std::fputs(report.c_str(), stdout);
    return 0;
  }
#if defined(_WIN32)
  // Windows always has a desktop to show the window on: no display to refuse.
  std::unique_ptr<quindo::Backend> backend = quindo::win32::MakeWin32Backend(commandLine);
#elif defined(QUINDO_HAVE_WINDOW)
  std::unique_ptr<quindo::Backend> backend = quindo::fltk::MakeFltkBackend(commandLine);
#else
  std::unique_ptr<quindo::Backend> backend;
#endif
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
