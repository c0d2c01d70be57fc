#include "numtext/numtext.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace quindo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

std::string Exact(double v) {
  std::ostringstream out;
  out << std::setprecision(17) << v << " (0x" << std::hex << Bits(v) << ")";
  return out.str();
}

// Bit-for-bit equality, so that 0 and -0, and neighbouring doubles, are told apart.
void ExpectSameDouble(double expected, double actual, std::string_view what) {
  EXPECT_EQ(Bits(expected), Bits(actual))
      << "for " << what << ": expected " << Exact(expected) << ", got " << Exact(actual);
}

struct ParseCase {
  std::string_view text;
  double expected;
};

TEST(TextToNumber, ReadsTheLeadingDecimalAndIgnoresTheRest) {
  const ParseCase cases[] = {
      {"", 0.0},
      {"   ", 0.0},
      {"abc", 0.0},
      {"\x82\x50\x82\x51", 0.0},  // full-width "１２" in cp932
      {"  \t42abc", 42.0},
      {"\n5", 0.0},  // only blanks and tabs are skipped
      {"45", 45.0},
      {"170.5", 170.5},
      {"+7", 7.0},
      {"-12.5", -12.5},
      {"+-5", 0.0},
      {"-", -0.0},
      {"-0", -0.0},
      {"--5", -0.0},
      {"- 5", -0.0},
      {"-.", -0.0},
      {".", 0.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"5.", 5.0},
      {"1.2.3", 1.2},
      {"1e5", 1.0},
      {"1,000", 1.0},
      {"12 34", 12.0},
      {"007", 7.0},
      {"-187", -187.0},
      {"-1029.9694", -1029.9694},
      {"9007199254740993", 9007199254740992.0},  // the integer part is summed in doubles
      {std::string_view("12\0"
                        "34",
                        5),
       12.0},  // a NUL byte ends the number
      {std::string_view("\0"
                        "5",
                        2),
       0.0},
  };
  for (const ParseCase& c : cases) {
    ExpectSameDouble(c.expected, TextToNumber(c.text), c.text);
  }
}

TEST(TextToNumber, DigitByDigitSumsDecideTheLastBit) {
  struct OrderCase {
    std::string_view text;
    double expected;  // what the digit-by-digit sum gives
    double nearest;   // the double nearest to the decimal
  };
  const OrderCase cases[] = {
      {"0.12", 0.12000000000000001, 0.12},
      {"0.15", 0.15000000000000002, 0.15},
      {"1.15", 1.1500000000000001, 1.15},
      {"0.33", 0.32999999999999996, 0.33},
      {"0.029", 0.028999999999999998, 0.029},
      // Rightmost digit first: neither the nearest double nor a left-to-right sum (...264).
      {"99205756645593239", 99205756645593248.0, 99205756645593232.0},
      // The place value 10^23 comes from repeated products, one unit below the nearest double.
      {"300000000000000000000000", 2.9999999999999997e+23, 3e+23},
      {"123456789012345678901234567", 1.2345678901234566e+26, 1.2345678901234568e+26},
      // Product and sum rounded one by one; a fused multiply-add would give the nearest here.
      {"5290420526111144057950055", 5.290420526111143e+24, 5.290420526111144e+24},
  };
  for (const OrderCase& c : cases) {
    ASSERT_NE(Bits(c.expected), Bits(c.nearest)) << c.text;
    ExpectSameDouble(c.expected, TextToNumber(c.text), c.text);
  }
}

TEST(TextToNumber, OneDecimalBelow300IsTheNearestDouble) {
  for (int whole = 0; whole < 300; ++whole) {
    for (int tenth = 0; tenth < 10; ++tenth) {
      const std::string text = std::to_string(whole) + "." + std::to_string(tenth);
      // An exact integer divided once is correctly rounded: the nearest double to the decimal.
      const double nearest = (whole * 10 + tenth) / 10.0;
      ExpectSameDouble(nearest, TextToNumber(text), text);
      ExpectSameDouble(-nearest, TextToNumber("-" + text), "-" + text);
    }
  }
}

