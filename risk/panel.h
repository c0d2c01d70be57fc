// The score panel on the window's kept surface: each factor's chosen label beside its button,
// the total in a box coloured by band, the whole-panel repaint, and the factor buttons and
// presses on a row that switch a factor. Drawing only shows the risk table; it changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "risk/risk_model.h"

namespace quindo {

// The colours of the panel (COLORREF): a row's label by its choice (red for option 1, blue for
// option 0), and the total's text and box by its band.
std::uint32_t RowLabelColour(int choice);
std::uint32_t TotalTextColour(ScoreBand band);
std::uint32_t ScoreBoxColour(ScoreBand band);

inline constexpr int kFactorLabelX = 250;
inline constexpr int kTotalTextX = 250;
inline constexpr int kTotalTextY = 320;

// Draws a cp932 text with its top-left corner at (x, y) in the surface's current state.
void PutText(int x, int y, std::string_view text);

// Factor n's chosen label followed by eleven blanks at (250, 40 n): red for option 1, blue for
// option 0, opaque.
void DrawFactorRow(int n);
// The score box filled in its band's colour, the total on it in the band's text colour.
void DrawTotalScore();
// The whole panel: background, seven rows, total, then the %VC refresh.
void PaintPanel();

// The factor whose row accepts a press at client y (taken as a signed 16-bit value): rows lie
// 40 pixels apart and only the upper half of each (40 n to 40 n + 19) accepts. 0 for none.
int FactorRowAt(int y);

// A factor button: flip, redraw the row and the total; for the sex also the %VC refresh.
void OnFactorButton(int n);
// A press on the window's own surface: the same as the factor button of the row it lands on.
void OnPanelClick(int x, int y);

}  // namespace quindo
