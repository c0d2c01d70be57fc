// NumberToText on any 8 bytes read as a little-endian double: the text is short, uses only the
// number alphabet, keeps the fixed or exponent shape, reads back within fifteen digits, and is the
// same when made side by side with other values (NumberToTexts).
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/numtext.h"
#include "tests/fuzz/fuzz_check.h"

namespace quindo {
namespace {

// How far a text may lie from the value it shows, relative to the value. With u = 2^-53 (half
// the distance from 1 to the next double), a value becomes digits and back in four steps:
//  1. Scaling into [0.999999999999999, 9.99999999999999) takes n multiplications or divisions by
//     10, each rounded once, so the scaled value is within (1 + u)^n - 1 of exact. The fixed form
//     needs at most 14 divisions (up to 10^15) or 4 multiplications (down to 0.0001) plus one.
//  2. Each digit is peeled with an exact subtraction and a rounded product below 10, off by at
//     most 2^-50 at the digit's place: below 2^-50 / 9 (1e-16) for all digits together.
//  3. Rounding half up at the fifteenth digit moves the digits by at most half a unit of it, 5e-15
//     of a scaled value that is at least 0.999999999999999: with step 2, at most 5.1e-15.
//  4. TextToNumber sums the integer part exactly (under 10^15 < 2^53) and adds each of at most 15
//     fraction digits with one rounded division and one rounded addition of same-signed terms:
//     within 16u of the text.
// Together, for the fixed form: 5.1e-15 + (15 + 16)u plus products of these terms (below 1e-28);
// 5.1e-15 + 32u = 8.66e-15 bounds it. A bare 5e-15 is too tight: the roundings of step 1 come on
// top of the fifteen-digit rounding, and 0.0010162516132851151 shows as "0.00101625161328511",
// 5.5e-15 below it (the nearest fifteen digits would end in 512).
constexpr double kUnitRoundoff = DBL_EPSILON / 2;
constexpr double kDigitRounding = 5.1e-15;
constexpr double kFixedFormBound = kDigitRounding + 32 * kUnitRoundoff;

// The exponent form is read back here as mantissa x 10^exponent in long double (a few units of
// 2^-64), its mantissa as above (one integer digit and 14 fraction digits: within 15u), and its
// scaling takes up to |exponent| + 2 operations (a product that stays subnormal is exact).
double ExponentFormBound(int exponent) {
  const int scalings = (exponent < 0 ? -exponent : exponent) + 2;
  return kDigitRounding + (scalings + 16) * kUnitRoundoff;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "-?(0|[1-9][0-9]*)(.[0-9]*[1-9])?" with at most 15 significant digits.
bool IsFixedForm(std::string_view text) {
  std::size_t i = text.starts_with('-') ? 1 : 0;
  const std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  const std::size_t intLength = i - intStart;
  if (intLength == 0 || (intLength > 1 && text[intStart] == '0')) return false;
  if (i < text.size()) {
    if (text[i] != '.') return false;
    ++i;
    const std::size_t fractionStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i != text.size() || i == fractionStart || text[i - 1] == '0') return false;
  }
  int significant = 0;
  bool leading = true;
  for (const char c : text.substr(intStart)) {
    if (!IsDigit(c) || (leading && c == '0')) continue;
    leading = false;
    ++significant;
  }
  return significant <= 15;
}

struct ExponentForm {
  bool valid = false;
  std::string_view mantissa;  // "-d.dddddddddddddd"
  int exponent = 0;
};

// "-?[1-9].[0-9]{14}e(+[0-9]{3,}|-[0-9]{2,})".
ExponentForm ReadExponentForm(std::string_view text) {
  ExponentForm form;
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) return form;
  const std::string_view mantissa = text.substr(0, e);
  const std::size_t lead = mantissa.starts_with('-') ? 1 : 0;
  if (mantissa.size() != lead + 16 || mantissa[lead] < '1' || mantissa[lead] > '9' ||
      mantissa[lead + 1] != '.') {
    return form;
  }
  for (std::size_t k = lead + 2; k < mantissa.size(); ++k) {
    if (!IsDigit(mantissa[k])) return form;
  }
  const std::string_view tail = text.substr(e + 1);
  if (tail.size() < 3 || (tail[0] != '+' && tail[0] != '-')) return form;
  const std::string_view digits = tail.substr(1);
  if (digits.size() < (tail[0] == '+' ? 3u : 2u) || digits.size() > 4) return form;
  int magnitude = 0;
  for (const char c : digits) {
    if (!IsDigit(c)) return form;
    magnitude = magnitude * 10 + (c - '0');
  }
  form.valid = true;
  form.mantissa = mantissa;
  form.exponent = tail[0] == '-' ? -magnitude : magnitude;
  return form;
}

void CheckValue(double value, std::string_view detail) {
  const std::string text = NumberToText(value);
  const std::string shown = fuzz::Printable(text) + "\" for bytes \"" + std::string(detail);
  QUINDO_FUZZ_CHECK(!text.empty() && text.size() <= 22, shown);

  // Made side by side with other values, at any place of a group, the text is the same.
  const std::array<double, 9> others = {value * 3, -value, 0.0,  value / 7,   1.0 / 3,
                                        1e300,     5e-324, -1.5, value * 1e-5};
  for (std::size_t place = 0; place < others.size(); ++place) {
    std::array<double, 9> group = others;
    group[place] = value;
    std::array<std::string, 9> texts;
    NumberToTexts(group.data(), group.size(), texts.data());
    QUINDO_FUZZ_CHECK(texts[place] == text, shown);
  }

  if (std::isinf(value)) {
    QUINDO_FUZZ_CHECK(text == (value < 0 ? "-inf" : "inf"), shown);
    return;
  }
  if (std::isnan(value) || value == 0) {
    QUINDO_FUZZ_CHECK(text == "0", shown);
    return;
  }
  for (const char c : text) {
    QUINDO_FUZZ_CHECK(IsDigit(c) || c == '.' || c == 'e' || c == '+' || c == '-', shown);
  }
  QUINDO_FUZZ_CHECK(text.starts_with('-') == (value < 0), shown);

  const double magnitude = std::fabs(value);
  if (text.find('e') == std::string::npos) {
    QUINDO_FUZZ_CHECK(IsFixedForm(text), shown);
    QUINDO_FUZZ_CHECK(std::isnormal(value) && magnitude >= 9.9e-5 && magnitude < 1.0000001e15,
                      shown);
    const double back = TextToNumber(text);
    QUINDO_FUZZ_CHECK(std::fabs(back - value) <= kFixedFormBound * magnitude, shown);
    return;
  }

  const ExponentForm form = ReadExponentForm(text);
  QUINDO_FUZZ_CHECK(form.valid, shown);
  QUINDO_FUZZ_CHECK(form.exponent >= 15 || form.exponent <= -5, shown);
  const long double back = static_cast<long double>(TextToNumber(form.mantissa)) *
                           std::pow(10.0L, static_cast<long double>(form.exponent));
  const long double exact = value;
  QUINDO_FUZZ_CHECK(
      std::fabs(back - exact) <=
          static_cast<long double>(ExponentFormBound(form.exponent)) * std::fabs(exact),
      shown);
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 8> bytes{};
  for (std::size_t k = 0; k < bytes.size() && k < size; ++k) bytes[k] = data[k];
  std::uint64_t bits = 0;
  for (std::size_t k = bytes.size(); k > 0; --k) bits = (bits << 8) | bytes[k - 1];
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  quindo::CheckValue(std::bit_cast<double>(bits), quindo::fuzz::Printable(raw));
  return 0;
}
