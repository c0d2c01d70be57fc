#include "app/usage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "batch/options.h"
#include "input/options.h"
#include "vc/equations.h"

namespace quindo {
namespace {

constexpr std::string_view kKeysForm =
    "Usage: quindo [/Sex=M|F] [/Age=YEARS] [/Setake=CM] [/VC=ML]\n";
constexpr std::string_view kLineStart = "       quindo ";
// Where each line of what an option does starts, and the width a form is wrapped to.
constexpr std::size_t kDoesColumn = 40;
constexpr std::size_t kFormWidth = 80;

constexpr std::string_view kAboutStart =
    "\n"
    "Scores the risk of an acute exacerbation of interstitial pneumonia after lung surgery\n"
    "and computes %VC by the ";
constexpr std::string_view kAfterNames =
    " equations.\n"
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

// A small count in words.
constexpr std::array<std::string_view, 10> kCountWords = {"no",   "one", "two",   "three", "four",
                                                          "five", "six", "seven", "eight", "nine"};
static_assert(kVcEquationCount < kCountWords.size(), "the help has no word for so many equations");

}  // namespace

std::string UsageText() {
  std::string text(kKeysForm);
  for (const OptionRow<ProgramOption>& option : kProgramOptions) {
    if (option.form.empty()) continue;
    std::string line(kLineStart);
    line += option.form;
    if (option.id == ProgramOption::Batch) {
      // The batch's options after its form, wrapped under the first of them.
      const std::size_t indent = kLineStart.size() + option.name.size() + 1;
      for (const OptionRow<BatchOption>& batch : kBatchOptions) {
        if (batch.form.empty()) continue;
        if (line.size() + 1 + batch.form.size() > kFormWidth) {
          text += line + "\n";
          line.assign(indent, ' ');
        } else {
          line += ' ';
        }
        line += batch.form;
      }
    }
    std::string does(option.does);
    if (const std::size_t mark = does.find(kEquationCountMark); mark != std::string::npos) {
      does.replace(mark, kEquationCountMark.size(), kCountWords[kVcEquationCount]);
    }
    if (does.empty()) {
      text += line + "\n";
      continue;
    }
    if (does.front() == '\n') {
      text += line + "\n";
      line.clear();
      does.erase(0, 1);
    }
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = std::min(does.find('\n', from), does.size());
      line += std::string(line.size() + 2 <= kDoesColumn ? kDoesColumn - line.size() : 2, ' ');
      text += line + does.substr(from, end - from) + "\n";
      line.clear();
      if (end == does.size()) break;
      from = end + 1;
    }
  }
  text += kAboutStart;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {  // "JRS2014, JRS2001 and Baldwin"
    if (e > 0) text += e + 1 == kVcEquationCount ? " and " : ", ";
    text += kVcEquations[e].name;
  }
  text += kAfterNames;
  return text;
}

}  // namespace quindo
