// Where the main window puts each thing, every position written once: its size and client area,
// the panel, the factor rows with their buttons (one row for each factor of the risk table), the
// score box and its total, the fields with their labels and the %VC button, and the %VC result
// lines (one for each line of vc/vc_text.h), with compile-time checks that none of them stands on
// another or leaves the client area. Positions only: what is drawn there, and when, is
// shell/panel.h's, shell/vc_display.h's and shell/main_window.cpp's.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>

#include "platform/platform.h"
#include "platform/win32_vocabulary.h"
#include "risk/risk_model.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {

// The rectangle of width x height with its top-left corner at (x, y); right and bottom exclusive.
constexpr RECT Place(int x, int y, int width, int height) {
  return RECT{x, y, x + width, y + height};
}
constexpr int WidthOf(const RECT& r) { return r.right - r.left; }
constexpr int HeightOf(const RECT& r) { return r.bottom - r.top; }
constexpr bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
constexpr bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}
constexpr bool Inside(const POINT& p, const RECT& r) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// --- The window -------------------------------------------------------------------------------

// The main window's outer size, frame included, and the client area that a captioned window of
// that size has (394 x 495).
inline constexpr int kMainWindowWidth = 400;
inline constexpr int kMainWindowHeight = 520;
inline constexpr RECT kClientArea{0, 0, kMainWindowWidth - kFixedFrameWidth,
                                  kMainWindowHeight - kFixedFrameHeight};

// The panel's background, to x 380 and the window's whole height (the client area clips it);
// the strip right of it keeps the class background.
inline constexpr RECT kPanelRect{0, 0, 380, kMainWindowHeight};

// --- The factor rows --------------------------------------------------------------------------

// Row n (1..kFactorCount) stands at y = 40 n: the factor's button at x 60, its chosen label at
// x 250. A press at any x on the upper half of a row (40 n to 40 n + 19) switches the factor.
inline constexpr int kFactorRowPitch = 40;
inline constexpr int kFactorRowPressHeight = kFactorRowPitch / 2;
inline constexpr int kFactorLabelX = 250;

constexpr int FactorRowY(int n) { return kFactorRowPitch * n; }
constexpr RECT FactorButtonRect(int n) { return Place(60, FactorRowY(n), 147, 21); }
// What row n takes of the window: from its button to the client area's right edge (the label's
// trailing blanks run that far), as high as the button or its pressed half, the higher of them.
constexpr RECT FactorRowRect(int n) {
  const RECT button = FactorButtonRect(n);
  const int height =
      HeightOf(button) > kFactorRowPressHeight ? HeightOf(button) : kFactorRowPressHeight;
  return RECT{button.left, FactorRowY(n), kClientArea.right, FactorRowY(n) + height};
}

// --- The score box ----------------------------------------------------------------------------

// The box filled in the band's colour, and the top-left corner of the total drawn on it.
inline constexpr RECT kScoreBoxRect{210, 315, 290, 340};
inline constexpr POINT kTotalTextAt{250, 320};

// --- The fields, their labels and the %VC button ----------------------------------------------

inline constexpr RECT kAgeFieldRect = Place(65, 375, 45, 26);
inline constexpr RECT kHeightFieldRect = Place(65, 404, 45, 26);
inline constexpr RECT kVcFieldRect = Place(65, 433, 45, 26);
inline constexpr RECT kAgeLabelRect = Place(10, 380, 50, 18);
inline constexpr RECT kHeightLabelRect = Place(10, 409, 50, 18);
inline constexpr RECT kVcLabelRect = Place(10, 438, 50, 18);
inline constexpr RECT kVcCalcButtonRect = Place(115, 408, 82, 23);

inline constexpr std::array kMeasurementControlRects = {
    kAgeFieldRect, kHeightFieldRect, kVcFieldRect,     kAgeLabelRect,
    kVcLabelRect,  kHeightLabelRect, kVcCalcButtonRect};

// --- The %VC result lines ---------------------------------------------------------------------

