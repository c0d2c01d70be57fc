#include "platform/fltk/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

namespace quindo::fltk {
namespace {

const FcChar8* AsFc(const char* text) { return reinterpret_cast<const FcChar8*>(text); }

// The pattern stays the caller's to destroy; the font list and object set are freed here.
int CountFonts(FcPattern* pattern) {
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  const int count = fonts != nullptr ? fonts->nfont : 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  return count;
}

// Family "sans-serif" in language "ja", as fontconfig completes a pattern before matching it.
// Built field by field: in fontconfig's name syntax a '-' starts the sizes, so the name
// "sans-serif:lang=ja" would ask for the family "sans".
FcPattern* JapaneseSansPattern() {
  FcPattern* pattern = FcPatternCreate();
  FcLangSet* japanese = FcLangSetCreate();
  if (pattern == nullptr || japanese == nullptr) {
    if (pattern != nullptr) FcPatternDestroy(pattern);
    if (japanese != nullptr) FcLangSetDestroy(japanese);
    return nullptr;
  }
  FcPatternAddString(pattern, FC_FAMILY, AsFc("sans-serif"));
  FcLangSetAdd(japanese, AsFc("ja"));
  FcPatternAddLangSet(pattern, FC_LANG, japanese);
  FcLangSetDestroy(japanese);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

std::string FamilyOf(FcPattern* font) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &value) != FcResultMatch) return {};
  return reinterpret_cast<const char*>(value);
}

std::string JapaneseSansFamily() {
  FcPattern* pattern = JapaneseSansPattern();
  if (pattern == nullptr) return {};
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  if (match != nullptr) {
    family = FamilyOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return family;
}

// The families of the faces fontconfig sorts for Japanese sans-serif, best first, each once.
std::vector<std::string> JapaneseSansFamilies() {
  std::vector<std::string> families;
  FcPattern* pattern = JapaneseSansPattern();
  if (pattern == nullptr) return families;
  FcResult result = FcResultNoMatch;
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  if (sorted != nullptr) {
    for (int i = 0; i < sorted->nfont; ++i) {
      std::string family = FamilyOf(sorted->fonts[i]);
      if (family.empty()) continue;
      if (std::find(families.begin(), families.end(), family) == families.end()) {
        families.push_back(std::move(family));
      }
    }
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return families;
}

// How many of `characters` the face that fontconfig matches for `family` has no glyph for. That
// face is the one Xft opens for the family's name, so its character set is the one that counts.
std::size_t MissingIn(const std::string& family, const std::u32string& characters) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return characters.size();
  FcPatternAddString(pattern, FC_FAMILY, AsFc(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return characters.size();
  std::size_t missing = characters.size();
  FcCharSet* charset = nullptr;
  if (FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    missing = static_cast<std::size_t>(std::count_if(
        characters.begin(), characters.end(),
        [charset](char32_t c) { return !FcCharSetHasChar(charset, static_cast<FcChar32>(c)); }));
  }
  FcPatternDestroy(match);
  return missing;
}

// No ink: C0 and C1 controls, DEL and the Unicode white space characters.
bool DrawsNoInk(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
  switch (c) {
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

// Lists fonts instead of matching, because a match returns the nearest font even when the family
// is absent.
bool FontFamilyInstalled(const std::string& family) {
  if (family.empty() || !FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, AsFc(family.c_str()));
  const int count = CountFonts(pattern);
  FcPatternDestroy(pattern);
  return count > 0;
}

bool AnyFontInstalled() {
  if (!FcInit()) return false;
  // A pattern with no properties matches every font.
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  const int count = CountFonts(pattern);
  FcPatternDestroy(pattern);
  return count > 0;
}

std::string ResolveFontFamily(const std::string& requested) {
  if (FontFamilyInstalled(requested)) return requested;
  if (FontFamilyInstalled(kJapaneseGothic)) return kJapaneseGothic;
  std::string family = JapaneseSansFamily();
  return family.empty() ? std::string("sans") : family;
}

std::u32string InkedCharacters(const std::string& utf8) {
  std::u32string characters;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || i + length > utf8.size()) {
      ++i;  // not a lead byte, or cut off: not a character
      continue;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = valid && (next >> 6) == 0x2;
      c = (c << 6) | (next & 0x3F);
    }
    i += valid ? length : 1;
    if (!valid || DrawsNoInk(c)) continue;
    if (characters.find(c) == std::u32string::npos) characters.push_back(c);
  }
  return characters;
}

FaceChoice ChooseFontFamily(const std::string& requested, const std::u32string& characters) {
  std::vector<std::string> candidates;
  if (FontFamilyInstalled(requested)) candidates.push_back(requested);
  // The proportional IPA gothic before fontconfig's own order: it is the closest stand-in for
  // the proportional Windows gothic the program asks for, in looks and in widths, while the
  // first Japanese face of a Debian configuration is the fixed-pitch IPAGothic, or whatever
  // else an installed package ranks first.
  if (FontFamilyInstalled(kJapaneseGothic)) candidates.push_back(kJapaneseGothic);
  for (std::string& family : JapaneseSansFamilies()) {
    if (std::find(candidates.begin(), candidates.end(), family) == candidates.end()) {
      candidates.push_back(std::move(family));
    }
  }
  FaceChoice best{"sans", characters.size()};
  bool found = false;
  for (const std::string& family : candidates) {
    const std::size_t missing = MissingIn(family, characters);
    if (!found || missing < best.missing) best = FaceChoice{family, missing};
    found = true;
    if (missing == 0) break;
  }
  return best;
}

}  // namespace quindo::fltk
