#include "numtext/numtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace quindo {

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the first byte from i on that is not '0', eight bytes at a step where it can.
std::size_t SkipZeros(std::string_view text, std::size_t i) {
  constexpr std::uint64_t kEightZeros = 0x3030303030303030u;
  std::uint64_t word = 0;
  while (i + sizeof word <= text.size()) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (word != kEightZeros) {
      break;
    }
    i += sizeof word;
  }
  while (i < text.size() && text[i] == '0') {
    ++i;
  }
  return i;
}

// Digit values of the prefixed forms by byte, lower-case letters read as upper case; 16 marks a
// byte that is no digit of base 8 or 16.
constexpr std::array<std::uint8_t, 256> kPrefixedDigitValues = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(16);
  for (int d = 0; d < 10; ++d) {
    values['0' + d] = static_cast<std::uint8_t>(d);
  }
  for (int d = 0; d < 6; ++d) {
    values['A' + d] = static_cast<std::uint8_t>(10 + d);
    values['a' + d] = static_cast<std::uint8_t>(10 + d);
  }
  return values;
}();

unsigned PrefixedDigitValue(char c) { return kPrefixedDigitValues[static_cast<unsigned char>(c)]; }

// "&H..." / "&O..." (either case): an unsigned integer summed from its last digit, its place
// value wrapping modulo 2^64 and each product read as a signed 64-bit integer before it is added.
double PrefixedTextToNumber(std::string_view fromAmpersand) {
  if (fromAmpersand.size() < 2) {
    return 0.0;
  }
  unsigned base = 0;
  switch (fromAmpersand[1]) {
    case 'O':
    case 'o':
      base = 8;
      break;
    case 'H':
    case 'h':
      base = 16;
      break;
    default:
      return 0.0;
  }
  const std::string_view run = fromAmpersand.substr(2);
  std::size_t runEnd = 0;
  while (runEnd < run.size() && PrefixedDigitValue(run[runEnd]) < base) {
    ++runEnd;
  }
  std::uint64_t place = 1;
  double sum = 0.0;
  // Once the place value has wrapped to 0 (17th hexadecimal, 23rd octal digit), every digit
  // further left adds 0.
  for (std::size_t k = runEnd; k > 0 && place != 0; --k) {
    const std::uint64_t product = PrefixedDigitValue(run[k - 1]) * place;
    sum += static_cast<double>(static_cast<std::int64_t>(product));
    place *= base;
  }
  return sum;
}

// The scaling bounds of the digit generator, pinned to their exact doubles.
constexpr double kScaleUpBelow = 0.999999999999999;
constexpr double kScaleDownFrom = 9.99999999999999;
static_assert(std::bit_cast<std::uint64_t>(kScaleUpBelow) == 0x3FEFFFFFFFFFFFF7u);
static_assert(std::bit_cast<std::uint64_t>(kScaleDownFrom) == 0x4023FFFFFFFFFFFAu);

struct DigitsHead {
  int exponent = 0;
  bool negative = false;
};

// The most values whose digits are made side by side.
constexpr std::size_t kSideBySide = 8;

// Writes `count` digit characters of each of n values (n <= kMost) to out[j] and their exponents
// and signs to heads[j]; see DecimalDigits. Each value goes through its own sequence of
// floating-point steps, the same whatever n is; only the steps of the n values alternate, so that
// the processor can run those independent chains at once instead of waiting on one. (kMost 1 is
// the one value of NumberToText, compiled without the loops' cost.)
template <std::size_t kMost>
void FillDigitsOfEach(const double* values, std::size_t n, int count, char* const* out,
                      DigitsHead* heads) {
  std::array<double, kMost> scaled{};
  for (std::size_t j = 0; j < n; ++j) {
    for (int i = 0; i < count; ++i) {
      out[j][i] = '0';
    }
    heads[j] = DigitsHead{};
    double value = values[j];
    // Zero, NaN and the infinities keep their zeros: a scaled 0 gives 0 at every step.
    if (value == 0 || std::isnan(value)) {
      continue;
    }
    if (value < 0) {
      heads[j].negative = true;
      value *= -1;
    }
    if (std::isinf(value)) {
      continue;
    }
    heads[j].exponent = 1;
    while (value < kScaleUpBelow) {
      value *= 10;
      --heads[j].exponent;
    }
    while (value >= kScaleDownFrom) {
      value /= 10;
      ++heads[j].exponent;
    }
    // The value now lies in [0.99999999999999889, 9.99999999999999), so each digit is 0..9.
    scaled[j] = value;
  }
  for (int i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < n; ++j) {
      const int digit = static_cast<int>(scaled[j]);
      out[j][i] = static_cast<char>('0' + digit);
      scaled[j] = (scaled[j] - digit) * 10;
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    if (count > 0 && scaled[j] >= 5) {
      for (int i = count - 1; i >= 0; --i) {
        if (out[j][i] != '9') {
          ++out[j][i];
          break;
        }
        out[j][i] = '0';
      }
    }
  }
}

