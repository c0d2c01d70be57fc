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

struct BandLook {
  COLORREF textColour;
  HBRUSH brush;
};

BandLook LookOf(ScoreBand band) {
  switch (band) {
    case ScoreBand::High:
      return {0x00FFFFFF, appState.highRiskBrush};
    case ScoreBand::Mid:
      return {0x00FF0000, appState.midRiskBrush};
    case ScoreBand::Low:
      break;
  }
  return {0x00000000, appState.lowRiskBrush};
}

}  // namespace

void PutText(int x, int y, std::string_view text) {
  const std::string bytes(text);
  TextOutA(appState.windowDc, x, y, bytes.c_str(), static_cast<int>(bytes.size()));
}

void DrawFactorRow(int n) {
  if (n < 1 || n > kFactorCount) return;
  const RiskFactor& factor = appState.riskFactors.factors[static_cast<std::size_t>(n - 1)];
  const int choice = factor.choice == 1 ? 1 : 0;
  SetTextColor(appState.windowDc, choice == 1 ? kChosenRiskColour : kNoRiskColour);
  SetBkMode(appState.windowDc, OPAQUE);
  std::string text(factor.optionLabel[static_cast<std::size_t>(choice)]);
  text += kRowPadding;
  PutText(kFactorLabelX, 40 * n, text);
}

void DrawTotalScore() {
  const int total = TotalScore(appState.riskFactors);
  const BandLook look = LookOf(ClassifyScore(total));
  SetTextColor(appState.windowDc, look.textColour);
  FillRect(appState.windowDc, &appState.scoreBoxRect, look.brush);
  SetBkMode(appState.windowDc, TRANSPARENT);
  PutText(kTotalTextX, kTotalTextY, NumberToText(total));
}

void PaintPanel() {
  FillRect(appState.windowDc, &appState.panelRect, appState.panelBrush);
  for (int n = 1; n <= kFactorCount; ++n) DrawFactorRow(n);
  DrawTotalScore();
  RecomputeVc();
}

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
