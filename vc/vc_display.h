// The three %VC result lines on the window's kept surface and the one guarded refresh that
// every trigger of the calculator calls. The texts come from vc/vc_text.h; this only draws.
#pragma once

#include "vc/vc_text.h"

namespace quindo {

// When each field's check accepted its value, each field still shows the text it was read
// from, and (age x height) x VC is a number other than 0: recompute the predictions with the
// current sex and draw the three lines. Otherwise clear the three lines, so no result stays
// beside inputs that do not give it.
void RecomputeVc();

// Clears the three lines: each band x 220..380 in the panel colour and the rest of its row, to
// the window's right edge, in the class background.
void ClearVcLines();

// Each line is cleared as ClearVcLines does, then a computed line shows its
// percent and volume texts and an equation that was not computed shows its mark in black.
void DrawVcResults();

// One line: the percent text at x 220 in its colour, then the volume text at x 280 in black.
void DrawVcLine(const VcLineText& line);

}  // namespace quindo
