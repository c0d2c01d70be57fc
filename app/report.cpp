#include "app/report.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/app_state.h"
#include "app/entry.h"
#include "input/fields.h"
#include "numtext/numtext.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"
#include "risk/panel.h"
#include "vc/lln.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

using nlohmann::ordered_json;

constexpr std::string_view kRowPadding = "           ";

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

// A JSON number that reads back as the same double; non-finite values as strings.
ordered_json Number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

ordered_json NumberOrNull(const std::optional<double>& v) { return v ? Number(*v) : nullptr; }

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8(cp932); }

std::string WithoutPadding(std::string text) {
  if (text.size() >= kRowPadding.size() &&
      std::string_view(text).substr(text.size() - kRowPadding.size()) == kRowPadding) {
    text.resize(text.size() - kRowPadding.size());
  }
  return text;
}

// What the headless surface shows after the first repaint, gathered once for both formats.
struct Shown {
  struct Row {
    int n;
    std::string caption, label, colour;  // UTF-8
    int choice;
    std::size_t captionColumns, labelColumns;  // terminal columns: one per cp932 byte
  };
  struct Line {
    std::string equation;
    std::optional<std::string> percent, colour, volume, mark;
  };
  std::vector<Row> rows;
  int score = 0;
  std::string band, text, textColour, box;
  std::string ageField, heightField, vcField;
  std::string ageValue, heightValue, vcValue;  // the value with its unit, or why there is none
  std::vector<Line> lines;
  Jrs2014Limits limits;  // computed only while the JRS2014 line shows a result
};

Shown Gather(const headless::HeadlessBackend& backend) {
  Shown shown;
  for (int n = 1; n <= kFactorCount; ++n) {
    const RiskFactor& factor = appState.riskFactors.factors[static_cast<std::size_t>(n - 1)];
    const auto drawn = backend.TextAt(kFactorLabelX, 40 * n);
    const std::string label = drawn ? WithoutPadding(drawn->text) : "";
    shown.rows.push_back({n, Utf8(factor.caption), Utf8(label),
                          drawn ? ColourName(drawn->colour) : "none", factor.choice,
                          factor.caption.size(), label.size()});
  }
  shown.score = TotalScore(appState.riskFactors);
  shown.band = ScoreBandName(ClassifyScore(shown.score));
  const auto total = backend.TextAt(kTotalTextX, kTotalTextY);
  shown.text = total ? Utf8(total->text) : "";
  shown.textColour = total ? ColourName(total->colour) : "none";
  shown.box = BoxName(backend.FillColourAt(appState.scoreBoxRect.left, appState.scoreBoxRect.top));
  const auto fieldText = [&](int id) {
    const headless::ControlRecord* control = backend.Control(id);
    return control ? Utf8(control->text) : std::string();
  };
  shown.ageField = fieldText(IDC_AGE_EDIT);
  shown.heightField = fieldText(IDC_HEIGHT_EDIT);
  shown.vcField = fieldText(IDC_VC_EDIT);
  const auto valueText = [](MeasurementField field, double value, std::string_view unit,
                            const std::string& fieldText) {
    if (FieldShowsAcceptedValue(field)) return NumberToText(value) + std::string(unit);
    return "not given (the field shows \"" + fieldText + "\")";
  };
  shown.ageValue = valueText(MeasurementField::Age, appState.measurements.age, " y", shown.ageField);
  shown.heightValue =
      valueText(MeasurementField::Height, appState.measurements.height, " cm", shown.heightField);
  shown.vcValue = valueText(MeasurementField::Vc, appState.measurements.vc, " cc", shown.vcField);
  constexpr std::array<std::string_view, 3> kNames = {"JRS2014", "JRS2001", "Baldwin"};
  for (std::size_t i = 0; i < kVcLineY.size(); ++i) {
    const auto percent = backend.TextAt(kVcPercentX, kVcLineY[i]);
    const auto volume = backend.TextAt(kVcVolumeX, kVcLineY[i]);
    if (!percent) continue;
    Shown::Line line{std::string(kNames[i]), {}, {}, {}, {}};
    if (volume) {
      line.percent = Utf8(percent->text);
      line.colour = ColourName(percent->colour);
      line.volume = Utf8(volume->text);
    } else {
      line.mark = Utf8(percent->text);
    }
    if (i == 0 && volume) {
      shown.limits = ComputeJrs2014Limits(appState.measurements, appState.riskFactors.factors[0].choice,
                                          appState.predictions.jrs2014);
    }
    shown.lines.push_back(line);
  }
  return shown;
}

