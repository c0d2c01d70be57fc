// The window's record (shell/window_display.h) in the words of the reports: the names of its
// colours, the measurement texts of the %VC header, the text report's body, and the record for
// the patient's chart. It reads the record only; it draws nothing and looks at no surface.
#pragma once

#include <cstdint>
#include <string>

#include "shell/window_display.h"
#include "platform/platform.h"

namespace quindo {

// The names the reports give the window's colours: "red", "blue", "black", "white" for a text,
// "cyan", "yellow", "red" for the score box, "other" for any other colour.
std::string ColourName(COLORREF colour);
std::string BoxName(COLORREF colour);

// The measurement text of the %VC header for a field (cp932): its value once with its unit, or
// "not given" with the field's text when its value feeds no result.
std::string MeasurementText(const WindowDisplay& shown, MeasurementField field);

// The text report after its first line (the window's title), in cp932.
std::string TextReportBody(const WindowDisplay& shown);

// The record for the patient's chart: the window's title, two blanks and YYYY-MM-DD HH:MM, then
// the text report's body for what the window shows now, in cp932, lines ending in LF.
std::string ResultRecordText(const SYSTEMTIME& now);

}  // namespace quindo
