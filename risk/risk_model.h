// The risk factors of an acute exacerbation after lung surgery (their captions, option labels,
// points and start-up choices, one table), the current choice of each, the total score and the
// table of its bands. Pure data and arithmetic; drawing and clicks live in shell/panel.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quindo {

// Texts are cp932 bytes, the Japanese reading beside each literal.
struct RiskFactor {
  std::string_view caption;                     // also the caption of the factor's button
  std::array<std::string_view, 2> optionLabel;  // drawn when option 0 / option 1 is chosen
  unsigned points = 0;                          // what option 1 adds to the total (option 0 adds 0)
  int choice = 0;                               // 0 or 1
};

// Every factor in its order, with its start-up choice: male, every other factor on option 0
// (total 3). Factor 1 is the sex: choice 1 is male. The number of factors is this table's.
inline constexpr std::array kStartUpFactors = {
    RiskFactor{"\x90\xAB\x95\xCA",        // 性別
               {"0 : \x8F\x97\x90\xAB",   // 0 : 女性
                "3 : \x92\x6A\x90\xAB"},  // 3 : 男性
               3,
               1},
    RiskFactor{// ステロイド使用の既往
               "\x83\x58\x83\x65\x83\x8D\x83\x43\x83\x68\x8E\x67\x97\x70\x82\xCC\x8A\xF9\x89\x9D",
               {"0 : \x82\xC8\x82\xB5",   // 0 : なし
                "3 : \x82\xA0\x82\xE8"},  // 3 : あり
               3,
               0},
    RiskFactor{"\x8B\x7D\x90\xAB\x91\x9D\x88\xAB\x82\xCC\x8A\xF9\x89\x9D",  // 急性増悪の既往
               {"0 : \x82\xC8\x82\xB5",                                     // 0 : なし
                "5 : \x82\xA0\x82\xE8"},                                    // 5 : あり
               5,
               0},
    RiskFactor{"\x8F\x70\x91\x4F\x81\x93VC",  // 術前％VC
               {"0 : >80%",
                "1 : \x81\x85"
                "80%"},  // 1 : ≦80%
               1,
               0},
    RiskFactor{"UIP/IPF",
               {"0 : \x82\xC8\x82\xB5",   // 0 : なし
                "4 : \x82\xA0\x82\xE8"},  // 4 : あり
               4,
               0},
    RiskFactor{"\x8C\x8C\x90\xB4KL-6\x92\x6C",  // 血清KL-6値
               {"0 : \x81\x85"
                "1,000U/ml",  // 0 : ≦1,000U/ml
                "2 : >1,000U/ml"},
               2,
               0},
    RiskFactor{"\x8F\x70\x8E\xAE",                                        // 術式
               {"0 : \x95\x94\x95\xAA\x90\xD8\x8F\x9C",                   // 0 : 部分切除
                "4 : \x8B\xE6\x88\xE6\x90\xD8\x8F\x9C\x88\xC8\x8F\xE3"},  // 4 : 区域切除以上
               4,
               0},
};

inline constexpr int kFactorCount = static_cast<int>(kStartUpFactors.size());

// The highest total: every factor on option 1.
inline constexpr int kHighestScore = [] {
  int total = 0;
  for (const RiskFactor& factor : kStartUpFactors) total += static_cast<int>(factor.points);
  return total;
}();

// Factor n (1..kFactorCount) is factors[n - 1].
struct RiskFactorTable {
  std::array<RiskFactor, kFactorCount> factors;
};

// The sex as the equations take it: factor 1's stored choice (1 male, anything else female).
inline int SexChoice(const RiskFactorTable& table) { return table.factors[0].choice; }

// The table with its start-up choices (kStartUpFactors).
RiskFactorTable MakeRiskFactorTable();

// Factor numbers outside 1..kFactorCount name no factor: SetChoice ignores them, FlipChoice
// returns 0. An option other than 0 or 1 is taken as 1. A stored choice other than 1 counts as
// option 0 everywhere (the total, the flip and the drawn label alike).
void SetChoice(RiskFactorTable& table, int n, int option);
int FlipChoice(RiskFactorTable& table, int n);  // returns the new choice

// The sum of the points of the chosen options, 0..kHighestScore; computed afresh on every call.
int TotalScore(const RiskFactorTable& table);

enum class ScoreBand { Low, Mid, High };

struct ScoreBandRow {
  ScoreBand band;
  int lowest;             // the lowest total in the band
  std::string_view name;  // as the reports and the batch write the band
};

// The bands from the lowest up: a total is in the last band whose lowest it reaches; the first
// band also takes any total below its lowest.
inline constexpr std::array kScoreBands = {
    ScoreBandRow{ScoreBand::Low, 0, "Low"},
    ScoreBandRow{ScoreBand::Mid, 11, "Mid"},
    ScoreBandRow{ScoreBand::High, 16, "High"},
};

inline constexpr bool ScoreBandsInOrder() {
  for (std::size_t i = 0; i < kScoreBands.size(); ++i) {
    if (kScoreBands[i].band != static_cast<ScoreBand>(i)) return false;
    if (i > 0 && kScoreBands[i].lowest <= kScoreBands[i - 1].lowest) return false;
  }
  return true;
}
static_assert(ScoreBandsInOrder(),
              "the bands stand in the order of ScoreBand, each above the last");
static_assert(kScoreBands.front().lowest == 0, "the first band starts at the lowest total, 0");
static_assert(kScoreBands.back().lowest <= kHighestScore,
              "every band holds a total the factors give");

ScoreBand ClassifyScore(int total);

// The band's name in kScoreBands: "Low", "Mid" or "High" (a value that names no band: "Low").
std::string_view ScoreBandName(ScoreBand band);

}  // namespace quindo
