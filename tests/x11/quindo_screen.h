// What the X tests know of Quindo's window: the client coordinates they press and read, the
// colours the shell paints, the worked example of the score and the widest texts of the fields
// and the result lines. The same on every backend.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/x_session.h"

namespace quindo::xtest {

inline const std::string kQuindoTitle = "Quindo ver.3";
inline const std::string kAgeCaption =
    "\xE5\xB9\xB4\xE9\xBD\xA2";  // 年齢, UTF-8 as the server holds it

constexpr Rgb kPanel{245, 245, 245};
constexpr Rgb kFace{240, 240, 240};  // the strip right of x = 380, the button face
constexpr Rgb kCyan{0, 255, 255};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kRedBox{255, 0, 0};

// Client coordinates of what the tests press and read.
struct Point {
  int x, y;
};
constexpr Point kAgeField{87, 388};
constexpr Point kHeightField{87, 417};
constexpr Point kVcField{87, 446};
constexpr Point kScoreBox{212, 317};
// The score box's lower-left corner: where the keys of the context menu open it.
constexpr Point kBelowScoreBox{210, 340};
constexpr Point kVcCalcButton{156, 419};  // "%VC 計算 →"
constexpr std::array<int, 3> kLineY{380, 410, 440};
constexpr int kVolumeX = 280;  // where each line's volume text starts
constexpr Point FactorButton(int n) { return {133, 40 * n + 10}; }

// The widest texts each field accepts that fit inside it: an age with two decimals, a height
// with one, a five-digit VC; once as the keys give them, once typed (each its own pixels).
struct FieldText {
  Point field;
  std::string text;
};
inline const std::vector<std::string> kWidestKeys{"/Sex=M", "/Age=17.25", "/Setake=272.5",
                                                  "/VC=12800"};
inline const std::vector<FieldText> kWidestKeyTexts{
    {kAgeField, "17.25"}, {kHeightField, "272.5"}, {kVcField, "12800"}};
inline const std::vector<FieldText> kWidestTyped{
    {kAgeField, "74.75"}, {kHeightField, "165.5"}, {kVcField, "15000"}};

// The tallest young man with the largest VC: his JRS2014 line ends in the widest volume text,
// "12589 : JRS2014".
inline const std::vector<std::string> kWidestVolumeKeys{"/Sex=M", "/Age=25", "/Setake=272",
                                                        "/VC=15000"};

inline bool IsDark(const Rgb& c) { return c.r < 90 && c.g < 90 && c.b < 90; }
inline bool IsWhite(const Rgb& c) { return c.r > 230 && c.g > 230 && c.b > 230; }

// The worked example of the score from the start (3, male): factors 3, 5, 7 and 1 pressed in
// turn give 8, 12, 16 and 13, each row and box as listed, and the total's digits in `digit`.
struct ScoreStep {
  int factor;
  bool rowRed;
  Rgb box;
  bool (*digit)(const Rgb&);
};
inline const std::array<ScoreStep, 4> kWorkedExample{{{3, true, kCyan, IsDark},       // 8
                                                      {5, true, kYellow, IsBlue},     // 12
                                                      {7, true, kRedBox, IsWhite},    // 16
                                                      {1, false, kYellow, IsBlue}}};  // 13

}  // namespace quindo::xtest
