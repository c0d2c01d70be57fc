#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iomanip>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vc/spline_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"
#include "tests/core_printers.h"

namespace quindo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FormatFixed, RoundsHalfUpOnTheNextDigit) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {85.349, 1, "85.3"},
      {85.36, 1, "85.4"},
      {99.96, 1, "100.0"},
      {7, 1, "7.0"},
      {0, 1, "0.0"},
      {-0.0, 1, "0.0"},
      {0.05, 1, "0.1"},
      {12.3456, 2, "12.35"},
      {12.3456, 3, "12.346"},
      {7, 4, "7.0000"},
      {91.04, 1, "91.0"},
      {104.16, 1, "104.2"},
      {3858.8999999999996, 1, "3858.9"},
      // Half up, toward plus infinity, for negative values too.
      {-1.26, 1, "-1.3"},
      {-1.25, 1, "-1.2"},
      {-0.04, 1, "0.0"},
      // Whole numbers far beyond 32 bits.
      {3e9, 1, "3000000000.0"},
      {123456789012.345, 1, "123456789012.3"},
      {-123456789012.36, 1, "-123456789012.4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << ", " << c.decimals;
  }
}

TEST(FormatFixed, NoDecimalsTruncatesTowardMinusInfinity) {
  EXPECT_EQ(FormatFixed(4395.4, 0), "4395");
  EXPECT_EQ(FormatFixed(2858.8, 0), "2858");
  EXPECT_EQ(FormatFixed(57.0, 0), "57");
  EXPECT_EQ(FormatFixed(0.9, 0), "0");
  EXPECT_EQ(FormatFixed(-2.5, 0), "-3");
  EXPECT_EQ(FormatFixed(3e9 + 0.5, 0), "3000000000");
}

// A number NumberToText writes with an exponent is shown whole, never cut at its point.
TEST(FormatFixed, ExponentFormIsShownWhole) {
  EXPECT_EQ(FormatFixed(1.2e20, 1), "1.20000000000000e+020");
  EXPECT_EQ(FormatFixed(1.2e20, 0), "1.20000000000000e+020");
  EXPECT_EQ(FormatFixed(1e15, 1), "1.00000000000000e+015");
  EXPECT_EQ(FormatFixed(-1e300, 1), "-1.00000000000000e+300");
  EXPECT_EQ(FormatFixed(1e300, 0), "1.00000000000000e+300");
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 1), "1.79769313486232e+308");
  EXPECT_EQ(FormatFixed(0.00001, 4), "0.0000");  // rounded to 0 before it is written
  EXPECT_EQ(FormatFixed(999999999999999.9, 0), "1.00000000000000e+015");
}

TEST(FormatFixed, NonFiniteValuesAreNamed) {
  for (int decimals : {0, 1, 2}) {
    EXPECT_EQ(FormatFixed(kInf, decimals), "inf");
    EXPECT_EQ(FormatFixed(-kInf, decimals), "-inf");
    EXPECT_EQ(FormatFixed(kNaN, decimals), "nan");
  }
}

// Made together, as the batch makes a row's cells, each text is the one FormatFixed gives: for
// groups of every size past one full round, values of every kind and decimals in and out of range.
TEST(FormatFixedTexts, GivesEachValueItsOwnFormatFixed) {
  std::mt19937_64 rng(20270103);
  const double specials[] = {kInf,
                             -kInf,
                             kNaN,
                             0.0,
                             -0.0,
                             1.2e20,
                             999999999999999.9,
                             0.00001,
                             -1.235,
                             2.345,
                             80.05,
                             4395.449780334635};
  for (int round = 0; round < 20000; ++round) {
    const std::size_t n = 1 + static_cast<std::size_t>(rng() % 11);
    std::vector<double> values(n);
    std::vector<int> decimals(n);
    for (std::size_t j = 0; j < n; ++j) {
      switch (rng() % 3) {
        case 0:
          values[j] = specials[rng() % std::size(specials)];
          break;
        case 1:
          values[j] = static_cast<double>(rng() % 2000000) / 100 - 1000;
          break;
        default:
          values[j] = std::bit_cast<double>(rng());
      }
      decimals[j] = static_cast<int>(rng() % 9) - 1;  // -1 .. 7
    }
    decimals[0] = rng() % 2 ? 300 : decimals[0];
    std::vector<std::string> texts(n, "stale");
    FormatFixedTexts(values.data(), decimals.data(), n, texts.data());
    for (std::size_t j = 0; j < n; ++j) {
      ASSERT_EQ(texts[j], FormatFixed(values[j], decimals[j]))
          << std::setprecision(17) << values[j] << " with " << decimals[j] << " decimals";
    }
  }
}

