// The cp932 conversion of one character on POSIX systems, through iconv's "CP932" (glibc).
#include <iconv.h>

#include <array>

#include "platform/text_encoding_native.h"

namespace quindo::native {

struct CharacterConverter {
  iconv_t cd;
};

CharacterConverter* OpenCharacterConverter(Cp932Direction direction) {
  const bool toCp932 = direction == Cp932Direction::Utf8ToCp932;
  const iconv_t cd = iconv_open(toCp932 ? "CP932" : "UTF-8", toCp932 ? "UTF-8" : "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
  return new CharacterConverter{cd};
}

void CloseCharacterConverter(CharacterConverter* converter) {
  iconv_close(converter->cd);
  delete converter;
}

bool ConvertCharacter(CharacterConverter* converter, std::string_view character, std::string* out) {
  std::array<char, 16> buffer{};
  char* inPtr = const_cast<char*>(character.data());
  std::size_t inLeft = character.size();
  char* outPtr = buffer.data();
  std::size_t outLeft = buffer.size();
  iconv(converter->cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter->cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
      inLeft != 0) {
    return false;
  }
  out->append(buffer.data(), buffer.size() - outLeft);
  return true;
}

}  // namespace quindo::native