// Writes an exponent magnitude n (0..999; a finite double needs at most 324) with two digits,
// or three when it has three or threeDigits is set, and returns the position after them.
char* WriteExponentDigits(char* p, int n, bool threeDigits) {
  if (threeDigits || n >= 100) {
    *p++ = static_cast<char>('0' + n / 100);
  }
  *p++ = static_cast<char>('0' + n / 10 % 10);
  *p++ = static_cast<char>('0' + n % 10);
  return p;
}

constexpr int kShownDigits = 15;

// The text of a value from its fifteen digits: see NumberToText.
std::string TextOfDigits(double value, const char* digits, const DigitsHead& head) {
  if (std::isinf(value)) {
    return value < 0 ? "-inf" : "inf";
  }
  const int e = head.exponent;

  // Longest: "-0.000" and fifteen digits (21), or "-d.dddddddddddddde-324" (22).
  char text[24];
  char* p = text;
  if (head.negative) {
    *p++ = '-';
  }
  if (e > kShownDigits || e < -3) {
    *p++ = digits[0];
    *p++ = '.';
    for (int k = 1; k < kShownDigits; ++k) {
      *p++ = digits[k];
    }
    *p++ = 'e';
    const int shown = e - 1;
    if (shown >= 0) {
      *p++ = '+';
      p = WriteExponentDigits(p, shown, true);
    } else {
      *p++ = '-';
      p = WriteExponentDigits(p, -shown, false);
    }
    return std::string(text, p);
  }

  if (e >= 1) {
    for (int k = 0; k < e; ++k) {
      *p++ = digits[k];
    }
    *p++ = '.';
    for (int k = e; k < kShownDigits; ++k) {
      *p++ = digits[k];
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int k = 0; k < -e; ++k) {
      *p++ = '0';
    }
    for (int k = 0; k < kShownDigits; ++k) {
      *p++ = digits[k];
    }
  }
  while (p[-1] == '0') {
    --p;
  }
  if (p[-1] == '.') {
    --p;
  }
  return std::string(text, p);
}

}  // namespace

double TextToNumber(std::string_view text) {
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size && (text[i] == ' ' || text[i] == '\t')) {
    ++i;
  }
  if (i < size && text[i] == '&') {
    return PrefixedTextToNumber(text.substr(i));
  }
  bool negative = false;
  if (i < size && text[i] == '-') {
    negative = true;
    ++i;
  } else if (i < size && text[i] == '+') {
    ++i;
  }

  // Leading zeros add nothing at any place, and the place values count from the right.
  i = SkipZeros(text, i);
  const std::size_t runStart = i;
  while (i < size && IsDecimalDigit(text[i])) {
    ++i;
  }
  double sum = 0.0;
  double place = 1.0;
  std::size_t k = i;
  for (; k > runStart && !std::isinf(place); --k) {
    const int digit = text[k - 1] - '0';
    // A 0 adds nothing.
    if (digit != 0) {
      sum += digit * place;
    }
    place *= 10;
  }
  if (k > runStart) {
    // Digits remain from the 310th place on, where the place value is infinite. A 0 there adds
    // nothing, but the first of them is not 0 (leading zeros were skipped): the sum is infinite.
    sum = std::numeric_limits<double>::infinity();
  }

  if (i < size && text[i] == '.') {
    ++i;
    double divisor = 10.0;
    // Once the divisor is infinite every further digit adds 0.
    for (; i < size && IsDecimalDigit(text[i]) && !std::isinf(divisor); ++i) {
      const int digit = text[i] - '0';
      if (digit != 0) {
        sum += digit / divisor;
      }
      divisor *= 10;
    }
  }

  if (negative) {
    sum *= -1;
  }
  return sum;
}

DecimalDigitsResult DecimalDigits(double value, int count) {
  DecimalDigitsResult result;
  if (count > 0) {
    result.digits.resize(static_cast<std::size_t>(count));
  }
  char* const digits = result.digits.data();
  DigitsHead head;
  FillDigitsOfEach<1>(&value, 1, count, &digits, &head);
  result.exponent = head.exponent;
  result.negative = head.negative;
  return result;
}

std::string NumberToText(double value) {
  char digits[kShownDigits];
  char* const out = digits;
  DigitsHead head;
  FillDigitsOfEach<1>(&value, 1, kShownDigits, &out, &head);
  return TextOfDigits(value, digits, head);
}

void NumberToTexts(const double* values, std::size_t n, std::string* texts) {
  for (std::size_t first = 0; first < n; first += kSideBySide) {
    const std::size_t count = std::min(kSideBySide, n - first);
    std::array<std::array<char, kShownDigits>, kSideBySide> digits;
    std::array<char*, kSideBySide> out;
    for (std::size_t j = 0; j < count; ++j) out[j] = digits[j].data();
    std::array<DigitsHead, kSideBySide> heads;
    FillDigitsOfEach<kSideBySide>(values + first, count, kShownDigits, out.data(), heads.data());
    for (std::size_t j = 0; j < count; ++j) {
      texts[first + j] = TextOfDigits(values[first + j], digits[j].data(), heads[j]);
    }
  }
}

}  // namespace quindo
