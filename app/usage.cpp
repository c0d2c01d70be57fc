#include "app/usage.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "vc/equations.h"

namespace quindo {
namespace {

// The help around the two places that name the equations: how many the batch writes, and which.
constexpr std::string_view kForms =
    "Usage: quindo [/Sex=M|F] [/Age=YEARS] [/Setake=CM] [/VC=ML]\n"
    "       quindo --report [keys...]        what the window shows, as text\n"
    "       quindo --report=json [keys...]   the same as one JSON object\n"
    "       quindo --report[=json] -o FILE [keys...]  either report into FILE (use it from\n"
    "                                        PowerShell, which re-encodes a redirect)\n"
    "       quindo --batch [FILE|-] [-o FILE] [--output-encoding ENCODING] [--quiet]\n"
    "                      [--column VALUE=NAME|0|1]... [--header-row N]\n"
    "                                        a cohort: CSV in (standard input without FILE),\n"
    "                                        CSV out with the score and the ";
constexpr std::string_view kAfterCount =
    " equations;\n"
    "                                        ENCODING utf-8, utf-8-bom or cp932 (also sjis,\n"
    "                                        shift_jis, in any case); --quiet: no summary\n"
    "                                        and no line naming the columns\n"
    "       quindo -h | --help | --version\n"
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
  std::string text(kForms);
  text += kCountWords[kVcEquationCount];
  text += kAfterCount;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {  // "JRS2014, JRS2001 and Baldwin"
    if (e > 0) text += e + 1 == kVcEquationCount ? " and " : ", ";
    text += kVcEquations[e].name;
  }
  text += kAfterNames;
  return text;
}

}  // namespace quindo
