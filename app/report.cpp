#include "app/report.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "app/backends.h"
#include "shell/app_state.h"
#include "shell/entry.h"
#include "shell/shown_window.h"
#include "shell/texts.h"
#include "shell/window_display.h"
#include "platform/text_encoding.h"
#include "vc/equations.h"

namespace quindo {
namespace {

using nlohmann::ordered_json;

// A JSON number that reads back as the same double; non-finite values as strings.
ordered_json Number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

ordered_json NumberOrNull(const std::optional<double>& v) { return v ? Number(*v) : nullptr; }

std::string Utf8(std::string_view cp932) { return Cp932ToUtf8(cp932); }

std::string JsonReport(const WindowDisplay& shown) {
  ordered_json factors = ordered_json::array();
  for (std::size_t i = 0; i < shown.rows.size(); ++i) {
    const DisplayRow& row = shown.rows[i];
    factors.push_back({{"n", static_cast<int>(i) + 1},
                       {"caption", Utf8(row.caption)},
                       {"choice", row.choice},
                       {"label", Utf8(row.label)},
                       {"colour", ColourName(row.colour)}});
  }
  ordered_json lines = ordered_json::array();
  if (shown.lines) {
    for (const VcLineText& line : *shown.lines) {
      const std::string equation(line.name);
      if (line.computed) {
        lines.push_back({{"equation", equation},
                         {"percent", Utf8(line.percentText)},
                         {"colour", ColourName(line.percentColour)},
                         {"volume", Utf8(line.volumeText)}});
      } else {
        lines.push_back({{"equation", equation}, {"mark", Utf8(line.markText)}});
      }
    }
  }
  const DisplayTotal& total = shown.total;
  const std::array<std::string, 3>& fields = shown.fieldTexts;
  const Measurements& m = shown.measurements;
  // By equation, each under its prefix: the held predictions, and JRS2014's limits.
  ordered_json predictions = ordered_json::object();
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    predictions[std::string(kVcEquations[e].columnPrefix)] = Number(shown.predictions.held[e]);
  }
  const std::string jrs2014(kVcEquations[kJrs2014].columnPrefix);
  ordered_json report = {
      {"factors", factors},
      {"total",
       {{"score", total.score},
        {"band", std::string(ScoreBandName(total.band))},
        {"text", Utf8(total.text)},
        {"colour", ColourName(total.textColour)},
        {"box", BoxName(total.boxColour)}}},
      {"fields", {{"age", Utf8(fields[0])}, {"height", Utf8(fields[1])}, {"vc", Utf8(fields[2])}}},
      {"measurements",
       {{"age", Number(m.age)}, {"height", Number(m.height)}, {"vc", Number(m.vc)}}},
      {"predictions", predictions},
      {"lln", {{jrs2014, NumberOrNull(shown.limits.lln)}}},
      {"z", {{jrs2014, NumberOrNull(shown.limits.z)}}},
      {"lines", lines},
  };
  return report.dump(-1, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

std::string TextReport(const WindowDisplay& shown) {
  return Cp932ToUtf8(std::string(Text(TextId::WindowTitle)) + "\n" + TextReportBody(shown));
}

}  // namespace

std::string RunReport(ReportFormat format, const std::string& commandLine) {
  const std::unique_ptr<Backend> backend = MakeBackend(kHeadlessBackendName, commandLine);
  Backend* previous = ActiveBackend();
  SetActiveBackend(backend.get());
  ResetAppState();
  std::string out;
  if (StartUp() == StartOutcome::Running) {
    // The paint that showing the window asks for, delivered as the loop would.
    MSG message;
    if (backend->GetMessageA(&message, nullptr, 0, 0) > 0) backend->DispatchMessageA(&message);
    const WindowDisplay shown = WindowDisplayOfState();
    out = format == ReportFormat::Json ? JsonReport(shown) : TextReport(shown);
  }
  SetActiveBackend(previous);
  return out;
}

}  // namespace quindo
