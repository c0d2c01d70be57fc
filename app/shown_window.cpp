#include "app/shown_window.h"

#include <string_view>

#include "app/app_state.h"
#include "input/fields.h"
#include "numtext/numtext.h"
#include "risk/panel.h"
#include "vc/vc_display.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

std::string Padded(const std::string& text, std::size_t width) {
  // Terminal columns: one per cp932 byte (a double-byte character is two columns wide).
  return text + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string TwoDigits(int v) {
  const int d = v % 100;
  return {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

}  // namespace

std::string ColourName(COLORREF colour) {
  switch (colour) {
    case 0x000000FF:
      return "red";
    case 0x00FF0000:
      return "blue";
    case 0x00000000:
      return "black";
    case 0x00FFFFFF:
      return "white";
    default:
      return "other";
  }
}

std::string BoxName(std::optional<COLORREF> colour) {
  if (!colour) return "none";
  switch (*colour) {
    case kLowRiskColour:
      return "cyan";
    case kMidRiskColour:
      return "yellow";
    case kHighRiskColour:
      return "red";
    default:
      return "other";
  }
}

void FillMeasurementTexts(ShownWindow& shown) {
  const auto valueText = [](MeasurementField field, double value, std::string_view unit,
                            const std::string& fieldText) {
    if (FieldShowsAcceptedValue(field)) return NumberToText(value) + std::string(unit);
    return "not given (the field shows \"" + fieldText + "\")";
  };
  const Measurements& m = appState.measurements;
  shown.ageValue = valueText(MeasurementField::Age, m.age, " y", shown.ageField);
  shown.heightValue = valueText(MeasurementField::Height, m.height, " cm", shown.heightField);
  shown.vcValue = valueText(MeasurementField::Vc, m.vc, " cc", shown.vcField);
}

ShownWindow ShownWindowOfState() {
  ShownWindow shown;
  for (int n = 1; n <= kFactorCount; ++n) {
    const RiskFactor& factor = appState.riskFactors.factors[static_cast<std::size_t>(n - 1)];
    const int choice = factor.choice == 1 ? 1 : 0;
    shown.rows.push_back({n, std::string(factor.caption),
                          std::string(factor.optionLabel[static_cast<std::size_t>(choice)]),
                          ColourName(RowLabelColour(choice)), factor.choice});
  }
  shown.score = TotalScore(appState.riskFactors);
  const ScoreBand band = ClassifyScore(shown.score);
  shown.band = std::string(ScoreBandName(band));
  shown.text = NumberToText(shown.score);
  shown.textColour = ColourName(TotalTextColour(band));
  shown.box = BoxName(ScoreBoxColour(band));
  shown.ageField = GetFieldText(appState.ageEdit);
  shown.heightField = GetFieldText(appState.heightEdit);
  shown.vcField = GetFieldText(appState.vcEdit);
  FillMeasurementTexts(shown);
  const Measurements& m = appState.measurements;
  if (!FieldsShowAcceptedValues() || !HasAllMeasurements(m)) return shown;
  const int sex = appState.riskFactors.factors[0].choice;
  const VcPredictions p = ComputeVcPredictions(m, sex, appState.splineTable);
  for (const VcLineText& line : VcResultLines(m, p)) {
    ShownWindow::Line shownLine{std::string(line.name), {}, {}, {}, {}};
    if (line.computed) {
      shownLine.percent = line.percentText;
      shownLine.colour = ColourName(line.percentColour);
      shownLine.volume = line.volumeText;
    } else {
      shownLine.mark = line.markText;
    }
    shown.lines.push_back(shownLine);
  }
  if (p.jrs2014 > 0) shown.limits = ComputeJrs2014Limits(m, sex, p.jrs2014);
  return shown;
}

std::string TextReportBody(const ShownWindow& shown) {
  constexpr std::size_t kCaptionWidth = 22;
  constexpr std::size_t kLabelWidth = 18;
  std::string out = "\nRisk of a postoperative acute exacerbation\n";
  for (const ShownWindow::Row& row : shown.rows) {
    out += "  " + Padded(row.caption, kCaptionWidth) + Padded(row.label, kLabelWidth) + row.colour +
           "\n";
  }
  out += "  " + Padded("Total", kCaptionWidth) + Padded(shown.text, kLabelWidth) + shown.band + " (" +
         shown.box + " box, " + shown.textColour + " text)\n\n";
  out += "%VC  age " + shown.ageValue + "  height " + shown.heightValue + "  VC " + shown.vcValue +
         "\n";
  if (shown.lines.empty()) out += "  no result: age, height and VC are not all given and accepted\n";
  for (const ShownWindow::Line& line : shown.lines) {
    if (line.mark) {
      out += *line.mark + "\n";
    } else {
      out += *line.percent + *line.volume + "  " + *line.colour + "\n";
    }
  }
  if (!shown.lines.empty()) {
    const Jrs2014Limits& limits = shown.limits;
    out += limits.lln ? "  JRS2014 lower limit of normal " + FormatFixed(*limits.lln, 1) + " mL" +
                            (limits.z ? ", z-score " + FormatFixed(*limits.z, 2) : std::string()) + "\n"
                      : "  JRS2014 lower limit of normal and z-score: not computed\n";
  }
  return out;
}

std::string ResultRecordText(const SYSTEMTIME& now) {
  const std::string stamp = NumberToText(now.wYear) + "-" + TwoDigits(now.wMonth) + "-" +
                            TwoDigits(now.wDay) + " " + TwoDigits(now.wHour) + ":" +
                            TwoDigits(now.wMinute);
  return "Quindo ver.3  " + stamp + "\n" + TextReportBody(ShownWindowOfState());
}

}  // namespace quindo
