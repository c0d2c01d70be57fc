#include "app/report.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "app/app_state.h"
#include "app/entry.h"
#include "app/shown_window.h"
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
using Shown = ShownWindow;

Shown Gather(const headless::HeadlessBackend& backend) {
  Shown shown;
  for (int n = 1; n <= kFactorCount; ++n) {
    const RiskFactor& factor = appState.riskFactors.factors[static_cast<std::size_t>(n - 1)];
    const auto drawn = backend.TextAt(kFactorLabelX, 40 * n);
    const std::string label = drawn ? WithoutPadding(drawn->text) : "";
    shown.rows.push_back({n, std::string(factor.caption), label,
                          drawn ? ColourName(drawn->colour) : "none", factor.choice});
  }
  shown.score = TotalScore(appState.riskFactors);
  shown.band = std::string(ScoreBandName(ClassifyScore(shown.score)));
  const auto total = backend.TextAt(kTotalTextX, kTotalTextY);
  shown.text = total ? total->text : "";
  shown.textColour = total ? ColourName(total->colour) : "none";
  shown.box = BoxName(backend.FillColourAt(appState.scoreBoxRect.left, appState.scoreBoxRect.top));
  const auto fieldText = [&](int id) {
    const headless::ControlRecord* control = backend.Control(id);
    return control ? control->text : std::string();
  };
  shown.ageField = fieldText(IDC_AGE_EDIT);
  shown.heightField = fieldText(IDC_HEIGHT_EDIT);
  shown.vcField = fieldText(IDC_VC_EDIT);
  FillMeasurementTexts(shown);
  constexpr std::array<std::string_view, 3> kNames = {"JRS2014", "JRS2001", "Baldwin"};
  for (std::size_t i = 0; i < kVcLineY.size(); ++i) {
    const auto percent = backend.TextAt(kVcPercentX, kVcLineY[i]);
    const auto volume = backend.TextAt(kVcVolumeX, kVcLineY[i]);
    if (!percent) continue;
    Shown::Line line{std::string(kNames[i]), {}, {}, {}, {}};
    if (volume) {
      line.percent = percent->text;
      line.colour = ColourName(percent->colour);
      line.volume = volume->text;
    } else {
      line.mark = percent->text;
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
    factors.push_back({{"n", row.n}, {"caption", Utf8(row.caption)}, {"choice", row.choice},
                       {"label", Utf8(row.label)}, {"colour", row.colour}});
  }
  ordered_json lines = ordered_json::array();
  for (const Shown::Line& line : shown.lines) {
    if (line.mark) {
      lines.push_back({{"equation", line.equation}, {"mark", Utf8(*line.mark)}});
    } else {
      lines.push_back({{"equation", line.equation}, {"percent", Utf8(*line.percent)},
                       {"colour", *line.colour}, {"volume", Utf8(*line.volume)}});
    }
  }
  const Measurements& m = appState.measurements;
  const VcPredictions& p = appState.predictions;
  ordered_json report = {
      {"factors", factors},
      {"total", {{"score", shown.score}, {"band", shown.band}, {"text", Utf8(shown.text)},
                 {"colour", shown.textColour}, {"box", shown.box}}},
      {"fields",
       {{"age", Utf8(shown.ageField)}, {"height", Utf8(shown.heightField)}, {"vc", Utf8(shown.vcField)}}},
      {"measurements", {{"age", Number(m.age)}, {"height", Number(m.height)}, {"vc", Number(m.vc)}}},
      {"predictions",
       {{"jrs2014", Number(p.jrs2014)}, {"jrs2001", Number(p.jrs2001)}, {"baldwin", Number(p.baldwin)}}},
      {"lln", {{"jrs2014", NumberOrNull(shown.limits.lln)}}},
      {"z", {{"jrs2014", NumberOrNull(shown.limits.z)}}},
      {"lines", lines},
  };
  return report.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string TextReport(const Shown& shown) {
  return Cp932ToUtf8("Quindo ver.3\n" + TextReportBody(shown));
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
