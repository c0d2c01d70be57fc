// Which installed face stands for a face a Windows program asks for: the face itself when
// fontconfig has it, else a Japanese gothic, else the default sans for Japanese. It opens no font.
#pragma once

#include <string>

namespace quindo::fltk {

// The Japanese gothic tried when the asked face is not installed (fonts-ipafont-gothic).
inline constexpr const char* kJapaneseGothic = "IPAPGothic";

// True when fontconfig lists a font whose family (in any of its languages) is `family` (UTF-8).
bool FontFamilyInstalled(const std::string& family);

// True when fontconfig lists any font at all.
bool AnyFontInstalled();

// The family to draw with for `requested` (UTF-8, may be empty): `requested` when installed,
// else kJapaneseGothic when installed, else the family fontconfig picks for "sans-serif" in
// Japanese, else "sans".
std::string ResolveFontFamily(const std::string& requested);

}  // namespace quindo::fltk
