#include "risk/risk_model.h"

#include <cstddef>

namespace quindo {

namespace {

bool NamesFactor(int n) { return n >= 1 && n <= kFactorCount; }

RiskFactor& FactorAt(RiskFactorTable& table, int n) {
  return table.factors[static_cast<std::size_t>(n - 1)];
}

}  // namespace

RiskFactorTable MakeRiskFactorTable() {
  return RiskFactorTable{{{
      {"\x90\xAB\x95\xCA",        // 性別
       {"0 : \x8F\x97\x90\xAB",   // 0 : 女性
        "3 : \x92\x6A\x90\xAB"},  // 3 : 男性
       3,
       1},
      {// ステロイド使用の既往
       "\x83\x58\x83\x65\x83\x8D\x83\x43\x83\x68\x8E\x67\x97\x70\x82\xCC\x8A\xF9\x89\x9D",
       {"0 : \x82\xC8\x82\xB5",   // 0 : なし
        "3 : \x82\xA0\x82\xE8"},  // 3 : あり
       3,
       0},
      {"\x8B\x7D\x90\xAB\x91\x9D\x88\xAB\x82\xCC\x8A\xF9\x89\x9D",  // 急性増悪の既往
       {"0 : \x82\xC8\x82\xB5",                                     // 0 : なし
        "5 : \x82\xA0\x82\xE8"},                                    // 5 : あり
       5,
       0},
      {"\x8F\x70\x91\x4F\x81\x93VC",  // 術前％VC
       {"0 : >80%",
        "1 : \x81\x85"
        "80%"},  // 1 : ≦80%
       1,
       0},
      {"UIP/IPF",
       {"0 : \x82\xC8\x82\xB5",   // 0 : なし
        "4 : \x82\xA0\x82\xE8"},  // 4 : あり
       4,
       0},
      {"\x8C\x8C\x90\xB4KL-6\x92\x6C",  // 血清KL-6値
       {"0 : \x81\x85"
        "1,000U/ml",  // 0 : ≦1,000U/ml
        "2 : >1,000U/ml"},
       2,
       0},
      {"\x8F\x70\x8E\xAE",                                        // 術式
       {"0 : \x95\x94\x95\xAA\x90\xD8\x8F\x9C",                   // 0 : 部分切除
        "4 : \x8B\xE6\x88\xE6\x90\xD8\x8F\x9C\x88\xC8\x8F\xE3"},  // 4 : 区域切除以上
       4,
       0},
  }}};
}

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
  switch (band) {
    case ScoreBand::High:
      return "High";
    case ScoreBand::Mid:
      return "Mid";
    case ScoreBand::Low:
      break;
  }
  return "Low";
}

ScoreBand ClassifyScore(int total) {
  if (total > 15) return ScoreBand::High;
  if (total > 10) return ScoreBand::Mid;
  return ScoreBand::Low;
}

}  // namespace quindo