std::string JsonReport(const Shown& shown) {
  ordered_json factors = ordered_json::array();
  for (const Shown::Row& row : shown.rows) {
    factors.push_back({{"n", row.n}, {"caption", row.caption}, {"choice", row.choice},
                       {"label", row.label}, {"colour", row.colour}});
  }
  ordered_json lines = ordered_json::array();
  for (const Shown::Line& line : shown.lines) {
    if (line.mark) {
      lines.push_back({{"equation", line.equation}, {"mark", *line.mark}});
    } else {
      lines.push_back({{"equation", line.equation}, {"percent", *line.percent},
                       {"colour", *line.colour}, {"volume", *line.volume}});
    }
  }
  const Measurements& m = appState.measurements;
  const VcPredictions& p = appState.predictions;
  ordered_json report = {
      {"factors", factors},
      {"total", {{"score", shown.score}, {"band", shown.band}, {"text", shown.text},
                 {"colour", shown.textColour}, {"box", shown.box}}},
      {"fields", {{"age", shown.ageField}, {"height", shown.heightField}, {"vc", shown.vcField}}},
      {"measurements", {{"age", Number(m.age)}, {"height", Number(m.height)}, {"vc", Number(m.vc)}}},
      {"predictions",
       {{"jrs2014", Number(p.jrs2014)}, {"jrs2001", Number(p.jrs2001)}, {"baldwin", Number(p.baldwin)}}},
      {"lln", {{"jrs2014", NumberOrNull(shown.limits.lln)}}},
      {"z", {{"jrs2014", NumberOrNull(shown.limits.z)}}},
      {"lines", lines},
  };
  return report.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string Padded(const std::string& text, std::size_t columns, std::size_t width) {
  return text + std::string(columns < width ? width - columns : 1, ' ');
}

std::string TextReport(const Shown& shown) {
  constexpr std::size_t kCaptionWidth = 22;
  constexpr std::size_t kLabelWidth = 18;
  std::string out = "Quindo ver.3\n\nRisk of a postoperative acute exacerbation\n";
  for (const Shown::Row& row : shown.rows) {
    out += "  " + Padded(row.caption, row.captionColumns, kCaptionWidth) +
           Padded(row.label, row.labelColumns, kLabelWidth) + row.colour + "\n";
  }
  out += "  " + Padded("Total", 5, kCaptionWidth) + Padded(shown.text, shown.text.size(), kLabelWidth) +
         shown.band + " (" + shown.box + " box, " + shown.textColour + " text)\n\n";
  out += "%VC  age " + shown.ageValue + "  height " + shown.heightValue + "  VC " + shown.vcValue +
         "\n";
  if (shown.lines.empty()) out += "  no result: age, height and VC are not all given and accepted\n";
  for (const Shown::Line& line : shown.lines) {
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

}  // namespace

std::string RunReport(ReportFormat format, const std::string& commandLine) {
  headless::Options options;
  options.commandLine = commandLine;
  headless::HeadlessBackend backend(options);
  Backend* previous = ActiveBackend();
  SetActiveBackend(&backend);
  ResetAppState();
  std::string out;
  if (StartUp() == StartOutcome::Running) {
    backend.PumpPending();
    const Shown shown = Gather(backend);
    out = format == ReportFormat::Json ? JsonReport(shown) : TextReport(shown);
  }
  SetActiveBackend(previous);
  return out;
}

}  // namespace quindo
