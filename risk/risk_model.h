// The seven risk factors of an acute exacerbation after lung surgery: their captions, option
// labels and points, the current choice of each, the total score and its band.
// Pure data and arithmetic; drawing and clicks live in shell/panel.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quindo {

inline constexpr int kFactorCount = 7;

// Texts are cp932 bytes; the Japanese reading stands beside each literal in risk_model.cpp.
struct RiskFactor {
  std::string_view caption;                     // also the caption of the factor's button
  std::array<std::string_view, 2> optionLabel;  // drawn when option 0 / option 1 is chosen
  unsigned points = 0;                          // what option 1 adds to the total (option 0 adds 0)
  int choice = 0;                               // 0 or 1
};

// Factor n (1..7) is factors[n - 1]. Factor 1 is the sex: choice 1 is male.
struct RiskFactorTable {
  std::array<RiskFactor, kFactorCount> factors;
};

// The sex as the equations take it: factor 1's stored choice (1 male, anything else female).
inline int SexChoice(const RiskFactorTable& table) { return table.factors[0].choice; }

// The table with its start-up choices: male, every other factor on option 0 (total 3).
RiskFactorTable MakeRiskFactorTable();

// Factor numbers outside 1..7 name no factor: SetChoice ignores them, FlipChoice returns 0.
// An option other than 0 or 1 is taken as 1. A stored choice other than 1 counts as option 0
// everywhere (the total, the flip and the drawn label alike).
void SetChoice(RiskFactorTable& table, int n, int option);
int FlipChoice(RiskFactorTable& table, int n);  // returns the new choice

// The sum of the points of the chosen options, 0..22; computed afresh on every call.
int TotalScore(const RiskFactorTable& table);

enum class ScoreBand { Low, Mid, High };

// Above 15 is High, above 10 is Mid, otherwise Low.
ScoreBand ClassifyScore(int total);

// "Low", "Mid" or "High", as the reports and the batch write the band.
std::string_view ScoreBandName(ScoreBand band);

}  // namespace quindo
