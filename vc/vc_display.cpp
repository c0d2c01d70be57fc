#include "vc/vc_display.h"

#include "app/app_state.h"
#include "risk/panel.h"

namespace quindo {
namespace {

void ClearLineBand(int y) {
  const RECT band{kVcPercentX, y, kVcLinesRight, y + kVcLineBandHeight};
  FillRect(appState.windowDc, &band, appState.panelBrush);
}

}  // namespace

void DrawVcLine(const VcLineText& line) {
  SetTextColor(appState.windowDc, line.percentColour);
  PutText(kVcPercentX, line.y, line.percentText);
  SetTextColor(appState.windowDc, kVcBlack);
  PutText(kVcVolumeX, line.y, line.volumeText);
}

void DrawVcResults() {
  SetBkMode(appState.windowDc, OPAQUE);
  for (const VcLineText& line : VcResultLines(appState.measurements, appState.predictions)) {
    ClearLineBand(line.y);
    if (line.computed) {
      DrawVcLine(line);
    } else {
      SetTextColor(appState.windowDc, kVcBlack);
      PutText(kVcPercentX, line.y, line.markText);
    }
  }
}

void RecomputeVc() {
  const Measurements& m = appState.measurements;
  if (HasAllMeasurements(m)) {
    appState.predictions =
        ComputeVcPredictions(m, appState.riskFactors.factors[0].choice, appState.splineTable);
    DrawVcResults();
    return;
  }
  for (const int y : kVcLineY) ClearLineBand(y);
}

}  // namespace quindo
