// Which face stands for the one a Windows program asks for, under the system's fontconfig and
// under small configurations of the test's own. Needs no X server.
#include "platform/fltk/font_faces.h"

#include <fontconfig/fontconfig.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quindo::fltk {
namespace {

// Checks how a requested face name is resolved, first against the fonts the system has and then
// against a configuration written into a temporary directory. UseOnly points FONTCONFIG_FILE at
// that configuration and reinitializes fontconfig, which changes state for the whole process.
// TearDown therefore undoes both before this callback deletes the directory tree entry by entry.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

const std::string kMsPGothic = "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";  // ＭＳ Ｐゴシック, UTF-8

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

  // Makes fontconfig read a configuration that knows only the fonts in `fontDirectory` (none
  // when empty).
  void UseOnly(const std::string& fontDirectory) {
    const std::string config = directory_ + "/fonts.conf";
    std::ofstream out(config);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
    if (!fontDirectory.empty()) out << "  <dir>" << fontDirectory << "</dir>\n";
    // The cache lives in the test's own directory, so it goes away with it.
    out << "  <cachedir>" << directory_ << "/cache</cachedir>\n</fontconfig>\n";
    // Closing flushes the text to disk before fontconfig reads it.
    out.close();
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    // A failed ASSERT leaves only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(FcInitReinitialize());
  }

  std::string directory_;
};

TEST_F(FontFacesTest, JapaneseGothicStandsInForTheWindowsFace) {
  if (!FontFamilyInstalled(kJapaneseGothic)) GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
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

}  // namespace
}  // namespace quindo::fltk
