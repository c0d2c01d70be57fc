// Which face stands for the one a Windows program asks for, under the system's fontconfig and
// under small configurations of the test's own. Needs no X server.
#include "platform/fltk/font_faces.h"
#include "tests/x11/private_fonts.h"

#include <fontconfig/fontconfig.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quindo::fltk {
namespace {

// Checks how a requested face name is resolved, first against the fonts the system has and then
// against a configuration written into a temporary directory. UseOnly points FONTCONFIG_FILE at
// that configuration and reinitializes fontconfig, which changes state for the whole process.
// TearDown therefore undoes both before this callback deletes the directory tree entry by entry.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

const std::string kMsPGothic =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ
                                                                                              // Ｐゴシック,
                                                                                              // UTF-8

class FontFacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quindo-fonts-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    // FTW_DEPTH visits a directory after its contents, so it is empty when removed; FTW_PHYS keeps
    // the walk from following links out of the tree.
    nftw(directory_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // Makes fontconfig read `config` (failing the test when it was not written).
  void Use(const std::string& config) {
    ASSERT_FALSE(config.empty()) << "no configuration written in " << directory_;
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    ASSERT_TRUE(FcInitReinitialize());
  }
  // Makes fontconfig know only the fonts in `fontDirectory` (none when empty).
  void UseOnly(const std::string& fontDirectory) {
    ASSERT_NO_FATAL_FAILURE(Use(testfonts::WriteFontConfig(directory_, fontDirectory)));
  }
  // Makes fontconfig know only the font files `files`, with `preferred` ranked first for
  // sans-serif when not empty, as a system that prefers that face for every language does.
  void UseFiles(const std::vector<std::string>& files, const std::string& preferred = {}) {
    for (const std::string& file : files) {
      if (access(file.c_str(), R_OK) != 0) GTEST_SKIP() << file << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(Use(testfonts::WriteFontConfigOf(directory_, files, preferred)));
  }

  std::string directory_;
};

using testfonts::kDroidFamily;
using testfonts::kDroidFile;
using testfonts::kIpaGothicFile;
// What the window shows, in short: digits, Latin letters, signs, kana and kanji.
const std::u32string kWindowCharacters = InkedCharacters(
    "0123456789.%:>() JRS2014 Baldwin \xE5\xB9\xB4\xE9\xBD\xA2 "  // 年齢
    "\xE2\x89\xA6\xE3\x81\xAA\xE3\x81\x97");                      // ≦なし

TEST_F(FontFacesTest, JapaneseGothicStandsInForTheWindowsFace) {
  if (!FontFamilyInstalled(kJapaneseGothic))
    GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
  EXPECT_TRUE(FontFamilyInstalled("IPA P\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF"))
      << "the Japanese name of the family counts too";  // IPA Pゴシック
  EXPECT_EQ(ResolveFontFamily(kJapaneseGothic), kJapaneseGothic);
  EXPECT_EQ(ResolveFontFamily(""), kJapaneseGothic);
  EXPECT_EQ(ResolveFontFamily("No Such Face"), kJapaneseGothic);
  const std::string expected = FontFamilyInstalled(kMsPGothic) ? kMsPGothic : kJapaneseGothic;
  EXPECT_EQ(ResolveFontFamily(kMsPGothic), expected);
}

TEST_F(FontFacesTest, WithoutAJapaneseFaceTheDefaultSansIsUsed) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu";
  if (access(dejavu.c_str(), R_OK) != 0) GTEST_SKIP() << "no DejaVu fonts to build the case from";
  ASSERT_NO_FATAL_FAILURE(UseOnly(dejavu));
  EXPECT_TRUE(AnyFontInstalled());
  EXPECT_FALSE(FontFamilyInstalled(kJapaneseGothic));
  const std::string family = ResolveFontFamily(kMsPGothic);
  EXPECT_NE(family, kJapaneseGothic);
  // Which sans is picked depends on fontconfig, so the test asks only that it is installed.
  EXPECT_TRUE(FontFamilyInstalled(family)) << family;
}

TEST_F(FontFacesTest, WithNoFontAtAllNothingIsInstalledAndANameStillComesBack) {
  ASSERT_NO_FATAL_FAILURE(UseOnly(""));
  EXPECT_FALSE(AnyFontInstalled());
  EXPECT_FALSE(FontFamilyInstalled(kMsPGothic));
  // Callers get a usable string even when no family can match it.
  EXPECT_FALSE(ResolveFontFamily(kMsPGothic).empty());
}

TEST(InkedCharactersTest, KeepsEachCharacterThatDrawsInkOnce) {
  struct Case {
    std::string utf8;
    std::u32string expected;
  };
  // clang-format off
  const Case cases[] = {
      {"", U""},
      {"a b\tc\r\nab", U"abc"},                                   // white space and controls out
      {"91.0 %  91.8 %", U"91.0%8"},                              // repeats once
      {"\xE5\xB9\xB4\xE3\x80\x80\xE9\xBD\xA2", U"\u5E74\u9F62"},  // ideographic space out
      {"\xC2\xA0x\x7F\xC2\x85y", U"xy"},                          // no-break space, DEL, NEL
      {"\xF0\x9F\x98\x80", U"\U0001F600"},                        // four bytes
      {"a\xE5\xB9z\x80\xFF" "b", U"azb"},                        // cut and stray bytes
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(InkedCharacters(c.utf8), c.expected) << c.utf8;
}

// Droid Sans Fallback has CJK glyphs and no Latin ones: a face taken unchecked from fontconfig's
// Japanese list draws boxes for the digits.
TEST_F(FontFacesTest, AJapaneseFaceWithoutLatinGlyphsIsPassedOverForTheNext) {
  ASSERT_NO_FATAL_FAILURE(UseFiles({kDroidFile, kIpaGothicFile}, kDroidFamily));
  ASSERT_EQ(ResolveFontFamily(kMsPGothic), kDroidFamily)
      << "the case needs fontconfig to offer Droid Sans Fallback first for Japanese";
  for (const std::string& requested : {kMsPGothic, std::string(), kDroidFamily}) {
    const FaceChoice choice = ChooseFontFamily(requested, kWindowCharacters);
    EXPECT_EQ(choice.family, "IPAGothic") << "for \"" << requested << "\"";
    EXPECT_EQ(choice.missing, 0u);
  }
  const std::u32string japaneseOnly = InkedCharacters("\xE5\xB9\xB4\xE9\xBD\xA2");
  EXPECT_EQ(ChooseFontFamily(kDroidFamily, japaneseOnly).family, kDroidFamily)
      << "the face asked for comes first when it has the glyphs";
}

TEST_F(FontFacesTest, WhenNoFaceHasEveryGlyphTheOneLackingFewestIsKept) {
  ASSERT_NO_FATAL_FAILURE(UseFiles({kDroidFile}));
  const FaceChoice choice = ChooseFontFamily(kMsPGothic, kWindowCharacters);
  EXPECT_EQ(choice.family, kDroidFamily);
  // Of the 31 characters Droid has only the two kanji and the two kana.
  EXPECT_EQ(choice.missing, kWindowCharacters.size() - 4);
}

TEST_F(FontFacesTest, WithNoFontAtAllTheChoiceLacksEveryCharacter) {
  ASSERT_NO_FATAL_FAILURE(UseOnly(""));
  const FaceChoice choice = ChooseFontFamily(kMsPGothic, kWindowCharacters);
  EXPECT_FALSE(choice.family.empty());
  EXPECT_EQ(choice.missing, kWindowCharacters.size());
}

TEST_F(FontFacesTest, UnderTheSystemsFontsEveryFaceOfTheWindowCoversItsCharacters) {
  if (!FontFamilyInstalled(kJapaneseGothic)) GTEST_SKIP() << "fonts-ipafont-gothic is missing";
  for (const std::string& requested : {kMsPGothic, std::string()}) {
    const FaceChoice choice = ChooseFontFamily(requested, kWindowCharacters);
    EXPECT_EQ(choice.missing, 0u) << choice.family;
    EXPECT_NE(choice.family, kDroidFamily);
  }
}

}  // namespace
}  // namespace quindo::fltk