TEST(TextToNumber, PrefixedHexAndOctalIntegers) {
  const ParseCase cases[] = {
      {"&H1F", 31.0},
      {"&hff", 255.0},
      {"&hFf", 255.0},
      {"&O17", 15.0},
      {"&o8", 0.0},
      {"&H1G", 1.0},
      {" &H10", 16.0},
      {"\t&O10", 8.0},
      {"&", 0.0},
      {"&H", 0.0},
      {"&O", 0.0},
      {"&X1", 0.0},
      {"&H-1", 0.0},
      {"&H1.5", 1.0},
      {"+&H10", 0.0},
      {"-&H10", -0.0},
      {std::string_view("&H1\0"
                        "F",
                        5),
       1.0},
      // Thirteen hexadecimal digits are exact.
      {"&HFFFFFFFFFFFFF", 4503599627370495.0},
      // A 16th hex digit of 8 or more makes its product negative.
      {"&H8000000000000000", -9223372036854775808.0},
      {"&HC000000000000000", -4611686018427387904.0},
      {"&H7000000000000000", 8070450532247928832.0},
      // From the 17th hex digit on the place value has wrapped to 0.
      {"&H10000000000000001", 1.0},
      {"&HF0000000000000000", 0.0},
      // Octal: the 22nd digit's place value is 2^63, so only an odd digit there counts,
      // negatively; from the 23rd digit on nothing is added.
      {"&O1000000000000000000000", -9223372036854775808.0},
      {"&O3000000000000000000000", -9223372036854775808.0},
      {"&O2000000000000000000000", 0.0},
      {"&O100000000000000000000", 1152921504606846976.0},
      {"&O10000000000000000000007", 7.0},
      {"&O777777777777777777", 18014398509481983.0},
  };
  for (const ParseCase& c : cases) {
    ExpectSameDouble(c.expected, TextToNumber(c.text), c.text);
  }
}

TEST(TextToNumber, LongDigitRunsNeverGiveNaN) {
  const std::string zeros310(310, '0');
  const std::string oneThen308Zeros = "1" + std::string(308, '0');
  const std::string oneThen309Zeros = "1" + std::string(309, '0');
  struct LongCase {
    std::string text;
    double expected;
  };
  const LongCase cases[] = {
      // Place values from the 310th digit on are infinite; zeros there add nothing.
      {zeros310, 0.0},
      {"-" + zeros310, -0.0},
      {std::string(400, '0') + "5", 5.0},
      {std::string(400, '0') + "1.25", 1.25},
      {oneThen309Zeros, kInf},
      {"-" + oneThen309Zeros, -kInf},
      {oneThen309Zeros + ".5", kInf},
      {"0." + std::string(400, '0') + "7", 0.0},
      {"3." + std::string(500, '0'), 3.0},
  };
  for (const LongCase& c : cases) {
    ExpectSameDouble(c.expected, TextToNumber(c.text), c.text.substr(0, 12));
  }

  const double big = TextToNumber(oneThen308Zeros);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_GT(big, 9.9e307);

  const double longFraction = TextToNumber("0." + std::string(1000, '9'));
  EXPECT_FALSE(std::isnan(longFraction));
  EXPECT_NEAR(1.0, longFraction, 1e-15);
}

TEST(TextToNumber, HundredThousandCharacterTexts) {
  constexpr std::size_t kLength = 100000;
  ExpectSameDouble(kInf, TextToNumber(std::string(kLength, '9')), "100000 nines");
  ExpectSameDouble(0.0, TextToNumber(std::string(kLength, '0')), "100000 zeros");
  ExpectSameDouble(0.0, TextToNumber(std::string(kLength, ' ')), "100000 blanks");
  ExpectSameDouble(-0.0, TextToNumber("-" + std::string(kLength, '0')), "- and 100000 zeros");
  ExpectSameDouble(42.0, TextToNumber(std::string(kLength, ' ') + "42"), "blanks then 42");
  ExpectSameDouble(5.0, TextToNumber(std::string(kLength, '0') + "5"), "zeros then 5");

  const double third = TextToNumber("0." + std::string(kLength, '3'));
  EXPECT_NEAR(1.0 / 3.0, third, 1e-15);

  // Digits beyond the 16th hexadecimal place add nothing, however many there are.
  const double sixteenF = TextToNumber("&H" + std::string(16, 'F'));
  ExpectSameDouble(sixteenF, TextToNumber("&H" + std::string(kLength, 'F')), "100000 F");
  ExpectSameDouble(sixteenF, TextToNumber("&h" + std::string(kLength, 'f')), "100000 f");
  const double twentyTwoSevens = TextToNumber("&O" + std::string(22, '7'));
  ExpectSameDouble(twentyTwoSevens, TextToNumber("&O" + std::string(kLength, '7')), "100000 7");
}

struct FormatCase {
  double value;
  std::string_view text;
};

