// Which installed face stands for a face a Windows program asks for: the face itself when
// fontconfig has it, else a Japanese gothic, else the faces fontconfig offers for Japanese, each
// taken only when its character set has the glyphs the program needs. It opens no font.
#pragma once

#include <cstddef>
#include <string>

namespace quindo::fltk {

// The Japanese gothic tried when the asked face is not installed (fonts-ipafont-gothic).
inline constexpr const char* kJapaneseGothic = "IPAPGothic";
// Its fixed-pitch face (same package): what stands in for the fixed-pitch MS Gothic.
inline constexpr const char* kFixedJapaneseGothic = "IPAGothic";

// True when fontconfig lists a font whose family (in any of its languages) is `family` (UTF-8).
bool FontFamilyInstalled(const std::string& family);

// True when fontconfig lists any font at all.
bool AnyFontInstalled();

// The family to draw with for `requested` (UTF-8, may be empty) when nothing is known of the
// texts: `requested` when installed, else kJapaneseGothic when installed, else the family
// fontconfig picks for "sans-serif" in Japanese, else "sans".
std::string ResolveFontFamily(const std::string& requested);

// The characters of `utf8` a face must have a glyph for, each once in order of first appearance:
// whitespace and control characters draw no ink and are left out, as are bytes that are not
// UTF-8.
std::u32string InkedCharacters(const std::string& utf8);

struct FaceChoice {
  std::string family;       // what to draw with
  std::size_t missing = 0;  // how many of the characters asked for it has no glyph for
};

// The family to draw `characters` with for `requested` (UTF-8, may be empty): the first of
// `requested` (when installed), kJapaneseGothic (when installed) and the families fontconfig
// sorts for "sans-serif:lang=ja", in that order, whose matched face's character set has every
// one of them. When none has, the one that lacks the fewest (the earlier of equals); "sans",
// lacking them all, when fontconfig offers nothing.
FaceChoice ChooseFontFamily(const std::string& requested, const std::u32string& characters);

}  // namespace quindo::fltk
