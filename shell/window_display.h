// The one record of what the window shows: the seven factor rows, the total and its band, the
// three fields' texts, which measurements their checks accepted, the %VC result lines of the
// equations (or none) and the JRS2014 limits, worked out from AppState by WindowDisplayOfState
// alone. The panel and the result lines draw from it; the report and the chart record read it. It
// draws nothing, changes no state, and gives no colour a name in words (shell/shown_window.h does
// that).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/field_rules.h"
#include "risk/risk_model.h"
#include "vc/lln.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {

struct DisplayRow {
  std::string_view caption;  // cp932: the factor's button caption
  std::string_view label;    // cp932: the chosen option's label (a choice other than 1 is 0)
  std::uint32_t colour = 0;  // the label's: red for option 1, blue for option 0
  int choice = 0;            // as stored in the risk table
};

struct DisplayTotal {
  int score = 0;
  ScoreBand band = ScoreBand::Low;
  std::string text;              // the score as drawn in the box
  std::uint32_t textColour = 0;  // black (Low), blue (Mid), white (High)
  std::uint32_t boxColour = 0;   // cyan (Low), yellow (Mid), red (High)
};

struct WindowDisplay {
  std::array<DisplayRow, kFactorCount> rows;  // factor n is rows[n - 1]
  DisplayTotal total;
  // By MeasurementField (age, height, VC): the text each field holds (cp932), and whether its
  // check accepted the held measurement and the field still shows the text it was read from.
  std::array<std::string, 3> fieldTexts;
  std::array<bool, 3> accepted{};
  Measurements measurements;  // as held, accepted or not
  // Computed afresh from the measurements and the sex while the lines show; else the held ones.
  VcPredictions predictions;
  // A line for each equation (JRS2014, JRS2001, Baldwin) while every field shows its accepted
  // value and age x height x VC is not 0; none (the lines are cleared) otherwise.
  std::optional<VcResultLineTexts> lines;
  Jrs2014Limits limits;  // computed only while the JRS2014 line shows a result
};

// What the window shows for the program's state now. Reads the fields' texts through the
// platform and the spline table; changes nothing, not even the held predictions.
WindowDisplay WindowDisplayOfState();

}  // namespace quindo
