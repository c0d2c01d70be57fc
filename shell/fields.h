// The age, height and VC fields of the window: reading and writing their text, the focus-time
// read, the range checks with their message boxes, and the %VC button. The cleaning and range
// rules themselves are input/field_rules.h's.
#pragma once

#include <string>
#include <string_view>

#include "input/field_rules.h"
#include "platform/platform.h"

namespace quindo {

std::string GetFieldText(HWND field);
void SetFieldText(HWND field, std::string_view text);

// Cleans the field's text with NormaliseFieldText (writing it back when it changed) and gives
// its number; 0 for an empty text.
double ReadFieldValue(HWND field);

// Cleans the field's text with KeepDigitsAndPoints, writes it back, and keeps the number when it
// lies in range, as the field's accepted value. Below 1 it becomes 0 silently; out of range the
// result lines are cleared and a message box is shown, and the measurement becomes 0 once the box
// is closed. False when, while that box was open, a later start handed this window its keys:
// they replaced every input, so nothing of this check is kept and nothing after it may run.
bool CheckField(MeasurementField field);
bool CheckAge();
bool CheckHeight();
bool CheckVc();

// Every field back to the text it was created with and every measurement to 0, none accepted.
void ResetFields();

// A prefilled text: the field shows it as it came and the measurement holds its value, unchecked.
// The value is accepted only when the field's own check reads the same number from the text and
// accepts it; otherwise it feeds no result until the field is checked.
void AcceptPrefill(MeasurementField field, std::string_view text, double prefillValue);

// Whether the field's check accepted its measurement and the field still shows the text that
// value was read from; results are drawn only while all three do.
bool FieldShowsAcceptedValue(MeasurementField field);
bool FieldsShowAcceptedValues();

// The field of a control id (1000, 1001, 1002); false for any other id.
bool FieldOfControl(int controlId, MeasurementField* field);

// Focus gained: the measurement follows the cleaned text, unchecked; no refresh. When the
// cleaning changed an accepted text, that value feeds no result any more and the lines are cleared.
void OnFieldFocus(MeasurementField field);
// The user changed the field's text (EN_CHANGE not caused by the program's own write): its
// value feeds no result until the field is checked again, and the result lines are cleared.
void OnFieldEdited(MeasurementField field);
// Focus lost: the field's check, then the %VC refresh.
void OnFieldLeave(MeasurementField field);
// The %VC button: the three checks in the order age, height, VC, then the refresh (each only
// while no later start's keys replaced the inputs).
void OnVcCalcButton();

}  // namespace quindo
