// The %VC result lines, one for each equation, on the window's kept surface, and the one guarded
// refresh that every trigger of the calculator calls. Their texts and colours come from the
// window's record (shell/window_display.h, made with vc/vc_text.h), their places from
// shell/layout.h; this only draws or clears them.
#pragma once

#include "shell/layout.h"
#include "vc/vc_text.h"

namespace quindo {

struct WindowDisplay;

// The refresh for the state now: ShowVcResults of the window's record.
void RecomputeVc();

// When `shown` has result lines (each field shows its accepted value, and (age x height) x VC is
// a number other than 0): keep its predictions as the held ones and draw the lines.
// Otherwise clear the lines, so no result stays beside inputs that do not give it.
void ShowVcResults(const WindowDisplay& shown);

// Clears every line: each line's band in the panel colour and the rest of its row, to the
// window's right edge, in the class background.
void ClearVcLines();

// Each line is cleared as ClearVcLines does, then a computed line shows its percent and volume
// texts and an equation that was not computed shows its mark in black; lines[i] at kVcLineY[i].
void DrawVcResults(const VcResultLineTexts& lines);

// One line at y: the percent text at kVcPercentX in its colour, then the volume text at
// kVcVolumeX in black.
void DrawVcLine(const VcLineText& line, int y);

}  // namespace quindo
