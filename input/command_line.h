// The prefill keys of the command line ("/Sex=", "/Age=", "/Setake=", "/VC="): what a whole
// command line sets, worked out as a plain value. Applying it to the window is shell/prefill.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quindo {

struct PrefillValue {
  double value = 0;  // TextToNumber of the value text
  std::string text;  // the value text exactly as on the line (it may be empty)
};

// An absent key is an empty optional.
struct CommandLinePrefill {
  std::optional<int> sexChoice;  // 1 when the value starts with 'M', else 0
  std::optional<PrefillValue> age;
  std::optional<PrefillValue> height;
  std::optional<PrefillValue> vc;
};

// `line` is the whole command line, program path included, with one blank added at its end.
// Each key is looked for by itself in the whole line, so their order does not matter. Keys are
// case-sensitive and may sit inside a longer token. The first occurrence that begins at the 10th
// byte or later counts; when that one begins exactly at the 10th byte the key is absent, even if
// it occurs again further on. There is no upper limit on the position (a key past the 255th byte
// counts). The value runs from after '=' to the first blank (0x20) after it, or to the end of the
// line; it may be empty, and tabs, quotes and any other bytes are part of it. Linear in the
// length of the line.
CommandLinePrefill ParseCommandLine(std::string_view line);

}  // namespace quindo
