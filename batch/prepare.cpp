// A batch run made ready before its input is read: the spline table loaded, and the texts every
// row is compared with or written from made once (range messages, score texts, column words, the
// words of each factor's options). It reads no input and starts no thread.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cell.h"
#include "batch/columns.h"
#include "batch/header.h"
#include "batch/run.h"
#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "platform/text_encoding.h"
#include "vc/spline_table.h"

namespace quindo {

void PrepareBatchRun(BatchRun& run) {
  LoadSplineTable(run.splineTable);
  for (std::size_t i = 0; i < run.rangeMessages.size(); ++i) {
    run.rangeMessages[i] = std::string(kColumnNames[i].name) + ": " +
                           Cp932ToUtf8(RuleFor(static_cast<MeasurementField>(i)).message);
  }
  RiskFactorTable everyFactor = run.startTable;
  for (int n = 1; n <= kFactorCount; ++n) SetChoice(everyFactor, n, 1);
  for (int score = 0; score <= TotalScore(everyFactor); ++score) {
    run.scoreTexts.push_back(NumberToText(score));
  }
  PrepareColumnWords(run);
  // What spreadsheets and statistics programs write for an option, besides 0 and 1: pandas' floats
  // of a column with a gap, R's logicals, yes and no, and the Japanese words for present and
  // absent (なし, あり, 無, 有); sex words are the sex's own (CheckFactor).
  // R's T and F too. Each label, and the option's text after the label's points ("部分切除").
  static constexpr std::array<std::array<std::string_view, 8>, 2> kOptionWords = {{
      {"0", "0.0", "false", "no", "n", "\xE3\x81\xAA\xE3\x81\x97", "\xE7\x84\xA1", "f"},
      {"1", "1.0", "true", "yes", "y", "\xE3\x81\x82\xE3\x82\x8A", "\xE6\x9C\x89", "t"},
  }};
  for (std::size_t f = 0; f < kFactorCount; ++f) {
    for (std::size_t option = 0; option < 2; ++option) {
      std::vector<std::string>& words = run.optionWords[f][option];
      words.assign(kOptionWords[option].begin(), kOptionWords[option].end());
      const std::string label =
          FoldText(Cp932ToUtf8(run.startTable.factors[f].optionLabel[option]));
      words.push_back(label);
      const std::size_t text = label.find(" : ");
      if (text != std::string::npos) words.push_back(label.substr(text + 3));
    }
  }
}

}  // namespace quindo
