#include "shell/vc_display.h"

#include "shell/app_state.h"
#include "shell/layout.h"
#include "shell/window_display.h"
#include "shell/panel.h"

namespace quindo {
namespace {

void ClearLineBand(int y) {
  const RECT band{kVcPercentX, y, kVcLinesRight, y + kVcLineBandHeight};
  FillRect(appState.windowDc, &band, appState.panelBrush);
  // The volume text can run past the panel into the strip right of it, which keeps the class
  // background; clear that too, to the window's right edge (no client area is wider).
  const RECT tail{kVcLinesRight, y, kMainWindowWidth, y + kVcLineBandHeight};
  FillRect(appState.windowDc, &tail, appState.classBrush);
}

}  // namespace

void DrawVcLine(const VcLineText& line, int y) {
  SetTextColor(appState.windowDc, line.percentColour);
  PutText(kVcPercentX, y, line.percentText);
  SetTextColor(appState.windowDc, kVcBlack);
  PutText(kVcVolumeX, y, line.volumeText);
}

void DrawVcResults(const VcResultLineTexts& lines) {
  SetBkMode(appState.windowDc, OPAQUE);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const VcLineText& line = lines[i];
    const int y = kVcLineY[i];
    ClearLineBand(y);
    if (line.computed) {
      DrawVcLine(line, y);
    } else {
      SetTextColor(appState.windowDc, kVcBlack);
      PutText(kVcPercentX, y, line.markText);
    }
  }
}

void ClearVcLines() {
  for (const int y : kVcLineY) ClearLineBand(y);
}

void ShowVcResults(const WindowDisplay& shown) {
  if (!shown.lines) {
    ClearVcLines();
    return;
  }
  appState.predictions = shown.predictions;
  DrawVcResults(*shown.lines);
}

void RecomputeVc() { ShowVcResults(WindowDisplayOfState()); }

}  // namespace quindo
