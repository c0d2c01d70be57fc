#include "shell/program_texts.h"

#include <string_view>

#include "shell/texts.h"
#include "input/field_rules.h"
#include "risk/risk_model.h"

namespace quindo {

std::string ProgramTexts() {
  std::string texts;
  for (char c = 0x20; c < 0x7F; ++c) texts += c;
  for (const ProgramText& text : kJapaneseTexts) texts += Text(text.id);
  for (const RiskFactor& factor : MakeRiskFactorTable().factors) {
    texts += factor.caption;
    texts += factor.optionLabel[0];
    texts += factor.optionLabel[1];
  }
  for (const MeasurementField field :
       {MeasurementField::Age, MeasurementField::Height, MeasurementField::Vc}) {
    texts += RuleFor(field).message;
    texts += RuleFor(field).caption;
  }
  return texts;
}

}  // namespace quindo