// Line i, in the order of VcResultLines, owns the band x 220..380, y .. y + 19: its percent
// text (or the mark of an equation not computed) at x 220, its volume text at x 280. The lines
// stand 30 apart from y 380.
inline constexpr std::size_t kResultLineCount = std::tuple_size_v<VcResultLineTexts>;
inline constexpr int kVcPercentX = 220;
inline constexpr int kVcVolumeX = 280;
inline constexpr int kVcLinesRight = 380;
inline constexpr int kVcLineBandHeight = 20;
inline constexpr int kVcLinePitch = 30;
inline constexpr std::array<int, kResultLineCount> kVcLineY = [] {
  std::array<int, kResultLineCount> y{};
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = 380 + kVcLinePitch * static_cast<int>(i);
  return y;
}();

inline constexpr std::array<RECT, kResultLineCount> kResultLineRects = [] {
  std::array<RECT, kResultLineCount> bands{};
  for (std::size_t i = 0; i < bands.size(); ++i) {
    bands[i] = RECT{kVcPercentX, kVcLineY[i], kVcLinesRight, kVcLineY[i] + kVcLineBandHeight};
  }
  return bands;
}();

// --- What the layout promises -----------------------------------------------------------------

// The first factor row that overlaps one of `areas`, or that leaves `area`; 0 for none.
template <std::size_t N>
constexpr int FirstFactorRowOn(const std::array<RECT, N>& areas) {
  for (int n = 1; n <= kFactorCount; ++n) {
    for (const RECT& area : areas) {
      if (Overlap(FactorRowRect(n), area)) return n;
    }
  }
  return 0;
}
constexpr int FirstFactorRowOutside(const RECT& area) {
  for (int n = 1; n <= kFactorCount; ++n) {
    if (!Inside(FactorRowRect(n), area)) return n;
  }
  return 0;
}
template <std::size_t N>
constexpr bool AllApart(const std::array<RECT, N>& areas) {
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = i + 1; j < N; ++j) {
      if (Overlap(areas[i], areas[j])) return false;
    }
  }
  return true;
}
template <std::size_t N, std::size_t M>
constexpr bool NoneMeet(const std::array<RECT, N>& these, const std::array<RECT, M>& those) {
  for (const RECT& a : these) {
    for (const RECT& b : those) {
      if (Overlap(a, b)) return false;
    }
  }
  return true;
}
template <std::size_t N>
constexpr bool AllInside(const std::array<RECT, N>& areas, const RECT& outer) {
  for (const RECT& area : areas) {
    if (!Inside(area, outer)) return false;
  }
  return true;
}

// Each check names the first row that breaks it (the comparison the compiler shows).
static_assert(FactorRowY(1) + HeightOf(FactorRowRect(1)) <= FactorRowY(2),
              "a factor row reaches into the next one");
static_assert(FirstFactorRowOn(std::array{kScoreBoxRect}) == 0,
              "a factor row stands on the score box");
static_assert(FirstFactorRowOn(kMeasurementControlRects) == 0,
              "a factor row stands on a field, a field's label or the %VC button");
static_assert(FirstFactorRowOn(kResultLineRects) == 0, "a factor row stands on a result line");
static_assert(FirstFactorRowOutside(kClientArea) == 0, "a factor row leaves the client area");

static_assert(NoneMeet(std::array{kScoreBoxRect}, kMeasurementControlRects) &&
                  NoneMeet(std::array{kScoreBoxRect}, kResultLineRects),
              "the score box stands on a control or a result line");
static_assert(AllApart(kMeasurementControlRects), "two controls stand on each other");
static_assert(AllApart(kResultLineRects), "two result lines stand on each other");
static_assert(NoneMeet(kMeasurementControlRects, kResultLineRects),
              "a control stands on a result line");

static_assert(Inside(kScoreBoxRect, kClientArea), "the score box leaves the client area");
static_assert(AllInside(kMeasurementControlRects, kClientArea), "a control leaves the client area");
static_assert(AllInside(kResultLineRects, kClientArea), "a result line leaves the client area");
static_assert(Inside(kTotalTextAt, kScoreBoxRect), "the total is drawn off its box");
static_assert(kFactorLabelX > FactorButtonRect(1).right && kVcVolumeX > kVcPercentX &&
                  kVcVolumeX < kVcLinesRight,
              "a text starts on a button or outside its band");
static_assert(kPanelRect.bottom >= kClientArea.bottom && kVcLinesRight <= kPanelRect.right,
              "the panel leaves part of the client area or a result line unpainted");

}  // namespace quindo
