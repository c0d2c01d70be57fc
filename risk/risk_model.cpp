#include "risk/risk_model.h"

#include <cstddef>

namespace quindo {

namespace {

bool NamesFactor(int n) { return n >= 1 && n <= kFactorCount; }

RiskFactor& FactorAt(RiskFactorTable& table, int n) {
  return table.factors[static_cast<std::size_t>(n - 1)];
}

}  // namespace

RiskFactorTable MakeRiskFactorTable() { return RiskFactorTable{kStartUpFactors}; }

void SetChoice(RiskFactorTable& table, int n, int option) {
  if (!NamesFactor(n)) return;
  FactorAt(table, n).choice = option == 0 ? 0 : 1;
}

int FlipChoice(RiskFactorTable& table, int n) {
  if (!NamesFactor(n)) return 0;
  RiskFactor& factor = FactorAt(table, n);
  factor.choice = factor.choice == 1 ? 0 : 1;
  return factor.choice;
}

int TotalScore(const RiskFactorTable& table) {
  int total = 0;
  for (const RiskFactor& factor : table.factors) {
    if (factor.choice == 1) total += static_cast<int>(factor.points);
  }
  return total;
}

std::string_view ScoreBandName(ScoreBand band) {
  const auto i = static_cast<std::size_t>(band);
  return i < kScoreBands.size() ? kScoreBands[i].name : kScoreBands.front().name;
}

ScoreBand ClassifyScore(int total) {
  for (auto row = kScoreBands.rbegin(); row != kScoreBands.rend(); ++row) {
    if (total >= row->lowest) return row->band;
  }
  return kScoreBands.front().band;
}

}  // namespace quindo
