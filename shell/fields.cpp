#include "shell/fields.h"

#include <array>
#include <cstddef>
#include <vector>

#include "shell/app_state.h"
#include "shell/modal.h"
#include "numtext/numtext.h"
#include "shell/texts.h"
#include "shell/vc_display.h"

namespace quindo {
namespace {

HWND HandleOf(MeasurementField field) {
  switch (field) {
    case MeasurementField::Age:
      return appState.ageEdit;
    case MeasurementField::Height:
      return appState.heightEdit;
    case MeasurementField::Vc:
      break;
  }
  return appState.vcEdit;
}

double& MeasurementOf(MeasurementField field) {
  switch (field) {
    case MeasurementField::Age:
      return appState.measurements.age;
    case MeasurementField::Height:
      return appState.measurements.height;
    case MeasurementField::Vc:
      break;
  }
  return appState.measurements.vc;
}

AcceptedValue& AcceptedOf(MeasurementField field) {
  return appState.acceptedValues[static_cast<std::size_t>(field)];
}

constexpr std::array<MeasurementField, 3> kFields = {
    MeasurementField::Age, MeasurementField::Height, MeasurementField::Vc};

}  // namespace

std::string GetFieldText(HWND field) {
  const int length = GetWindowTextLengthA(field);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(field, buffer.data(), length + 1);
  return std::string(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

void SetFieldText(HWND field, std::string_view text) {
  const std::string bytes(text);
  ++appState.programFieldWrites;
  SendMessageA(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(bytes.c_str()));
  --appState.programFieldWrites;
}

double ReadFieldValue(HWND field) {
  double value = 0;
  const std::string raw = GetFieldText(field);
  const std::string clean = NormaliseFieldText(raw);
  if (clean != raw) SetFieldText(field, clean);
  if (!clean.empty()) value = TextToNumber(clean);
  return value;
}

bool CheckField(MeasurementField field) {
  const HWND handle = HandleOf(field);
  // Until this check has accepted a value, nothing of this field feeds a result: a repaint while
  // the message box below is open draws no line from the rejected value.
  AcceptedOf(field) = AcceptedValue{};
  const CheckedReading reading = ReadAsChecked(field, GetFieldText(handle));
  MeasurementOf(field) = reading.value;
  SetFieldText(handle, reading.cleanText);
  switch (reading.verdict) {
    case RangeVerdict::Accept:
      AcceptedOf(field) = AcceptedValue{true, reading.value, reading.cleanText};
      break;
    case RangeVerdict::Clear:
      MeasurementOf(field) = 0;
      break;
    case RangeVerdict::Reject: {
      ClearVcLines();
      const FieldRule& rule = RuleFor(field);
      if (!ShowMessageBox(rule.message, rule.caption)) return false;
      MeasurementOf(field) = 0;
      break;
    }
  }
  return true;
}

void ResetFields() {
  for (const MeasurementField field : kFields) {
    MeasurementOf(field) = 0;
    AcceptedOf(field) = AcceptedValue{};
  }
  SetFieldText(appState.ageEdit, Text(TextId::AgeFieldInitial));
  SetFieldText(appState.heightEdit, Text(TextId::HeightFieldInitial));
  SetFieldText(appState.vcEdit, Text(TextId::VcFieldInitial));
}

void AcceptPrefill(MeasurementField field, std::string_view text, double prefillValue) {
  MeasurementOf(field) = prefillValue;
  const HWND handle = HandleOf(field);
  SetFieldText(handle, text);
  // What the field shows: a byte that is no character of the field's text comes back otherwise.
  const std::string shown = GetFieldText(handle);
  const CheckedReading reading = ReadAsChecked(field, shown);
  const bool agreed = reading.verdict == RangeVerdict::Accept && reading.value == prefillValue;
  AcceptedOf(field) = agreed ? AcceptedValue{true, prefillValue, shown} : AcceptedValue{};
}

bool FieldShowsAcceptedValue(MeasurementField field) {
  const AcceptedValue& accepted = AcceptedOf(field);
  return accepted.accepted && MeasurementOf(field) == accepted.value &&
         GetFieldText(HandleOf(field)) == accepted.text;
}

bool FieldsShowAcceptedValues() {
  for (const MeasurementField field : kFields) {
    if (!FieldShowsAcceptedValue(field)) return false;
  }
  return true;
}

bool CheckAge() { return CheckField(MeasurementField::Age); }
bool CheckHeight() { return CheckField(MeasurementField::Height); }
bool CheckVc() { return CheckField(MeasurementField::Vc); }

bool FieldOfControl(int controlId, MeasurementField* field) {
  switch (controlId) {
    case IDC_AGE_EDIT:
      *field = MeasurementField::Age;
      return true;
    case IDC_HEIGHT_EDIT:
      *field = MeasurementField::Height;
      return true;
    case IDC_VC_EDIT:
      *field = MeasurementField::Vc;
      return true;
    default:
      return false;
  }
}

void OnFieldFocus(MeasurementField field) {
  if (FocusMovesForAHandOver()) return;
  MeasurementOf(field) = ReadFieldValue(HandleOf(field));
  // The focus-time cleaning may rewrite an accepted text ("50.5.5" becomes "50.55", "170*.0"
  // becomes "1700") and with it the value: the lines of the old value go at once.
  if (AcceptedOf(field).accepted && !FieldShowsAcceptedValue(field)) {
    AcceptedOf(field) = AcceptedValue{};
    ClearVcLines();
  }
}

void OnFieldEdited(MeasurementField field) {
  if (appState.programFieldWrites > 0) return;
  AcceptedOf(field) = AcceptedValue{};
  ClearVcLines();
}

void OnFieldLeave(MeasurementField field) {
  if (FocusMovesForAHandOver()) return;
  if (CheckField(field)) RecomputeVc();
}

void OnVcCalcButton() {
  if (CheckAge() && CheckHeight() && CheckVc()) RecomputeVc();
}

}  // namespace quindo
