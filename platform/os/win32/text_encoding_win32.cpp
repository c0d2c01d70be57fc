// The cp932 conversion of one character on Windows: through UTF-16 with the system's own tables
// (MultiByteToWideChar / WideCharToMultiByte with code page 932 and with CP_UTF8).
// May include <windows.h> and platform/text_encoding_native.h; never platform/platform.h.
#include <windows.h>

#include <array>

#include "platform/text_encoding_native.h"

namespace quindo::native {

struct CharacterConverter {
  Cp932Direction direction;
};

CharacterConverter* OpenCharacterConverter(Cp932Direction direction) {
  return new CharacterConverter{direction};
}

void CloseCharacterConverter(CharacterConverter* converter) { delete converter; }

// One character is at most 4 bytes of UTF-8 or 2 of cp932, at most 2 UTF-16 units. Without
// WC_NO_BEST_FIT_CHARS Windows would write a look-alike ("e" for "é") where cp932 has no
// character; with it, such a character is reported as not held (usedDefault), as glibc does.
bool ConvertCharacter(CharacterConverter* converter, std::string_view character, std::string* out) {
  if (character.empty() || character.size() > 4) return false;
  const bool toCp932 = converter->direction == Cp932Direction::Utf8ToCp932;
  const UINT from = toCp932 ? CP_UTF8 : 932;
  std::array<wchar_t, 4> wide{};
  const int units = MultiByteToWideChar(from, MB_ERR_INVALID_CHARS, character.data(),
                                        static_cast<int>(character.size()), wide.data(),
                                        static_cast<int>(wide.size()));
  if (units <= 0) return false;
  std::array<char, 8> bytes{};
  BOOL usedDefault = FALSE;
  const int count =
      toCp932 ? WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), units, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, &usedDefault)
              : WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), units, bytes.data(),
                                    static_cast<int>(bytes.size()), nullptr, nullptr);
  if (count <= 0 || usedDefault) return false;
  out->append(bytes.data(), static_cast<std::size_t>(count));
  return true;
}

}  // namespace quindo::native
