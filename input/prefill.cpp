#include "input/prefill.h"

#include "app/app_state.h"
#include "input/command_line.h"
#include "input/fields.h"

namespace quindo {

void ApplyCommandLine(std::string_view line) {
  const CommandLinePrefill prefill = ParseCommandLine(line);
  if (prefill.sexChoice) SetChoice(appState.riskFactors, 1, *prefill.sexChoice);
  const auto apply = [](const std::optional<PrefillValue>& key, double& measurement, HWND field) {
    if (!key) return;
    measurement = key->value;
    SetFieldText(field, key->text);
  };
  apply(prefill.age, appState.measurements.age, appState.ageEdit);
  apply(prefill.height, appState.measurements.height, appState.heightEdit);
  apply(prefill.vc, appState.measurements.vc, appState.vcEdit);
}

}  // namespace quindo
