#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "tests/core_printers.h"

namespace quindo {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// "１７０" in full-width digits: each byte pair is 0x82 and a trail byte that is no ASCII digit.
constexpr std::string_view kFullWidth170 = "\x82\x50\x82\x56\x82\x4F";  // １７０

TEST(RuleFor, GivesEachFieldItsOwnRange) {
  struct Case {
    MeasurementField field;
    double low;
    double high;
  };
  const Case cases[] = {
      {MeasurementField::Age, 17, 95},
      {MeasurementField::Height, 100, 272},
      {MeasurementField::Vc, 1000, 15000},
  };
  for (const Case& c : cases) {
    const FieldRule& rule = RuleFor(c.field);
    EXPECT_EQ(rule.field, c.field);
    EXPECT_EQ(rule.low, c.low);
    EXPECT_EQ(rule.high, c.high);
  }
}

TEST(KeepDigitsAndPoints, KeepsEveryDigitAndPointInOrder) {
  struct Case {
    std::string_view text;
    std::string_view kept;
  };
  const Case cases[] = {
      {"", ""},
      {"45", "45"},
      {"170cm", "170"},
      {"1.2.3", "1.2.3"},
      {".5", ".5"},
      {"-12 a.5", "12.5"},
      {"3,000", "3000"},
      {"***", ""},
      {"12*.5", "12.5"},
      {kFullWidth170, ""},
      // clang-format off
      {"1\x94\x4E" "7", "17"},  // 1年7: a double-byte character between digits goes whole
      {std::string_view("1\0" "2\xff.", 5), "12."},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(KeepDigitsAndPoints(c.text), c.kept) << c.text;
}

TEST(NormaliseFieldText, KeepsDigitsAndOnePointThatIsNotFirst) {
  struct Case {
    std::string_view text;
    std::string_view normal;
  };
  const Case cases[] = {
      {"", ""},
      {"**", ""},
      {"***", ""},
      {"45", "45"},
      {"12.5.6", "12.56"},
      {".5", "5"},
      {"..5.5", "5.5"},
      {"a.5", "5"},  // a dropped letter leaves the output empty, so the point goes too
      {"1..2", "1.2"},
      {"12.", "12."},
      {"0.5", "0.5"},
      {"170.5.2", "170.52"},
      {"170cm", "170"},
      {kFullWidth170, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseFieldText(c.text), c.normal) << c.text;
}

// Only the first "*." is cut, and only when it does not open the text; a "*." that opens the text
// stays and no later one is cut instead.
TEST(NormaliseFieldText, CutsTheFirstStarPointUnlessItOpensTheText) {
  struct Case {
    std::string_view text;
    std::string_view normal;
  };
  const Case cases[] = {
      {"12*.5", "125"}, {"1*.2*.3", "12.3"}, {"1*.2.3", "12.3"}, {"*.5*.3", "5.3"},
      {"**.5", "5"},    {"1*2.3", "12.3"},  // a star without a point right after it is just dropped
  };
  for (const Case& c : cases) EXPECT_EQ(NormaliseFieldText(c.text), c.normal) << c.text;
}

// Positions past 255 are cleaned like any other: the cut of "*." and the single point apply there.
TEST(NormaliseFieldText, ScansTextsLongerThan255Bytes) {
  const std::string ones(300, '1');
  EXPECT_EQ(NormaliseFieldText(ones + "*.5.7"), ones + "5.7");
  EXPECT_EQ(NormaliseFieldText("." + ones + "9.8.7"), ones + "9.87");
  const std::string padding(400, 'x');
  EXPECT_EQ(NormaliseFieldText(padding + "12.5" + padding + "6"), "12.56");
}

TEST(NormaliseFieldText, LeavesACleanedTextAsItIs) {
  for (const std::string_view text : {"12.5.6", "1*.2*.3", "..5.5", "170cm", "*.5*.3"}) {
    const std::string once = NormaliseFieldText(text);
    EXPECT_EQ(NormaliseFieldText(once), once) << text;
  }
}

TEST(CheckRange, AcceptsBothEndsRejectsOutsideAndClearsBelowOne) {
  struct Case {
    MeasurementField field;
    double value;
    RangeVerdict verdict;
  };
  using F = MeasurementField;
  using V = RangeVerdict;
  const Case cases[] = {
      {F::Age, 17, V::Accept},     {F::Age, 95, V::Accept},     {F::Age, 45, V::Accept},
      {F::Age, 16, V::Reject},     {F::Age, 96, V::Reject},     {F::Age, 95.5, V::Reject},
      {F::Age, 16.999, V::Reject}, {F::Age, 1, V::Reject},      {F::Age, 200, V::Reject},
      {F::Age, 0.5, V::Clear},     {F::Age, 0, V::Clear},       {F::Age, -0.0, V::Clear},
      {F::Age, 0.999, V::Clear},

      {F::Height, 100, V::Accept}, {F::Height, 272, V::Accept}, {F::Height, 170.52, V::Accept},
      {F::Height, 99, V::Reject},  {F::Height, 273, V::Reject}, {F::Height, 272.01, V::Reject},
      {F::Height, 50, V::Reject},  {F::Height, 0.5, V::Clear},

      {F::Vc, 1000, V::Accept},    {F::Vc, 15000, V::Accept},   {F::Vc, 999, V::Reject},
      {F::Vc, 15001, V::Reject},   {F::Vc, 1.2, V::Reject},     {F::Vc, 100, V::Reject},
      {F::Vc, 0, V::Clear},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckRange(c.field, c.value), c.verdict)
        << "field " << static_cast<int>(c.field) << ", value " << c.value;
  }
}

// A NaN is not below 1, so it reaches the range test and fails it; +inf is outside every range.
// -inf is below 1 and clears like any value below 1 (a cleaned field text holds no sign, so it
// cannot arise from a field).
TEST(CheckRange, NonFiniteValues) {
  for (const MeasurementField field :
       {MeasurementField::Age, MeasurementField::Height, MeasurementField::Vc}) {
    EXPECT_EQ(CheckRange(field, kNaN), RangeVerdict::Reject) << static_cast<int>(field);
    EXPECT_EQ(CheckRange(field, -kNaN), RangeVerdict::Reject) << static_cast<int>(field);
    EXPECT_EQ(CheckRange(field, kInf), RangeVerdict::Reject) << static_cast<int>(field);
    EXPECT_EQ(CheckRange(field, -kInf), RangeVerdict::Clear) << static_cast<int>(field);
  }
}

// A field's check: the text cleaned by KeepDigitsAndPoints, read by TextToNumber, then the range.
TEST(FieldCheck, PastedTextsEndInTheRightVerdict) {
  struct Case {
    MeasurementField field;
    std::string_view text;
    std::string_view shown;
    double value;
    RangeVerdict verdict;
  };
  using F = MeasurementField;
  using V = RangeVerdict;
  const Case cases[] = {
      {F::Height, "170cm", "170", 170, V::Accept},
      {F::Height, "170.5.2", "170.5.2", 170.5, V::Accept},
      {F::Vc, "1.2.3", "1.2.3", 1.2, V::Reject},
      {F::Age, "0.5", "0.5", 0.5, V::Clear},
      {F::Age, "95.5", "95.5", 95.5, V::Reject},
      {F::Age, "", "", 0, V::Clear},
      {F::Age, "**", "", 0, V::Clear},
      {F::Age, kFullWidth170, "", 0, V::Clear},
      {F::Age, "-45", "45", 45, V::Accept},
  };
  for (const Case& c : cases) {
    const std::string shown = KeepDigitsAndPoints(c.text);
    EXPECT_EQ(shown, c.shown) << c.text;
    const double value = TextToNumber(shown);
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(CheckRange(c.field, value), c.verdict) << c.text;
  }
}

// "170.5.2" is accepted as 170.5 when the field is left; when the field gains the focus again
// the focus-time cleaning makes it "170.52", read as 170.52.
TEST(FieldCheck, TwoPointsReadDifferentlyOnLeaveAndOnFocus) {
  const std::string onLeave = KeepDigitsAndPoints("170.5.2");
  EXPECT_EQ(TextToNumber(onLeave), 170.5);
  const std::string onFocus = NormaliseFieldText(onLeave);
  EXPECT_EQ(onFocus, "170.52");
  EXPECT_EQ(TextToNumber(onFocus), 170.52);
  EXPECT_EQ(CheckRange(MeasurementField::Height, TextToNumber(onFocus)), RangeVerdict::Accept);
}

}  // namespace
}  // namespace quindo