TEST(FormatPercentField, RightAlignsInKPlusFiveCharacters) {
  struct Case {
    double vc;
    double prediction;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {5.25, 100, 1, "   5.3"},     {104.16, 100, 1, " 104.2"},
      {4000, 4395.4, 1, "  91.0"},  {4000, 3840.3, 1, " 104.2"},
      {9999.4, 10, 1, "99994.0"},  // wider than the field: shown whole
      {999.9, 100, 1, " 999.9"},    {9999.9, 100, 1, "9999.9"},
      {9999.96, 100, 1, "10000.0"}, {-10, 100, 1, " -10.0"},
      {1, 3, 0, "   33"},           {1, 3, 2, "  33.33"},
      {15000, 57.0, 1, "26315.8"},  {4000, 1e20, 1, "   0.0"},
      {1e300, 1e-300, 1, "   inf"}, {1e300, 1, 1, "1.00000000000000e+302"},
      {4000, kNaN, 1, "   nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatPercentField(c.vc, c.prediction, c.decimals), c.text)
        << c.vc << " / " << c.prediction;
  }
  EXPECT_EQ(FormatPercentField(4000, 0, 1), "");
  EXPECT_EQ(FormatPercentField(4000, -0.0, 1), "");
  EXPECT_EQ(FormatPercentField(0, 0, 1), "");
}

struct ExpectedLine {
  bool computed;
  const char* percentText;
  std::uint32_t percentColour;
  const char* volumeText;
};

using ExpectedLines = std::array<ExpectedLine, kVcEquationCount>;

void ExpectLines(const VcResultLineTexts& lines, const ExpectedLines& want) {
  const char* names[] = {"JRS2014", "JRS2001", "Baldwin"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const VcLineText& line = lines[i];
    EXPECT_EQ(line.equation, i);
    EXPECT_EQ(line.name, names[i]);
    EXPECT_EQ(line.computed, want[i].computed);
    if (want[i].computed) {
      EXPECT_EQ(line.percentText, want[i].percentText);
      EXPECT_EQ(line.percentColour, want[i].percentColour);
      EXPECT_EQ(line.volumeText, want[i].volumeText);
      EXPECT_EQ(line.markText, "");
    } else {
      EXPECT_EQ(line.markText, std::string("  *** (") + names[i] + ")");
      EXPECT_EQ(line.percentText, "");
      EXPECT_EQ(line.volumeText, "");
    }
  }
}

TEST(VcResultLines, TextsAndColoursFromMeasurements) {
  SplineTable table;
  LoadSplineTable(table);
  struct Case {
    int sex;
    Measurements m;
    ExpectedLines lines;
  };
  const Case cases[] = {
      {1,
       {45, 170, 4000},
       {{{true, "  91.0 %  ", kVcBlue, "4395 : JRS2014"},
         {true, "  91.8 %  ", kVcBlue, "4357 : JRS2001"},
         {true, " 104.2 %  ", kVcBlue, "3840 : Baldwin"}}}},
      {0,
       {70, 150, 1500},
       {{{true, "  59.7 %  ", kVcRed, "2510 : JRS2014"},
         {true, "  63.5 %  ", kVcRed, "2362 : JRS2001"},
         {true, "  68.0 %  ", kVcRed, "2206 : Baldwin"}}}},
      {1,
       {30, 180, 4100},
       {{{true, "  80.1 %  ", kVcBlue, "5116 : JRS2014"},
         {true, "  79.6 %  ", kVcRed, "5152 : JRS2001"},
         {true, "  93.9 %  ", kVcBlue, "4368 : Baldwin"}}}},
      {1,
       {92, 165, 3000},
       {{{false, "", 0, ""},
         {true, "  98.3 %  ", kVcBlue, "3051 : JRS2001"},
         {true, " 104.9 %  ", kVcBlue, "2858 : Baldwin"}}}},
      // A %VC too wide for its field is shown whole.
      {1,
       {95, 100, 15000},
       {{{false, "", 0, ""},
         {true, "26315.8 %  ", kVcBlue, "57 : JRS2001"},
         {true, " 882.9 %  ", kVcBlue, "1699 : Baldwin"}}}},
      // Age 17 has no JRS2001 result.
      {0,
       {17, 160, 2600},
       {{{true, "  80.8 %  ", kVcBlue, "3218 : JRS2014"},
         {false, "", 0, ""},
         {true, "  81.0 %  ", kVcBlue, "3210 : Baldwin"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m.age << " y " << c.m.height << " cm VC " << c.m.vc);
    ExpectLines(VcResultLines(c.m, ComputeVcPredictions(c.m, c.sex, table)), c.lines);
  }
}

// The colour comes from the plain ratio, not the shown percentage.
TEST(VcResultLines, RatioOfExactlyPointEightIsRed) {
  VcPredictions p;
  p.held.fill(2500.0);
  const auto atLimit = VcResultLines({45, 170, 2000}, p);
  const auto above = VcResultLines({45, 170, 2001}, p);
  for (std::size_t i = 0; i < atLimit.size(); ++i) {
    EXPECT_EQ(atLimit[i].percentText, "  80.0 %  ");
    EXPECT_EQ(atLimit[i].percentColour, kVcRed);
    EXPECT_EQ(above[i].percentText, "  80.0 %  ");
    EXPECT_EQ(above[i].percentColour, kVcBlue);
  }
}

TEST(VcResultLines, PredictionsOfZeroOrLessGetTheMark) {
  ExpectLines(VcResultLines({95, 50, 1000}, {{0, -2193.0, -0.1}}),
              {{{false, "", 0, ""}, {false, "", 0, ""}, {false, "", 0, ""}}});
  ExpectLines(
      VcResultLines({95, 50, 1000}, {{-0.0, kNaN, 0.1}}),
      {{{false, "", 0, ""}, {false, "", 0, ""}, {true, "1000000.0 %  ", kVcBlue, "0 : Baldwin"}}});
}

TEST(VcResultLines, AbsurdPredictionsGiveDefinedTexts) {
  ExpectLines(VcResultLines({45, 170, 4000}, {{1e300, kInf, 1e20}}),
              {{{true, "   0.0 %  ", kVcRed, "1.00000000000000e+300 : JRS2014"},
                {true, "   0.0 %  ", kVcRed, "inf : JRS2001"},
                {true, "   0.0 %  ", kVcRed, "1.00000000000000e+020 : Baldwin"}}});
  ExpectLines(VcResultLines({45, 170, 1e300}, {{1e-300, 1, 4000}}),
              {{{true, "   inf %  ", kVcBlue, "0 : JRS2014"},
                {true, "1.00000000000000e+302 %  ", kVcBlue, "1 : JRS2001"},
                {true, "2.50000000000000e+298 %  ", kVcBlue, "4000 : Baldwin"}}});
}

// A height of 1e20 cm, as only a command line can give it, runs through the equations and the
// texts with every prediction shown in exponent form.
TEST(VcResultLines, AbsurdHeightRunsThroughTheWholeComputation) {
  SplineTable table;
  LoadSplineTable(table);
  const Measurements m{45, 1e20, 4000};
  const auto lines = VcResultLines(m, ComputeVcPredictions(m, 1, table));
  for (const VcLineText& line : lines) {
    SCOPED_TRACE(line.name);
    EXPECT_TRUE(line.computed);
    EXPECT_EQ(line.percentText, "   0.0 %  ");
    EXPECT_EQ(line.percentColour, kVcRed);
    EXPECT_NE(line.volumeText.find("e+0"), std::string::npos) << line.volumeText;
  }
  EXPECT_EQ(lines[1].volumeText, "4.50000000000000e+021 : JRS2001");
  EXPECT_EQ(lines[2].volumeText, "2.25900000000000e+021 : Baldwin");
}

}  // namespace
}  // namespace quindo
