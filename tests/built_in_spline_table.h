// The spline table as the program loads it, made once for the tests that compute predictions.
#pragma once

#include "vc/spline_table.h"

namespace quindo {

inline const SplineTable& BuiltInSplineTable() {
  static const SplineTable table = [] {
    SplineTable t;
    LoadSplineTable(t);
    return t;
  }();
  return table;
}

}  // namespace quindo
