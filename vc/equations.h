// The reference equations of the predicted VC, one row each: its name, the prefix of its batch
// columns and report keys, its model and the ages it covers. Every list of equations (the
// predictions, the result lines, the reports, the batch's columns, the help) is made from it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "vc/spline_table.h"

namespace quindo {

// Where an equation is computed for one sex: strictly above `above` and below `below`, with
// those ages in the words the batch gives for a patient outside them.
struct AgeSpan {
  double above = 0;
  double below = 0;
  std::string_view words;  // "men 17 to 90"
};

// The ages an equation covers: every age (one that is no number too), or a span for each sex.
struct AgeCoverage {
  bool everyAge = false;
  AgeSpan men;
  AgeSpan women;
};

// The model's prediction in mL before rounding, for an age the equation covers. `male` selects
// the male coefficients; ln of a height of 0 or less counts as 0.
using EquationModel = double (*)(bool male, double age, double height, const SplineTable& table);

struct ReferenceEquation {
  std::string_view name;          // as the result line and the reports show it: "JRS2014"
  std::string_view columnPrefix;  // lower case ASCII: the JSON key, the batch columns' prefix
  EquationModel model = nullptr;
  AgeCoverage coverage;
};

// 1000 exp(a + b ln height - c ln age + s / 10000), s the spline cell of row trunc(age) for the
// sex; 0 where that row has no cell (ages below 17, and any age outside the table's rows).
double Jrs2014Model(bool male, double age, double height, const SplineTable& table);
// 1000 (((b height) - (c age)) - a), in that order of operations.
double Jrs2001Model(bool male, double age, double height, const SplineTable& table);
// (a - b age) height.
double BaldwinModel(bool male, double age, double height, const SplineTable& table);

// The equations in the order the window's lines, the reports and the batch's columns show them.
// JRS2014 covers 16 < age < 91 for men and 16 < age < 94 for women, but its spline table starts
// at 17: below that its model gives no prediction.
inline constexpr std::array kVcEquations = {
    ReferenceEquation{"JRS2014",
                      "jrs2014",
                      Jrs2014Model,
                      {false, {16, 91, "men 17 to 90"}, {16, 94, "women 17 to 93"}}},
    ReferenceEquation{
        "JRS2001",
        "jrs2001",
        Jrs2001Model,
        {false, {17, 96, "above 17 and below 96"}, {17, 96, "above 17 and below 96"}}},
    ReferenceEquation{"Baldwin", "baldwin", BaldwinModel, {true, {}, {}}},
};
inline constexpr std::size_t kVcEquationCount = kVcEquations.size();

// The row of the equation of that name; kVcEquationCount for none.
constexpr std::size_t VcEquationIndex(std::string_view name) {
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    if (kVcEquations[e].name == name) return e;
  }
  return kVcEquationCount;
}

// JRS2014 has more than a prediction: the lower limit of normal and the z-score (vc/lln.h).
inline constexpr std::size_t kJrs2014 = VcEquationIndex("JRS2014");
static_assert(kJrs2014 < kVcEquationCount, "the LLN and z-score need the JRS2014 equation");

// Whether the equation is computed for that sex at that age.
constexpr bool CoversAge(const AgeCoverage& coverage, bool male, double age) {
  if (coverage.everyAge) return true;
  const AgeSpan& span = male ? coverage.men : coverage.women;
  return age > span.above && age < span.below;
}

// Each name and prefix once, every span of ages not empty. (Whether a row has its model is not
// asked here: a sanitized build cannot compare a function's address at compile time.)
constexpr bool EquationsAreWellFormed() {
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const ReferenceEquation& q = kVcEquations[e];
    if (q.name.empty() || q.columnPrefix.empty()) return false;
    if (!q.coverage.everyAge) {
      for (const AgeSpan& span : {q.coverage.men, q.coverage.women}) {
        if (!(span.above < span.below) || span.words.empty()) return false;
      }
    }
    for (const char c : q.columnPrefix) {
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    for (std::size_t other = 0; other < e; ++other) {
      if (kVcEquations[other].name == q.name) return false;
      if (kVcEquations[other].columnPrefix == q.columnPrefix) return false;
    }
  }
  return true;
}
static_assert(EquationsAreWellFormed(),
              "each equation needs a name and a lower-case prefix of its own, and each span of "
              "ages it covers must not be empty");

}  // namespace quindo
