// The rules of the three measurement fields (age, height, VC): the two ways their text is cleaned,
// the range each value must lie in with the message shown when it does not, and each one's label.
// Pure text and number work; reading and writing the fields is shell/fields.h's.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quindo {

enum class MeasurementField { Age, Height, Vc };

inline constexpr std::size_t kMeasurementFieldCount =
    static_cast<std::size_t>(MeasurementField::Vc) + 1;

// The label the window shows beside each field, in the order of MeasurementField, as cp932 bytes:
// the window's table of texts takes them from here, and the batch reads a column headed by one of
// them as that field's.
inline constexpr std::array<std::string_view, kMeasurementFieldCount> kFieldLabels = {
    "\x94\x4E\x97\xEE",      // 年齢
    "\x90\x67\x92\xB7(cm)",  // 身長(cm)
    "\x82\x75\x82\x62(cc)",  // ＶＣ(cc)
};
constexpr std::string_view FieldLabel(MeasurementField field) {
  return kFieldLabels[static_cast<std::size_t>(field)];
}

struct FieldRule {
  MeasurementField field;
  double low;  // accepted range, both ends included
  double high;
  std::string_view message;  // cp932, e.g. "17-95才です"
  std::string_view caption;  // cp932, e.g. "年齢"
};

// age 17..95, height 100..272, VC 1000..15000.
const FieldRule& RuleFor(MeasurementField field);

// Keeps every ASCII digit and '.', in order; drops everything else, both bytes of a double-byte
// character included. "1.2.3" stays "1.2.3".
std::string KeepDigitsAndPoints(std::string_view text);

// The focus-time cleaning: cuts the first "*." unless it starts the text, then keeps digits and
// the first '.' that has a digit before it. "12.5.6" gives "12.56", ".5" gives "5", "***" gives "",
// "12*.5" gives "125". The whole text is scanned, however long it is.
std::string NormaliseFieldText(std::string_view text);

enum class RangeVerdict {
  Accept,  // inside the range: the value is kept
  Clear,   // below 1: the value becomes 0 without a message
  Reject,  // outside the range (NaN included): the message is shown, then the value becomes 0
};

// Below 1 is looked at first, so a NaN (never below 1) is a Reject.
RangeVerdict CheckRange(MeasurementField field, double value);

// A field's text read the way the field's own check reads it: cleaned by KeepDigitsAndPoints,
// turned into a number by TextToNumber and judged by CheckRange.
struct CheckedReading {
  std::string cleanText;
  double value = 0;
  RangeVerdict verdict = RangeVerdict::Clear;
};
CheckedReading ReadAsChecked(MeasurementField field, std::string_view text);

// What a field's check last accepted: the value, and the text the field showed when it was read.
// A result may be computed from the value only while the field still shows that text.
struct AcceptedValue {
  bool accepted = false;
  double value = 0;
  std::string text;  // cp932
};

}  // namespace quindo
