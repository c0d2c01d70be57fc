#include "input/field_rules.h"

#include <cstddef>

#include "numtext/numtext.h"

namespace quindo {

namespace {

constexpr FieldRule kAgeRule{MeasurementField::Age, 17, 95,
                             "17-95\x8D\xCB\x82\xC5\x82\xB7",  // 17-95才です
                             "\x94\x4E\x97\xEE"};              // 年齢
constexpr FieldRule kHeightRule{MeasurementField::Height, 100, 272,
                                "100-272cm\x82\xC5\x82\xB7",  // 100-272cmです
                                "\x90\x67\x92\xB7"};          // 身長
constexpr FieldRule kVcRule{MeasurementField::Vc, 1000, 15000,
                            "1000-15000 \x82\xC5\x82\xB7",  // 1000-15000 です
                            "VC"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const FieldRule& RuleFor(MeasurementField field) {
  switch (field) {
    case MeasurementField::Age:
      return kAgeRule;
    case MeasurementField::Height:
      return kHeightRule;
    case MeasurementField::Vc:
      break;
  }
  return kVcRule;
}

std::string KeepDigitsAndPoints(std::string_view text) {
  std::string kept;
  for (const char c : text) {
    if (IsDigit(c) || c == '.') kept += c;
  }
  return kept;
}

std::string NormaliseFieldText(std::string_view text) {
  std::string cut(text);
  const std::size_t starPoint = cut.find("*.");
  if (starPoint != std::string::npos && starPoint != 0) cut.erase(starPoint, 2);

  std::string out;
  bool pointTaken = false;
  for (const char c : cut) {
    if (IsDigit(c)) {
      out += c;
    } else if (c == '.' && !out.empty() && !pointTaken) {
      out += c;
      pointTaken = true;
    }
  }
  return out;
}

RangeVerdict CheckRange(MeasurementField field, double value) {
  if (value < 1) return RangeVerdict::Clear;
  const FieldRule& rule = RuleFor(field);
  // Written so that a NaN, which compares false with everything, lands outside the range.
  if (!(value >= rule.low && value <= rule.high)) return RangeVerdict::Reject;
  return RangeVerdict::Accept;
}

CheckedReading ReadAsChecked(MeasurementField field, std::string_view text) {
  CheckedReading reading;
  reading.cleanText = KeepDigitsAndPoints(text);
  reading.value = TextToNumber(reading.cleanText);
  reading.verdict = CheckRange(field, reading.value);
  return reading;
}

}  // namespace quindo
