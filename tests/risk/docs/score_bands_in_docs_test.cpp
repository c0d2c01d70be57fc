// The score bands where the window's page (docs/window.md) and the clinicians' guide
// (docs/guide-ja.md) state them, built from the risk table's thresholds: a band moved in risk/
// and not in the documents fails here.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "risk/risk_model.h"

namespace quindo {
namespace {

// The file's text with every run of blanks and line ends as one blank, so that a reflowed
// paragraph still holds its sentence.
std::string Flowed(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << path;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  std::string flowed;
  for (const char c : bytes.str()) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank) {
      flowed += c;
    } else if (!flowed.empty() && flowed.back() != ' ') {
      flowed += ' ';
    }
  }
  return flowed;
}

std::string SourceFile(std::string_view name) { return std::string(QUINDO_SOURCE_DIR "/") += name; }

// Each band's colour as the documents name it (the window draws the box in it).
using namespace std::string_view_literals;
constexpr std::array kEnglishColours = {"cyan"sv, "yellow"sv, "red"sv};
constexpr std::array kJapaneseColours = {"水色"sv, "黄色"sv, "赤"sv};
static_assert(kEnglishColours.size() == kScoreBands.size() &&
                  kJapaneseColours.size() == kScoreBands.size(),
              "a colour for each band");

// The highest total of band i; none for the last band.
int HighestOf(std::size_t i) { return kScoreBands[i + 1].lowest - 1; }
bool IsLast(std::size_t i) { return i + 1 == kScoreBands.size(); }

TEST(ScoreBandsInTheDocuments, TheWindowsPageStatesTheTablesThresholds) {
  // "cyan up to 10, yellow 11 to 15, red 16 and more"
  std::string sentence;
  for (std::size_t i = 0; i < kScoreBands.size(); ++i) {
    if (i > 0) sentence += ", ";
    sentence += kEnglishColours[i];
    if (i == 0) {
      sentence += " up to " + std::to_string(HighestOf(i));
    } else if (IsLast(i)) {
      sentence += " " + std::to_string(kScoreBands[i].lowest) + " and more";
    } else {
      sentence +=
          " " + std::to_string(kScoreBands[i].lowest) + " to " + std::to_string(HighestOf(i));
    }
  }
  EXPECT_NE(Flowed(SourceFile("docs/window.md")).find(sentence), std::string::npos)
      << "docs/window.md does not say \"" << sentence << "\"";
}

TEST(ScoreBandsInTheDocuments, TheGuideStatesTheTablesThresholds) {
  // "| 0〜10 点 | 水色 | |---|---| ..." as table rows: "| 0〜10 点 | 水色 |", "| 16 点以上 | 赤 |"
  const std::string guide = Flowed(SourceFile("docs/guide-ja.md"));
  for (std::size_t i = 0; i < kScoreBands.size(); ++i) {
    const std::string lowest = std::to_string(kScoreBands[i].lowest);
    const std::string totals =
        IsLast(i) ? lowest + " 点以上" : lowest + "〜" + std::to_string(HighestOf(i)) + " 点";
    const std::string row = "| " + totals + " | " + std::string(kJapaneseColours[i]) + " |";
    EXPECT_NE(guide.find(row), std::string::npos)
        << "docs/guide-ja.md has no row \"" << row << "\" for " << kScoreBands[i].name;
  }
}

}  // namespace
}  // namespace quindo
