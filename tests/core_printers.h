// How GoogleTest prints the core's enums in a failure: by the enumerator's name ("High"), not
// as bytes. Include it in every test file that compares them, so that all files print alike.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string_view>

#include "input/field_rules.h"
#include "risk/risk_model.h"
#include "vc/vc_text.h"

namespace quindo {

// An enum's name and the names of its enumerators, names[i] that of the value i.
template <std::size_t N>
struct EnumeratorNames {
  std::string_view type;
  std::array<std::string_view, N> names;
};

constexpr auto NamesOf(ScoreBand) {
  EnumeratorNames<kScoreBands.size()> names{"ScoreBand", {}};
  for (std::size_t i = 0; i < kScoreBands.size(); ++i) names.names[i] = kScoreBands[i].name;
  return names;
}
constexpr auto NamesOf(MeasurementField) {
  return EnumeratorNames<3>{"MeasurementField", {"Age", "Height", "Vc"}};
}
constexpr auto NamesOf(RangeVerdict) {
  return EnumeratorNames<3>{"RangeVerdict", {"Accept", "Clear", "Reject"}};
}

// Every enum with a NamesOf here or in tests/shell/shell_printers.h prints its enumerator's
// name; a value that names none prints as Type(value).
template <typename T>
requires requires(const T& value) { NamesOf(value); }
void PrintTo(const T& value, std::ostream* out) {
  const auto names = NamesOf(value);
  const auto i = static_cast<std::size_t>(value);
  if (i < names.names.size()) {
    *out << names.names[i];
  } else {
    *out << names.type << '(' << static_cast<long long>(value) << ')';
  }
}

}  // namespace quindo
