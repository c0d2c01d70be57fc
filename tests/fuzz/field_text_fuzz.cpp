// The two cleanings of a measurement field on any bytes (typed, pasted, cp932 or not): only digits
// and points come out, no digit is lost or moved, and the focus-time text is a plain decimal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/field_rules.h"
#include "tests/fuzz/fuzz_check.h"

namespace quindo {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Only(std::string_view text, bool keepPoints) {
  std::string out;
  for (const char c : text) {
    if (IsDigit(c) || (keepPoints && c == '.')) out += c;
  }
  return out;
}

void CheckText(std::string_view text) {
  const std::string shown = fuzz::Printable(text);

  QUINDO_FUZZ_CHECK(KeepDigitsAndPoints(text) == Only(text, true), shown);

  const std::string normal = NormaliseFieldText(text);
  QUINDO_FUZZ_CHECK(Only(normal, true) == normal, shown);
  QUINDO_FUZZ_CHECK(std::count(normal.begin(), normal.end(), '.') <= 1, shown);
  QUINDO_FUZZ_CHECK(!normal.starts_with('.'), shown);
  // Only points and the '*' of one "*." are ever dropped besides non-digits, so every digit of
  // the text survives, in order, however long the text is.
  QUINDO_FUZZ_CHECK(Only(normal, false) == Only(text, false), shown);
  // A cleaned text is left as it is when the field gains the focus again.
  QUINDO_FUZZ_CHECK(NormaliseFieldText(normal) == normal, shown);

  // Apart from cutting the first "*." that does not open the text, the focus-time cleaning sees
  // only digits and points: any other bytes in between change nothing.
  std::string cut(text);
  const std::size_t star = cut.find("*.");
  if (star != std::string::npos && star != 0) cut.erase(star, 2);
  QUINDO_FUZZ_CHECK(NormaliseFieldText(KeepDigitsAndPoints(cut)) == normal, shown);
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quindo::CheckText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
