// Font configurations of a test's own: fontconfig knows only the font files a test names (linked
// into a directory of the test's), with one family ranked first for sans-serif when asked.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace quindo::testfonts {

// CJK glyphs and no Latin ones: a face that draws every digit as the same box.
inline const std::string kDroidFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
inline const std::string kDroidFamily = "Droid Sans Fallback";
// The fixed-pitch IPA gothic (not the proportional IPAPGothic).
inline const std::string kIpaGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Writes `directory`/fonts.conf, which knows the fonts in `fontDirectory` (none when empty),
// ranks `preferred` first for sans-serif when not empty and caches in `directory`; its path,
// empty when it could not be written.
inline std::string WriteFontConfig(const std::string& directory, const std::string& fontDirectory,
                                   const std::string& preferred = {}) {
  const std::string config = directory + "/fonts.conf";
  std::ofstream out(config);
  out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n";
  if (!fontDirectory.empty()) out << "  <dir>" << fontDirectory << "</dir>\n";
  if (!preferred.empty()) {
    out << "  <alias><family>sans-serif</family><prefer><family>" << preferred
        << "</family></prefer></alias>\n";
  }
  out << "  <cachedir>" << directory << "/fontcache</cachedir>\n</fontconfig>\n";
  out.close();
  return out ? config : std::string();
}

// Links `files` into `directory`/fonts and writes a configuration that knows only them, as
// WriteFontConfig; empty when a file is not installed.
inline std::string WriteFontConfigOf(const std::string& directory,
                                     const std::vector<std::string>& files,
                                     const std::string& preferred = {}) {
  const std::string fonts = directory + "/fonts";
  if (mkdir(fonts.c_str(), 0700) != 0) return {};
  for (const std::string& file : files) {
    const std::string link = fonts + "/" + file.substr(file.rfind('/') + 1);
    if (access(file.c_str(), R_OK) != 0 || symlink(file.c_str(), link.c_str()) != 0) return {};
  }
  return WriteFontConfig(directory, fonts, preferred);
}

}  // namespace quindo::testfonts
