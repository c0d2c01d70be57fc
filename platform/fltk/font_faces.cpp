/*
 * Turns a requested face name into a family fontconfig can supply. ResolveFontFamily tries the
 * name itself, then kJapaneseGothic, then fontconfig's best Japanese sans-serif, and ends with the
 * generic "sans", so its result is never empty.
 */
#include "platform/fltk/font_faces.h"

#include <fontconfig/fontconfig.h>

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

std::string JapaneseSansFamily() {
  FcPattern* pattern = FcNameParse(AsFc("sans-serif:lang=ja"));
  if (pattern == nullptr) return {};
  // Both substitutions must run before FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string family;
  FcChar8* value = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch) {
    // The value points into the match, so it is copied before the match is destroyed.
    family = reinterpret_cast<const char*>(value);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return family;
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

}  // namespace quindo::fltk
