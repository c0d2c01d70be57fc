// The score panel on the window's kept surface: each factor's chosen label beside its button,
// the total in a box coloured by band, the whole-panel repaint, and the factor buttons and
// presses on a row that switch a factor. Drawing puts the window's record (shell/window_display.h)
// on the surface; it decides no text or colour and changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "risk/risk_model.h"

namespace quindo {

struct WindowDisplay;  // shell/window_display.h: what the window shows

// Draws a cp932 text with its top-left corner at (x, y) in the surface's current state.
void PutText(int x, int y, std::string_view text);

// Row n's label of `shown` followed by eleven blanks at (kFactorLabelX, FactorRowY(n)) in its
// colour, opaque (shell/layout.h).
void DrawFactorRow(const WindowDisplay& shown, int n);
// The score box filled in the band's colour, the total on it in its text colour.
void DrawTotalScore(const WindowDisplay& shown);
// The whole panel: background, the factor rows, total, then the %VC refresh.
void PaintPanel();

// The factor whose row accepts a press at client y (taken as a signed 16-bit value): only the
// upper half of each row (shell/layout.h) accepts. 0 for none.
int FactorRowAt(int y);

// A factor button: flip, redraw the row and the total; for the sex also the %VC refresh.
void OnFactorButton(int n);
// A press on the window's own surface: the same as the factor button of the row it lands on.
void OnPanelClick(int x, int y);

}  // namespace quindo
