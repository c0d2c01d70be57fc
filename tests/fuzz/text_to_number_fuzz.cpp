// TextToNumber on any bytes: it never gives NaN, and the parts of its grammar that can be stated
// without re-deriving a value hold for every text.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/numtext.h"
#include "tests/fuzz/fuzz_check.h"

namespace quindo {
namespace {

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

void CheckText(std::string_view text) {
  const std::string shown = fuzz::Printable(text);
  const double value = TextToNumber(text);
  QUINDO_FUZZ_CHECK(!std::isnan(value), shown);

  // Reading stops at the first byte the grammar cannot take, so a tail is never read: 'z' ends
  // the decimal form, and as 'Z' it is no hexadecimal or octal digit either.
  const std::string withTail = std::string(text) + "z";
  QUINDO_FUZZ_CHECK(Bits(TextToNumber(withTail)) == Bits(value), shown);

  // Leading blanks and tabs are skipped, whatever comes after them.
  QUINDO_FUZZ_CHECK(Bits(TextToNumber(" " + std::string(text))) == Bits(value), shown);
  QUINDO_FUZZ_CHECK(Bits(TextToNumber("\t" + std::string(text))) == Bits(value), shown);

  // One sign only, directly before the digits, and a minus negates the whole sum: "-" before any
  // text gives exactly the negation of "+" before it, -0 included ("- 5", "--5", "-&H10").
  const double minus = TextToNumber("-" + std::string(text));
  const double plus = TextToNumber("+" + std::string(text));
  QUINDO_FUZZ_CHECK(Bits(minus) == Bits(-plus), shown);

  // "&H"/"&O" and their digits may be written in either case.
  if (!text.empty() && text.front() == '&') {
    QUINDO_FUZZ_CHECK(Bits(TextToNumber(AsciiLower(text))) == Bits(TextToNumber(AsciiUpper(text))),
                      shown);
  }
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quindo::CheckText(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
