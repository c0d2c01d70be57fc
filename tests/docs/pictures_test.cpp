// Each picture of the window under docs/ still shows what the program shows: a fresh start with
// the picture's keys and the PNG are read at the parts that carry meaning (the window's size, the
// score box's colour and its digits, each factor row's colour, each field's glyphs, each result
// line's colour and texts), and each reading must agree. A picture's numbered marks must leave
// those parts as the program draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/docs/png_file.h"
#include "tests/docs/window_picture.h"
#include "tests/support/x_session.h"
#include "tests/x11/quindo_screen.h"
#include "tests/x11/quindo_screen_test.h"

namespace quindo::xtest {

// A picture as a test's name shows it: its file.
void PrintTo(const Picture& picture, std::ostream* out) { *out << picture.file; }

namespace {

// The rectangle of `image` at (x, y), as far as the image has it.
Image Crop(const Image& image, int x, int y, int width, int height) {
  Image part;
  for (int row = y; row < y + height && row < image.height; ++row) {
    for (int column = x; column < x + width && column < image.width; ++column) {
      part.pixels.push_back(image.At(column, row));
    }
  }
  part.width = std::max(0, std::min(width, image.width - x));
  part.height = part.width > 0 ? static_cast<int>(part.pixels.size()) / part.width : 0;
  return part;
}

// The colour of the text in `area`, as the window tests tell the factor rows and result lines
// apart.
std::string TextColour(const Image& area) {
  const int red = area.Count(IsRed), blue = area.Count(IsBlue);
  if (red > 5 && blue == 0) return "red";
  if (blue > 5 && red == 0) return "blue";
  if (red == 0 && blue == 0) return area.Count(IsDark) > 5 ? "dark" : "none";
  return "red and blue";
}

// How many runs of adjacent columns of `area` hold a pixel other than `ground`: one a glyph or a
// group of touching glyphs.
int InkRuns(const Image& area, const Rgb& ground) {
  int runs = 0;
  bool inRun = false;
  for (int x = 0; x < area.width; ++x) {
    bool ink = false;
    for (int y = 0; y < area.height && !ink; ++y) ink = !(area.At(x, y) == ground);
    runs += (ink && !inRun) ? 1 : 0;
    inRun = ink;
  }
  return runs;
}

// The colour the total's digits are drawn in on the box: the class with the most pixels.
std::string DigitColour(const Image& digits) {
  const std::vector<std::pair<const char*, bool (*)(const Rgb&)>> classes{
      {"dark", IsDark}, {"blue", IsBlue}, {"white", IsWhite}, {"red", IsRed}};
  std::string colour = "none";
  int most = 3;
  for (const auto& [name, test] : classes) {
    if (const int n = digits.Count(test); n > most) colour = name, most = n;
  }
  return colour;
}

using Readings = std::vector<std::pair<std::string, std::string>>;

// What `window` shows at the parts that carry meaning, part by part.
Readings Read(const Image& window) {
  Readings readings{
      {"the window's size", std::to_string(window.width) + " x " + std::to_string(window.height)},
      {"the score box", ToString(window.At(kScoreBox.x, kScoreBox.y))},
      {"the total's digits", DigitColour(Crop(window, 248, 319, 20, 16))}};
  for (int n = 1; n <= 7; ++n) {
    readings.emplace_back("factor row " + std::to_string(n),
                          TextColour(Crop(window, 250, 40 * n, 130, 15)));
  }
  for (const Point field : {kAgeField, kHeightField, kVcField}) {
    const Image inside = Crop(window, field.x - 20, field.y - 11, 41, 22);
    readings.emplace_back("glyphs of the field at y " + std::to_string(field.y),
                          std::to_string(StrokeRuns(inside).size()));
  }
  for (std::size_t i = 0; i < kLineY.size(); ++i) {
    const Image percent = Crop(window, 220, kLineY[i], 58, 15);
    const Image volume = Crop(window, kVolumeX, kLineY[i], 100, 15);
    const std::string line = "result line " + std::to_string(i + 1);
    readings.emplace_back(line + "'s %VC", TextColour(percent) + ", " +
                                               std::to_string(InkRuns(percent, kPanel)) + " runs");
    readings.emplace_back(
        line + "'s volume and name",
        TextColour(volume) + ", " + std::to_string(InkRuns(volume, kPanel)) + " runs");
  }
  return readings;
}

// A picture committed beside them and missing from the list would drift unchecked.
TEST(WindowPictures, EveryPictureUnderDocsIsOneOfThem) {
  std::set<std::string> listed;
  for (const Picture& picture : Pictures()) listed.insert(picture.file);
  std::set<std::string> found;
  const std::filesystem::path source(QUINDO_SOURCE_DIR);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(source / "docs")) {
    if (entry.path().extension() == ".png") {
      found.insert(entry.path().lexically_relative(source).generic_string());
    }
  }
  EXPECT_EQ(found, listed);
}

class WindowPictureTest : public ::testing::TestWithParam<Picture> {};

TEST_P(WindowPictureTest, ShowsWhatTheProgramShows) {
  const Picture& picture = GetParam();
  const std::optional<Image> png = ReadPng(std::string(QUINDO_SOURCE_DIR "/") + picture.file);
  ASSERT_TRUE(png.has_value()) << picture.file << " cannot be read";
  XSession x(1920, 1080);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  std::string why;
  const Image now = DrawWindow(x, QUINDO_BINARY, picture.keys, &why);
  ASSERT_FALSE(now.pixels.empty()) << why;

  const Readings shown = Read(*png), drawn = Read(now);
  ASSERT_EQ(shown.size(), drawn.size());
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(shown[i].second, drawn[i].second)
        << picture.file << " shows " << shown[i].first << " otherwise than the program draws it "
        << "now: run scripts/screenshots";
  }
}

INSTANTIATE_TEST_SUITE_P(Documents, WindowPictureTest, ::testing::ValuesIn(Pictures()),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                           std::string name;
                           for (const char c :
                                info.param.file.substr(info.param.file.rfind('/') + 1)) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace quindo::xtest
