// What the window shows, in the words of the text report: the seven rows, the total, the three
// measurements, the result lines and the JRS2014 limits, as cp932 texts. The report gathers it
// from the drawn surface, the chart record from the program's state; the text is written here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "vc/lln.h"

namespace quindo {

struct ShownWindow {
  struct Row {
    int n = 0;
    std::string caption, label;  // cp932
    std::string colour;          // "red", "blue", ... ("none": nothing drawn)
    int choice = 0;
  };
  struct Line {
    std::string equation;
    std::optional<std::string> percent, colour, volume, mark;  // cp932
  };
  std::vector<Row> rows;
  int score = 0;
  std::string band, text, textColour, box;
  std::string ageField, heightField, vcField;  // cp932, as the fields hold them
  std::string ageValue, heightValue, vcValue;  // the value with its unit, or why there is none
  std::vector<Line> lines;
  Jrs2014Limits limits;  // computed only while the JRS2014 line shows a result
};

// The names the report gives the panel's colours.
std::string ColourName(COLORREF colour);
std::string BoxName(std::optional<COLORREF> colour);

// The measurement texts of the %VC header: each value once with its unit, or "not given" with
// the field's text when its value feeds no result.
void FillMeasurementTexts(ShownWindow& shown);

// What the program's state draws now: the rows and total from the risk table, the lines that
// the refresh draws while the fields show accepted values.
ShownWindow ShownWindowOfState();

// The text report after its first line ("Quindo ver.3"), in cp932.
std::string TextReportBody(const ShownWindow& shown);

// The record for the patient's chart: "Quindo ver.3  YYYY-MM-DD HH:MM", then the text report's
// body for what the window shows now, in cp932, lines ending in LF.
std::string ResultRecordText(const SYSTEMTIME& now);

}  // namespace quindo
