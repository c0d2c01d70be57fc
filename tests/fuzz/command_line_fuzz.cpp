// ParseCommandLine on any bytes: each of the four keys is found exactly where the line has it from
// the 11th byte on, and its value is the line's own text up to the next blank, read by
// TextToNumber.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/command_line.h"
#include "numtext/numtext.h"
#include "tests/fuzz/fuzz_check.h"

namespace quindo {
namespace {

// Keys are looked for from the 10th byte (index 9) on; the first one found there counts unless it
// starts exactly at the 10th byte, in which case the key is absent.
std::optional<std::string_view> ExpectedValueText(std::string_view line, std::string_view key) {
  constexpr std::size_t kTenthByte = 9;
  const std::size_t start = line.find(key, kTenthByte);
  if (start == std::string_view::npos || start == kTenthByte) return std::nullopt;
  const std::size_t valueStart = start + key.size();
  const std::size_t blank = line.find(' ', valueStart);
  const std::size_t valueEnd = blank == std::string_view::npos ? line.size() : blank;
  return line.substr(valueStart, valueEnd - valueStart);
}

void CheckValue(std::string_view line, std::string_view key,
                const std::optional<PrefillValue>& value, const std::string& shown) {
  const std::optional<std::string_view> expected = ExpectedValueText(line, key);
  QUINDO_FUZZ_CHECK(value.has_value() == expected.has_value(), shown);
  if (!value) return;
  QUINDO_FUZZ_CHECK(value->text == *expected, shown);
  QUINDO_FUZZ_CHECK(value->text.find(' ') == std::string::npos, shown);
  QUINDO_FUZZ_CHECK(std::bit_cast<std::uint64_t>(value->value) ==
                        std::bit_cast<std::uint64_t>(TextToNumber(value->text)),
                    shown);
}

void CheckLine(std::string_view line) {
  const std::string shown = fuzz::Printable(line);
  const CommandLinePrefill prefill = ParseCommandLine(line);

  const std::optional<std::string_view> sexText = ExpectedValueText(line, "/Sex=");
  QUINDO_FUZZ_CHECK(prefill.sexChoice.has_value() == sexText.has_value(), shown);
  if (prefill.sexChoice) {
    QUINDO_FUZZ_CHECK(*prefill.sexChoice == 0 || *prefill.sexChoice == 1, shown);
    QUINDO_FUZZ_CHECK((*prefill.sexChoice == 1) == sexText->starts_with('M'), shown);
  }
  CheckValue(line, "/Age=", prefill.age, shown);
  CheckValue(line, "/Setake=", prefill.height, shown);
  CheckValue(line, "/VC=", prefill.vc, shown);
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quindo::CheckLine(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
