#include "input/command_line.h"

#include <cstddef>

#include "numtext/numtext.h"

namespace quindo {

namespace {

// Index of the 10th byte: the first place where a key is looked for. A key found exactly there
// is ignored, so in effect keys count from the 11th byte on.
constexpr std::size_t kFirstSearchIndex = 9;

// The value text of the key's first occurrence from the 10th byte on, or nothing when there is
// no such occurrence or it begins at the 10th byte.
std::optional<std::string_view> FindValueText(std::string_view line, std::string_view key) {
  const std::size_t start = line.find(key, kFirstSearchIndex);
  if (start == std::string_view::npos || start == kFirstSearchIndex) return std::nullopt;
  // The key holds no blank, so the first blank from its start is the first after its '='.
  const std::size_t valueStart = start + key.size();
  const std::size_t blank = line.find(' ', valueStart);
  const std::size_t valueEnd = blank == std::string_view::npos ? line.size() : blank;
  return line.substr(valueStart, valueEnd - valueStart);
}

std::optional<PrefillValue> FindMeasurement(std::string_view line, std::string_view key) {
  const std::optional<std::string_view> text = FindValueText(line, key);
  if (!text) return std::nullopt;
  return PrefillValue{TextToNumber(*text), std::string(*text)};
}

}  // namespace

CommandLinePrefill ParseCommandLine(std::string_view line) {
  CommandLinePrefill prefill;
  if (const std::optional<std::string_view> sex = FindValueText(line, "/Sex=")) {
    prefill.sexChoice = sex->starts_with('M') ? 1 : 0;
  }
  prefill.age = FindMeasurement(line, "/Age=");
  prefill.height = FindMeasurement(line, "/Setake=");
  prefill.vc = FindMeasurement(line, "/VC=");
  return prefill;
}

}  // namespace quindo
