#include "shell/window_display.h"

#include <cstddef>

#include "shell/app_state.h"
#include "shell/fields.h"
#include "numtext/numtext.h"

namespace quindo {
namespace {

std::uint32_t RowLabelColour(int choice) { return choice == 1 ? palette::kRed : palette::kBlue; }

// The total's text and its box by band: black on cyan, blue on yellow, white on red.
struct BandColours {
  std::uint32_t text, box;
};

BandColours ColoursOfBand(ScoreBand band) {
  switch (band) {
    case ScoreBand::High:
      return {palette::kWhite, kHighRiskColour};
    case ScoreBand::Mid:
      return {palette::kBlue, kMidRiskColour};
    case ScoreBand::Low:
      break;
  }
  return {palette::kBlack, kLowRiskColour};
}

constexpr std::array<MeasurementField, 3> kFields = {
    MeasurementField::Age, MeasurementField::Height, MeasurementField::Vc};
}  // namespace

WindowDisplay WindowDisplayOfState() {
  WindowDisplay shown;
  for (std::size_t i = 0; i < shown.rows.size(); ++i) {
    const RiskFactor& factor = appState.riskFactors.factors[i];
    const int choice = factor.choice == 1 ? 1 : 0;
    shown.rows[i] = {factor.caption, factor.optionLabel[static_cast<std::size_t>(choice)],
                     RowLabelColour(choice), factor.choice};
  }
  DisplayTotal& total = shown.total;
  total.score = TotalScore(appState.riskFactors);
  total.band = ClassifyScore(total.score);
  total.text = NumberToText(total.score);
  const BandColours colours = ColoursOfBand(total.band);
  total.textColour = colours.text;
  total.boxColour = colours.box;

  shown.fieldTexts = {GetFieldText(appState.ageEdit), GetFieldText(appState.heightEdit),
                      GetFieldText(appState.vcEdit)};
  bool allAccepted = true;
  for (const MeasurementField field : kFields) {
    const bool accepted = FieldShowsAcceptedValue(field);
    shown.accepted[static_cast<std::size_t>(field)] = accepted;
    allAccepted = allAccepted && accepted;
  }
  shown.measurements = appState.measurements;
  shown.predictions = appState.predictions;
  if (!allAccepted || !HasAllMeasurements(shown.measurements)) return shown;

  const int sex = SexChoice(appState.riskFactors);
  shown.predictions = ComputeVcPredictions(shown.measurements, sex, appState.splineTable);
  shown.lines = VcResultLines(shown.measurements, shown.predictions);
  if ((*shown.lines)[kJrs2014].computed) {
    // From the model's unrounded M, as the published LLN and z are (the batch does the same).
    shown.limits = ComputeJrs2014Limits(shown.measurements, sex, shown.predictions.model[kJrs2014]);
  }
  return shown;
}

}  // namespace quindo
