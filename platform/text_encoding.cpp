#include "platform/text_encoding.h"

#include "platform/text_encoding_native.h"

namespace quindo {
namespace {

// The length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view s) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  std::size_t length = 0;
  unsigned minimum = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  unsigned codePoint = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (b(i) & 0x3F);
  }
  if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The length of the cp932 character at the start of `s`, or 0 when it is not a valid one.
std::size_t Cp932SequenceLength(std::string_view s) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  const bool doubleLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  if (!doubleLead || s.size() < 2) return 0;
  const unsigned char trail = static_cast<unsigned char>(s[1]);
  return (trail >= 0x40 && trail <= 0xFC && trail != 0x7F) ? 2 : 0;
}

// Walks `text` one character at a time (as `sequenceLength` delimits them) and converts each
// with the system's converter; a character that is invalid or has no counterpart gives "?".
std::string Convert(std::string_view text, native::Cp932Direction direction,
                    std::size_t (*sequenceLength)(std::string_view)) {
  std::string out;
  out.reserve(text.size() * 2);
  native::CharacterConverter* converter = native::OpenCharacterConverter(direction);
  std::size_t i = 0;
  while (i < text.size()) {
    const std::string_view rest = text.substr(i);
    const std::size_t length = sequenceLength(rest);
    if (length == 0) {
      out += '?';
      ++i;
      continue;
    }
    const std::string_view one = rest.substr(0, length);
    if (length == 1 && static_cast<unsigned char>(one[0]) < 0x80) {
      out += one[0];
    } else if (converter == nullptr || !native::ConvertCharacter(converter, one, &out)) {
      out += '?';
    }
    i += length;
  }
  if (converter != nullptr) native::CloseCharacterConverter(converter);
  return out;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  return Convert(utf8, native::Cp932Direction::Utf8ToCp932, Utf8SequenceLength);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  return Convert(cp932, native::Cp932Direction::Cp932ToUtf8, Cp932SequenceLength);
}

}  // namespace quindo
