/*
 * Draws the risk panel straight onto the window's device context and turns clicks into changed
 * choices. A click's y is mapped to a row, that factor's choice flips, and its row and the total
 * are redrawn from appState. Both drawing steps set their own text colour and background mode,
 * because they share one device context.
 */
#include "risk/panel.h"

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "numtext/numtext.h"
#include "platform/platform.h"
#include "vc/vc_display.h"

namespace quindo {
namespace {

constexpr COLORREF kChosenRiskColour = 0x000000FF;  // red: option 1
constexpr COLORREF kNoRiskColour = 0x00FF0000;      // blue: option 0
constexpr std::string_view kRowPadding = "           ";  // covers the tail of a longer label

HBRUSH BoxBrush(ScoreBand band) {
  switch (band) {
    case ScoreBand::High:
      return appState.highRiskBrush;
    case ScoreBand::Mid:
      return appState.midRiskBrush;
    case ScoreBand::Low:
      break;
  }
  return appState.lowRiskBrush;
}

}  // namespace

std::uint32_t RowLabelColour(int choice) { return choice == 1 ? kChosenRiskColour : kNoRiskColour; }

// Values are 0x00BBGGRR: white for High, blue for Mid, black for Low.
std::uint32_t TotalTextColour(ScoreBand band) {
  switch (band) {
    case ScoreBand::High:
      return 0x00FFFFFF;
    case ScoreBand::Mid:
      return 0x00FF0000;
    case ScoreBand::Low:
      break;
  }
  return 0x00000000;
}

std::uint32_t ScoreBoxColour(ScoreBand band) {
  switch (band) {
    case ScoreBand::High:
      return kHighRiskColour;
    case ScoreBand::Mid:
      return kMidRiskColour;
    case ScoreBand::Low:
      break;
  }
  return kLowRiskColour;
}

void PutText(int x, int y, std::string_view text) {
  const std::string bytes(text);
  TextOutA(appState.windowDc, x, y, bytes.c_str(), static_cast<int>(bytes.size()));
}

void DrawFactorRow(int n) {
  if (n < 1 || n > kFactorCount) return;
  const RiskFactor& factor = appState.riskFactors.factors[static_cast<std::size_t>(n - 1)];
  // Anything but 1 counts as 0, which keeps the label index in range.
  const int choice = factor.choice == 1 ? 1 : 0;
  SetTextColor(appState.windowDc, RowLabelColour(choice));
  // The padding spaces erase old text only in OPAQUE mode.
  SetBkMode(appState.windowDc, OPAQUE);
  std::string text(factor.optionLabel[static_cast<std::size_t>(choice)]);
  text += kRowPadding;
  PutText(kFactorLabelX, 40 * n, text);
}

void DrawTotalScore() {
  const int total = TotalScore(appState.riskFactors);
  const ScoreBand band = ClassifyScore(total);
  SetTextColor(appState.windowDc, TotalTextColour(band));
  FillRect(appState.windowDc, &appState.scoreBoxRect, BoxBrush(band));
  // The fill has already erased the old total; TRANSPARENT keeps the band's colour behind the
  // digits.
  SetBkMode(appState.windowDc, TRANSPARENT);
  PutText(kTotalTextX, kTotalTextY, NumberToText(total));
}

void PaintPanel() {
  // Must come first, or it would wipe the rows.
  FillRect(appState.windowDc, &appState.panelRect, appState.panelBrush);
  for (int n = 1; n <= kFactorCount; ++n) DrawFactorRow(n);
  DrawTotalScore();
  RecomputeVc();
}

// Only the upper 20 pixels of each 40-pixel row take clicks: y 85 gives 85/40 = 2 and 85/20 = 4,
// even, so row 2; y 105 gives 5, odd, so 0, a miss.
int FactorRowAt(int y) {
  const int signedY = static_cast<std::int16_t>(static_cast<std::uint16_t>(y & 0xFFFF));
  const auto floorDiv = [](int a, int b) { return a / b - ((a % b != 0 && a < 0) ? 1 : 0); };
  const int n = floorDiv(signedY, 40);
  if (n < 1 || n > kFactorCount) return 0;
  if (floorDiv(signedY, 20) % 2 != 0) return 0;
  return n;
}

void OnFactorButton(int n) {
  if (n < 1 || n > kFactorCount) return;
  FlipChoice(appState.riskFactors, n);
  DrawFactorRow(n);
  DrawTotalScore();
  if (n == 1) RecomputeVc();
}

void OnPanelClick(int /*x*/, int y) {
  const int n = FactorRowAt(y);
  if (n == 0) return;
  OnFactorButton(n);
}

}  // namespace quindo
