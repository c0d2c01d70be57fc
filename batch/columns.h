// The columns of the batch: the names and captions a header may give for each value it reads,
// and the result columns it appends, in their order (those of the equations from vc/).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "input/field_rules.h"
#include "risk/risk_model.h"
#include "vc/equations.h"

namespace quindo {

inline constexpr int kMeasurementCount = static_cast<int>(kMeasurementFieldCount);

inline constexpr std::size_t kValueCount = kMeasurementCount + kFactorCount;
inline constexpr std::size_t kSexValue = kMeasurementCount;  // factor 1

// The batch's own name of a value and the window's text it also accepts for it: a field's label
// (input/) or a factor's caption (risk/), named here and never copied.
struct ColumnName {
  std::string_view name;     // lower case ASCII
  std::string_view caption;  // cp932
  // The caption names a value (術前％VC, 血清KL-6値, 術式) rather than asking a yes/no question: a
  // mark such as ○ or 陽性 could mean either option there, and is not read.
  bool captionNamesValue = false;
};

constexpr std::string_view FactorCaption(int n) {  // factor n, 1..kFactorCount
  return kStartUpFactors[static_cast<std::size_t>(n - 1)].caption;
}

// Index 0..2: age, height, VC; 3..9: factors 1..7.
inline constexpr std::array<ColumnName, kValueCount> kColumnNames = {{
    {"age", FieldLabel(MeasurementField::Age)},
    {"height", FieldLabel(MeasurementField::Height)},
    {"vc", FieldLabel(MeasurementField::Vc)},
    {"sex", FactorCaption(1)},
    {"steroid", FactorCaption(2)},
    {"ae_history", FactorCaption(3)},
    {"vc_le_80", FactorCaption(4), true},
    {"uip_ipf", FactorCaption(5)},
    {"kl6_gt_1000", FactorCaption(6), true},
    {"surgery", FactorCaption(7), true},
}};

constexpr bool EachValueHasItsCaption() {
  for (std::size_t v = 0; v < kValueCount; ++v) {
    const std::string_view own = v < kMeasurementCount
                                     ? FieldLabel(static_cast<MeasurementField>(v))
                                     : FactorCaption(static_cast<int>(v - kMeasurementCount) + 1);
    if (kColumnNames[v].caption != own) return false;
  }
  return true;
}
static_assert(EachValueHasItsCaption(), "a value's row names its own field's or factor's text");

// Other names a header may give a column, as exports and people write them (UTF-8), compared
// folded as every header cell is (FoldHeader). A name that asks the question (steroid use, AE,
// KL-6 > 1000) is read with the presence marks of its factor; one that names the value (KL-6,
// procedure) is read as the window's caption of such a factor is.
struct ColumnAlias {
  std::size_t value;  // index into kColumnNames
  std::string_view name;
  bool namesValue = false;
};

inline constexpr std::array<ColumnAlias, 44> kColumnAliases = {{
    {0, "age_years"},
    {1, "height_cm"},
    {2, "vc_ml"},
    {2, "vc_cc"},
    {2, "\xE8\x82\xBA\xE6\xB4\xBB\xE9\x87\x8F"},  // 肺活量
    {3, "gender"},
    {3, "\xE6\x80\xA7"},  // 性
    {4, "steroids"},
    {4, "steroid use"},
    {4, "steroid history"},
    {4, "prior steroid use"},
    {4, "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89"},  // ステロイド
    // ステロイド使用, ステロイド使用歴, ステロイド歴
    {4, "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89\xE4\xBD\xBF\xE7\x94\xA8"},
    {4,
     "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89\xE4\xBD\xBF\xE7\x94\xA8"
     "\xE6\xAD\xB4"},
    {4, "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89\xE6\xAD\xB4"},
    {5, "AE"},
    {5, "AE history"},
    {5, "prior AE"},
    {5, "acute exacerbation"},
    {5, "history of acute exacerbation"},
    {5, "\xE6\x80\xA5\xE6\x80\xA7\xE5\xA2\x97\xE6\x82\xAA"},              // 急性増悪
    {5, "\xE6\x80\xA5\xE6\x80\xA7\xE5\xA2\x97\xE6\x82\xAA\xE6\xAD\xB4"},  // 急性増悪歴
    {5,
     "\xE6\x80\xA5\xE6\x80\xA7\xE5\xA2\x97\xE6\x82\xAA\xE6\x97\xA2\xE5\xBE\x80"},  // 急性増悪既往
    {6, "%VC \xE2\x89\xA6 80"},                                                    // ≦
    {6, "%VC \xE2\x89\xA6 80%"},                                                   // ≦
    {6, "%VC <= 80"},
    {6, "%VC <= 80%"},
    {6, "low VC"},
    {7, "UIP"},
    {7, "IPF"},
    {7, "IPF/UIP"},
    {7, "UIP pattern"},
    {8, "KL-6 > 1000"},
    {8, "KL-6 > 1,000"},
    {8, "high KL-6"},
    {8, "KL-6 high"},
    {8, "KL-6\xE9\xAB\x98\xE5\x80\xA4"},  // KL-6高値
    {8, "KL-6", true},
    {8, "serum KL-6", true},
    {8, "\xE8\xA1\x80\xE6\xB8\x85KL-6", true},  // 血清KL-6
    {9, "procedure", true},
    {9, "surgical procedure", true},
    {9, "operation", true},
    {9, "\xE6\x89\x8B\xE8\xA1\x93", true},  // 手術
}};

// The result columns, in their order: the score and its band; for each reference equation (in
// the order of vc/equations.h, each column named by the equation's prefix) its prediction, its
// %VC and whether that is above 80 %; JRS2014's LLN and z-score; then the reasons: "error" holds
// what was wrong with the row's input (the exit code counts those rows), "not_computed" why a
// result is empty though the input was right (an age an equation does not cover).
namespace result_columns {
inline constexpr std::array kScore = {std::string_view("score"), std::string_view("band")};
inline constexpr std::array kEachEquation = {std::string_view("_pred_ml"), std::string_view("_pct"),
                                             std::string_view("_above_80")};
inline constexpr std::array kJrs2014Limits = {std::string_view("_lln_ml"), std::string_view("_z")};
inline constexpr std::array kReasons = {std::string_view("error"),
                                        std::string_view("not_computed")};

inline constexpr std::size_t kCount = kScore.size() + kVcEquationCount * kEachEquation.size() +
                                      kJrs2014Limits.size() + kReasons.size();

// Each column's name in two parts (an equation's prefix and a suffix, or a name and nothing).
struct Parts {
  std::string_view prefix;
  std::string_view suffix;
};
constexpr std::array<Parts, kCount> AllParts() {
  std::array<Parts, kCount> parts{};
  std::size_t i = 0;
  for (const std::string_view name : kScore) parts[i++] = {name, {}};
  for (const ReferenceEquation& equation : kVcEquations) {
    for (const std::string_view suffix : kEachEquation)
      parts[i++] = {equation.columnPrefix, suffix};
  }
  for (const std::string_view suffix : kJrs2014Limits) {
    parts[i++] = {kVcEquations[kJrs2014].columnPrefix, suffix};
  }
  for (const std::string_view name : kReasons) parts[i++] = {name, {}};
  return parts;
}
constexpr std::size_t TextSize() {
  std::size_t size = 0;
  for (const Parts& part : AllParts()) size += part.prefix.size() + part.suffix.size();
  return size;
}
// Every name, one after the other.
inline constexpr std::array<char, TextSize()> kText = [] {
  std::array<char, TextSize()> text{};
  std::size_t at = 0;
  for (const Parts& part : AllParts()) {
    for (const char c : part.prefix) text[at++] = c;
    for (const char c : part.suffix) text[at++] = c;
  }
  return text;
}();
}  // namespace result_columns

inline constexpr std::array<std::string_view, result_columns::kCount> kResultColumns = [] {
  std::array<std::string_view, result_columns::kCount> names{};
  constexpr std::array parts = result_columns::AllParts();
  std::size_t at = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::size_t size = parts[i].prefix.size() + parts[i].suffix.size();
    names[i] = std::string_view(result_columns::kText.data() + at, size);
    at += size;
  }
  return names;
}();

// The result cells that a row's results fill, before its reasons.
inline constexpr std::size_t kComputedResultColumnCount =
    kResultColumns.size() - result_columns::kReasons.size();

}  // namespace quindo
