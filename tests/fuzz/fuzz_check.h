// The property check of the fuzz targets: a failed check prints the property and a readable copy
// of the offending text, then aborts so that libFuzzer keeps the input. It tests nothing itself.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quindo::fuzz {

// The text with every byte outside printable ASCII written as \xNN, for the failure message.
inline std::string Printable(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    }
  }
  return out;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* property,
                              std::string_view detail) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, property);
  if (!detail.empty()) {
    std::fputs("  input: \"", stderr);
    std::fwrite(detail.data(), 1, detail.size(), stderr);
    std::fputs("\"\n", stderr);
  }
  std::abort();
}

}  // namespace quindo::fuzz

#define QUINDO_FUZZ_CHECK(property, detail)                                       \
  do {                                                                            \
    if (!(property)) ::quindo::fuzz::Fail(__FILE__, __LINE__, #property, detail); \
  } while (false)
