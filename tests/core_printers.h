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

// names[i] is the name of the enumerator of value i; any other value prints as Type(value).
template <typename Enum, std::size_t N>
void PrintEnumerator(Enum value, std::string_view type,
                     const std::array<std::string_view, N>& names, std::ostream* out) {
  const auto i = static_cast<std::size_t>(value);
  if (i < N) {
    *out << names[i];
  } else {
    *out << type << '(' << static_cast<long long>(value) << ')';
  }
}

inline void PrintTo(ScoreBand band, std::ostream* out) {
  std::array<std::string_view, kScoreBands.size()> names;
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kScoreBands[i].name;
  PrintEnumerator(band, "ScoreBand", names, out);
}

inline void PrintTo(VcEquation equation, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"Jrs2014"sv, "Jrs2001"sv, "Baldwin"sv};
  PrintEnumerator(equation, "VcEquation", kNames, out);
}

inline void PrintTo(MeasurementField field, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"Age"sv, "Height"sv, "Vc"sv};
  PrintEnumerator(field, "MeasurementField", kNames, out);
}

inline void PrintTo(RangeVerdict verdict, std::ostream* out) {
  using namespace std::string_view_literals;
  constexpr std::array kNames = {"Accept"sv, "Clear"sv, "Reject"sv};
  PrintEnumerator(verdict, "RangeVerdict", kNames, out);
}

}  // namespace quindo
