// The columns of the batch: the names and captions a header may give for each value it reads,
// and the result columns it appends, in their order.
#pragma once

#include <array>
#include <string_view>

#include "risk/risk_model.h"

namespace quindo {

inline constexpr int kMeasurementCount = 3;

// The captions of the window's measurement fields, as cp932 bytes; a header may name a column by
// them (the factor captions come from the model).
inline constexpr std::string_view kAgeCaption = "\x94\x4E\x97\xEE";         // 年齢
inline constexpr std::string_view kHeightCaption = "\x90\x67\x92\xB7(cm)";  // 身長(cm)
inline constexpr std::string_view kVcCaption = "\x82\x75\x82\x62(cc)";      // ＶＣ(cc)

struct ColumnName {
  std::string_view name;     // lower case ASCII
  std::string_view caption;  // cp932, the window's caption (factor captions come from the model)
};

// Index 0..2: age, height, VC; 3..9: factors 1..7.
inline constexpr std::array<ColumnName, kMeasurementCount + kFactorCount> kColumnNames = {{
    {"age", kAgeCaption},
    {"height", kHeightCaption},
    {"vc", kVcCaption},
    {"sex", {}},
    {"steroid", {}},
    {"ae_history", {}},
    {"vc_le_80", {}},
    {"uip_ipf", {}},
    {"kl6_gt_1000", {}},
    {"surgery", {}},
}};

// "error" holds what was wrong with the row's input (the exit code counts those rows);
// "not_computed" why a result is empty though the input was right (an age an equation does not
// cover).
inline constexpr std::array<std::string_view, 15> kResultColumns = {"score",
                                                                    "band",
                                                                    "jrs2014_pred_ml",
                                                                    "jrs2014_pct",
                                                                    "jrs2014_above_80",
                                                                    "jrs2001_pred_ml",
                                                                    "jrs2001_pct",
                                                                    "jrs2001_above_80",
                                                                    "baldwin_pred_ml",
                                                                    "baldwin_pct",
                                                                    "baldwin_above_80",
                                                                    "jrs2014_lln_ml",
                                                                    "jrs2014_z",
                                                                    "error",
                                                                    "not_computed"};

}  // namespace quindo
