// The one part of the cp932 conversion that each system does its own way: turning one whole,
// valid character into the other encoding. Where the characters begin and end, and what becomes
// "?", is decided once in platform/text_encoding.cpp; only that file includes this header.
#pragma once

#include <string>
#include <string_view>

namespace quindo::native {

enum class Cp932Direction { Utf8ToCp932, Cp932ToUtf8 };

// The system's converter for one direction, open for the length of one conversion. Null when the
// system has none; then every character that is not ASCII becomes "?".
struct CharacterConverter;
CharacterConverter* OpenCharacterConverter(Cp932Direction direction);
void CloseCharacterConverter(CharacterConverter* converter);

// Appends the converted form of `character` (one whole, valid character of the source encoding,
// not ASCII) to `out`. False, with `out` unchanged, when the target encoding cannot hold it.
bool ConvertCharacter(CharacterConverter* converter, std::string_view character, std::string* out);

}  // namespace quindo::native