TEST(NumberToText, FixedAndExponentForms) {
  const FormatCase cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-1.0, "-1"},
      {12.5, "12.5"},
      {-0.25, "-0.25"},
      {78.125, "78.125"},
      {85.3, "85.3"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {1.0 / 7.0, "0.142857142857143"},
      {1.0000000000000002, "1"},
      {100.00000000000001, "100"},
      {123456.7891234567, "123456.789123457"},
      {1e14, "100000000000000"},
      {123456789012345.6, "123456789012346"},
      {1e15, "1.00000000000000e+015"},
      {1234567890123456.0, "1.23456789012346e+015"},
      {-1.23456e22, "-1.23456000000000e+022"},
      {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
      {-std::numeric_limits<double>::max(), "-1.79769313486232e+308"},
      {0.01, "0.01"},
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {0.000999999, "0.000999999"},
      {1.0 / 3000.0, "0.000333333333333333"},
      {-1.0 / 3000.0, "-0.000333333333333333"},
      {0.00001, "1.00000000000000e-05"},
      {0.000025, "2.50000000000000e-05"},
      {-1e-7, "-1.00000000000000e-07"},
      {1e-10, "1.00000000000000e-10"},
      {1e-100, "1.00000000000000e-100"},
      {1e-300, "1.00000000000000e-300"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247e-324"},
      {999999999999999.0, "1.00000000000000e+015"},
      {99.9999999999999, "100"},
      {0.999999999999999, "1"},
      {9.99999999999999e-7, "9.99999999999999e-07"},
      // Values the calculator shows.
      {45.0, "45"},
      {4395.4, "4395.4"},
      {2841.7, "2841.7"},
      {91.0, "91"},
      {104.16, "104.16"},
      {4356.999999999999, "4357"},
      {3310.4999999999995, "3310.5"},
      {22.0, "22"},
  };
  for (const FormatCase& c : cases) {
    EXPECT_EQ(c.text, NumberToText(c.value)) << "for " << Exact(c.value);
  }
}

TEST(NumberToText, NotFiniteValues) {
  EXPECT_EQ("inf", NumberToText(kInf));
  EXPECT_EQ("-inf", NumberToText(-kInf));
  EXPECT_EQ("0", NumberToText(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ("0", NumberToText(-std::numeric_limits<double>::quiet_NaN()));
}

TEST(DecimalDigits, DigitsExponentAndSign) {
  struct DigitsCase {
    double value;
    int count;
    std::string_view digits;
    int exponent;
    bool negative;
  };
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const DigitsCase cases[] = {
      {0.0, 15, "000000000000000", 0, false},
      {-0.0, 15, "000000000000000", 0, false},
      {kNaN, 15, "000000000000000", 0, false},
      {kInf, 15, "000000000000000", 0, false},
      {-kInf, 15, "000000000000000", 0, true},
      {-kInf, 3, "000", 0, true},
      {1.0, 15, "100000000000000", 1, false},
      {9.5, 15, "950000000000000", 1, false},
      {-0.25, 15, "250000000000000", 0, true},
      {0.5, 15, "500000000000000", 0, false},
      {1234.5, 15, "123450000000000", 4, false},
      // Half up on what is left after the last digit, with the carry running left.
      {0.125, 3, "125", 0, false},
      {0.125, 2, "13", 0, false},
      {0.19921875, 3, "199", 0, false},
      {0.19921875, 2, "20", 0, false},
      {2.0 / 3.0, 3, "667", 0, false},
      // Fifteen leading nines whose scaled value ends below 1 carry into a leading 0.
      {0.999999999999999, 15, "100000000000000", 1, false},
      {999999999999999.0, 15, "100000000000000", 16, false},
      {9.99999999999999e-7, 15, "999999999999999", -6, false},
      {1e-300, 15, "100000000000000", -299, false},
  };
  for (const DigitsCase& c : cases) {
    const DecimalDigitsResult r = DecimalDigits(c.value, c.count);
    EXPECT_EQ(c.digits, r.digits) << "for " << Exact(c.value) << " count " << c.count;
    EXPECT_EQ(c.exponent, r.exponent) << "for " << Exact(c.value) << " count " << c.count;
    EXPECT_EQ(c.negative, r.negative) << "for " << Exact(c.value) << " count " << c.count;
  }
}

// Finite normal doubles with a sign and a binary exponent drawn from [minExp, maxExp].
double RandomNormal(std::mt19937_64& rng, int minExp, int maxExp) {
  const std::uint64_t span = static_cast<std::uint64_t>(maxExp - minExp + 1);
  const std::uint64_t biased = static_cast<std::uint64_t>(minExp + 1023) + rng() % span;
  const std::uint64_t bits = (rng() & 0x800FFFFFFFFFFFFFu) | (biased << 52);
  return std::bit_cast<double>(bits);
}

int SignificantDigits(std::string_view text) {
  int count = 0;
  bool leading = true;
  for (char c : text) {
    if (c == 'e') {
      break;
    }
    if (c >= '1' && c <= '9') {
      leading = false;
    }
    if (c >= '0' && c <= '9' && !leading) {
      ++count;
    }
  }
  return count;
}

TEST(NumberToText, FixedFormReadsBackWithinFifteenDigits) {
  std::mt19937_64 rng(20240601);
  int fixedSeen = 0;
  for (int i = 0; i < 200000; ++i) {
    // Binary exponents -14..50 cover 0.0001 to 10^15 and a little beyond on both sides.
    const double v = RandomNormal(rng, -14, 50);
    const std::string text = NumberToText(v);
    ASSERT_LE(text.size(), 22u) << text;
    ASSERT_LE(SignificantDigits(text), 15) << text;
    if (text.find('e') != std::string::npos) {
      continue;
    }
    ++fixedSeen;
    ASSERT_NE('.', text.back()) << text;
    if (text.find('.') != std::string::npos) {
      ASSERT_NE('0', text.back()) << text;
    }
    const double back = TextToNumber(text);
    ASSERT_EQ(std::signbit(v), std::signbit(back)) << text;
    // Half a unit of the 15th significant digit from rounding the text, and half an ulp of v
    // for each rounding while scaling, taking digits out and reading them back.
    const int digitsBeforePoint = static_cast<int>(std::floor(std::log10(std::fabs(v)))) + 1;
    const double unit = std::pow(10.0, digitsBeforePoint - 15);
    const double ulp = std::nextafter(std::fabs(v), kInf) - std::fabs(v);
    const int roundings = std::abs(digitsBeforePoint - 1) + SignificantDigits(text) + 4 +
                          (digitsBeforePoint < 0 ? -digitsBeforePoint : 0);
    const double tolerance = 0.5 * unit + 0.5 * roundings * ulp;
    ASSERT_LE(std::fabs(back - v), tolerance)
        << Exact(v) << " shown as " << text << " read back as " << Exact(back);
  }
  EXPECT_GT(fixedSeen, 150000);
}

TEST(NumberToText, ExponentFormKeepsFifteenDigitsOverTheWholeRange) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const double v = RandomNormal(rng, -1022, 1023);
    const std::string text = NumberToText(v);
    const std::size_t e = text.find('e');
    if (e == std::string::npos) {
      continue;
    }
    // "[-]d.dddddddddddddde+ddd" or "[-]d.dddddddddddddde-dd[d]"
    const std::size_t start = text[0] == '-' ? 1 : 0;
    ASSERT_EQ(std::signbit(v), start == 1) << text;
    ASSERT_EQ(start + 16, e) << text;
    ASSERT_EQ('.', text[start + 1]) << text;
    ASSERT_TRUE(text[start] >= '1' && text[start] <= '9') << text;
    const std::string_view exponentText = std::string_view(text).substr(e + 1);
    ASSERT_TRUE(exponentText[0] == '+' || exponentText[0] == '-') << text;
    const int exponent = static_cast<int>(TextToNumber(exponentText));
    ASSERT_EQ(exponentText.size(), exponent >= 0 ? 4u : (exponent <= -100 ? 4u : 3u)) << text;
    ASSERT_TRUE(exponent >= 15 || exponent <= -5) << text;

    const long double mantissa = TextToNumber(std::string_view(text).substr(start, 16));
    const long double shown = mantissa * std::pow(10.0L, exponent);
    const long double magnitude = std::fabs(static_cast<long double>(v));
    // Half a unit of the 15th digit from rounding, plus one rounding per scaling step.
    const long double tolerance = magnitude * (5e-15L + (std::abs(exponent) + 30) * 1.2e-16L);
    ASSERT_LE(std::fabs(shown - magnitude), tolerance) << Exact(v) << " shown as " << text;
  }
}

// Made side by side, the texts are those of one value at a time: for groups of every size up to
// past two full rounds, the values drawn from every bit pattern (NaN, the infinities, subnormals,
// both zeros) and from the values a result row holds, mixed so that a group's neighbours differ.
TEST(NumberToTexts, GivesEachValueItsOwnNumberToText) {
  std::mt19937_64 rng(20270103);
  const double specials[] = {0.0,
                             -0.0,
                             kInf,
                             -kInf,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::denorm_min(),
                             0.999999999999999,
                             9.99999999999999,
                             999999999999999.0,
                             1e15,
                             0.0001,
                             9.5e-5};
  for (int round = 0; round < 20000; ++round) {
    const std::size_t n = 1 + static_cast<std::size_t>(rng() % 19);
    std::vector<double> values(n);
    for (double& v : values) {
      switch (rng() % 4) {
        case 0:
          v = std::bit_cast<double>(rng());
          break;
        case 1:
          v = specials[rng() % std::size(specials)];
          break;
        case 2:  // a prediction or percent as the batch holds it, to a tenth
          v = static_cast<double>(rng() % 80000) / 10;
          break;
        default:
          v = RandomNormal(rng, -20, 55);
      }
    }
    std::vector<std::string> texts(n, "stale");
    NumberToTexts(values.data(), n, texts.data());
    for (std::size_t j = 0; j < n; ++j) {
      ASSERT_EQ(texts[j], NumberToText(values[j]))
          << Exact(values[j]) << ", value " << j << " of " << n;
    }
  }
}

}  // namespace
}  // namespace quindo
