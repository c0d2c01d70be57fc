#include "shell/panel.h"

#include <cstdint>
#include <string>

#include "shell/app_state.h"
#include "shell/layout.h"
#include "shell/window_display.h"
#include "platform/platform.h"
#include "shell/vc_display.h"

namespace quindo {
namespace {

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

void PutText(int x, int y, std::string_view text) {
  const std::string bytes(text);
  TextOutA(appState.windowDc, x, y, bytes.c_str(), static_cast<int>(bytes.size()));
}

void DrawFactorRow(const WindowDisplay& shown, int n) {
  if (n < 1 || n > kFactorCount) return;
  const DisplayRow& row = shown.rows[static_cast<std::size_t>(n - 1)];
  SetTextColor(appState.windowDc, row.colour);
  SetBkMode(appState.windowDc, OPAQUE);
  std::string text(row.label);
  text += kRowPadding;
  PutText(kFactorLabelX, FactorRowY(n), text);
}

void DrawTotalScore(const WindowDisplay& shown) {
  SetTextColor(appState.windowDc, shown.total.textColour);
  FillRect(appState.windowDc, &kScoreBoxRect, BoxBrush(shown.total.band));
  SetBkMode(appState.windowDc, TRANSPARENT);
  PutText(kTotalTextAt.x, kTotalTextAt.y, shown.total.text);
}

void PaintPanel() {
  FillRect(appState.windowDc, &kPanelRect, appState.panelBrush);
  const WindowDisplay shown = WindowDisplayOfState();
  for (int n = 1; n <= kFactorCount; ++n) DrawFactorRow(shown, n);
  DrawTotalScore(shown);
  ShowVcResults(shown);
}

int FactorRowAt(int y) {
  const int signedY = static_cast<std::int16_t>(static_cast<std::uint16_t>(y & 0xFFFF));
  const auto floorDiv = [](int a, int b) { return a / b - ((a % b != 0 && a < 0) ? 1 : 0); };
  const int n = floorDiv(signedY, kFactorRowPitch);
  if (n < 1 || n > kFactorCount) return 0;
  if (signedY - FactorRowY(n) >= kFactorRowPressHeight) return 0;
  return n;
}

void OnFactorButton(int n) {
  if (n < 1 || n > kFactorCount) return;
  FlipChoice(appState.riskFactors, n);
  const WindowDisplay shown = WindowDisplayOfState();
  DrawFactorRow(shown, n);
  DrawTotalScore(shown);
  if (n == 1) ShowVcResults(shown);  // the sex chooses the equations
}

void OnPanelClick(int /*x*/, int y) {
  const int n = FactorRowAt(y);
  if (n == 0) return;
  OnFactorButton(n);
}

}  // namespace quindo
