#include "shell/prefill.h"

#include "shell/app_state.h"
#include "input/command_line.h"
#include "shell/fields.h"

namespace quindo {

void ApplyCommandLine(std::string_view line) {
  const CommandLinePrefill prefill = ParseCommandLine(line);
  if (prefill.sexChoice) SetChoice(appState.riskFactors, 1, *prefill.sexChoice);
  const auto apply = [](const std::optional<PrefillValue>& key, MeasurementField field) {
    if (key) AcceptPrefill(field, key->text, key->value);
  };
  apply(prefill.age, MeasurementField::Age);
  apply(prefill.height, MeasurementField::Height);
  apply(prefill.vc, MeasurementField::Vc);
}

}  // namespace quindo
