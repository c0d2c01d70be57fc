// What a digits-only field takes of a typed character: the digits and the decimal point, also in
// the full-width forms that a Japanese input method types in its usual (hiragana) mode. Plain
// C++, so that every backend (with or without <windows.h>) reads the same rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace quindo {

// The ASCII character a digits-only field takes for `c`, or 0 when it refuses it. U+FF10..U+FF19
// are the full-width digits; U+FF0E (full-width full stop) and U+3002 (the ideographic full stop
// that the point key gives in hiragana mode) stand for the decimal point, so that "３６。５" is
// 36.5 and not 365.
constexpr char FieldCharacter(char32_t c) {
  if ((c >= U'0' && c <= U'9') || c == U'.') return static_cast<char>(c);
  if (c >= 0xFF10 && c <= 0xFF19) return static_cast<char>('0' + (c - 0xFF10));
  if (c == 0xFF0E || c == 0x3002) return '.';
  return 0;
}

// The same for the UTF-8 character at the start of `utf8`, with its length in bytes in `length`
// (1 for a byte that starts no character of up to three bytes, which the field refuses).
constexpr char FieldCharacterOfUtf8(std::string_view utf8, std::size_t* length) {
  *length = 1;
  if (utf8.empty()) return 0;
  const auto b = [&](std::size_t i) {
    return static_cast<char32_t>(static_cast<unsigned char>(utf8[i]));
  };
  if (b(0) < 0x80) return FieldCharacter(b(0));
  if ((b(0) & 0xF0) == 0xE0 && utf8.size() >= 3 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    *length = 3;
    return FieldCharacter(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  }
  return 0;
}

}  // namespace quindo
