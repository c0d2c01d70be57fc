// The program's own options, one table: each one's name, the value it takes from the next word,
// and its line in the usage. main, the usage and the process's command line (which leaves these
// words out) read it; it reads no command line itself. The keys are input/command_line.h's.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quindo {

// One row of a table of options (the program's here, the batch's in batch/options.h).
template <class Id>
struct OptionRow {
  std::string_view name;
  Id id;
  // What the next word must be ("a file name"), said when it is missing; empty when the option
  // takes no value.
  std::string_view value;
  // Its line in the usage: the form after "quindo ", and what it does, each line of which starts
  // at the usage's second column ('\n' parts them; a leading '\n' starts it below the form).
  // Empty for an option shown on another's line.
  std::string_view form;
  std::string_view does;

  constexpr bool TakesValue() const { return !value.empty(); }
};

// The row of `word`, or nullptr when it names none.
template <class Id, std::size_t N>
constexpr const OptionRow<Id>* FindOption(const std::array<OptionRow<Id>, N>& table,
                                          std::string_view word) {
  for (const OptionRow<Id>& row : table) {
    if (row.name == word) return &row;
  }
  return nullptr;
}

enum class ProgramOption { TextReport, JsonReport, OutputFile, Batch, Help, Version };

// Where the text of the batch's line names the count of the equations (in words).
inline constexpr std::string_view kEquationCountMark = "{equation count}";

// In the order of the usage's lines.
inline constexpr std::array kProgramOptions = std::to_array<OptionRow<ProgramOption>>({
    {"--report",
     ProgramOption::TextReport,
     {},
     "--report [keys...]",
     "what the window shows, as text"},
    {"--report=text", ProgramOption::TextReport, {}, {}, {}},
    {"--report=json",
     ProgramOption::JsonReport,
     {},
     "--report=json [keys...]",
     "the same as one JSON object"},
    {"-o", ProgramOption::OutputFile, "a file name", "--report[=json] -o FILE [keys...]",
     "either report into FILE (use it from\nPowerShell, which re-encodes a redirect)"},
    // The batch's own options follow its form in the usage (batch/options.h).
    {"--batch",
     ProgramOption::Batch,
     {},
     "--batch [FILE|-]",
     "\na cohort: CSV in (standard input without FILE),\nCSV out with the score and the "
     "{equation count} equations;\nENCODING utf-8, utf-8-bom or cp932 (also sjis,\nshift_jis, in "
     "any case); --quiet: no summary\nand no line naming the columns"},
    {"--help", ProgramOption::Help, {}, "-h | --help | --version", {}},
    {"-h", ProgramOption::Help, {}, {}, {}},
    {"--version", ProgramOption::Version, {}, {}, {}},
});
static_assert(FindOption(kProgramOptions, "--batch")->does.find(kEquationCountMark) !=
                  std::string_view::npos,
              "the batch's line says how many equations it writes");

// An option of the program itself: the entry point reads it, and the command line the shell
// sees leaves it out. Any other word, one that starts with "-" included (a stray token of a
// shortcut), is text of the command line like any other, where only the keys count.
constexpr bool IsProgramOption(std::string_view word) {
  return FindOption(kProgramOptions, word) != nullptr;
}

// An option whose value is the next word (-o FILE): that word is the option's too.
constexpr bool OptionTakesValue(std::string_view word) {
  const OptionRow<ProgramOption>* row = FindOption(kProgramOptions, word);
  return row != nullptr && row->TakesValue();
}

// A word that looks like an option but is none of the program's (the batch's count only after
// --batch): it is ignored, and the entry point names it on standard error as "not an option".
constexpr bool LooksLikeUnknownOption(std::string_view word) {
  return word.size() > 1 && word.front() == '-' && !IsProgramOption(word);
}

}  // namespace quindo
