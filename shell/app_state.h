// The one record of application globals: platform handles, the risk table, the measurements,
// the spline table and the predictions, and the main window's control ids. Zero at load, alive
// until exit. It holds state only; start-up and the handlers live in their own files, and where
// each thing stands in the window in shell/layout.h.
#pragma once

#include <array>
#include <string>

#include "input/field_rules.h"
#include "platform/platform.h"
#include "risk/risk_model.h"
#include "vc/spline_table.h"
#include "shell/layout.h"
#include "vc/vc_text.h"
#include "vc/vc_predictions.h"

namespace quindo {

// Control identifiers of the main window's children: the fields, their labels and the %VC
// button, then one button for each factor, the sex's first, factor n's FactorButtonId(n).
inline constexpr int IDC_AGE_EDIT = 1000;
inline constexpr int IDC_HEIGHT_EDIT = 1001;
inline constexpr int IDC_VC_EDIT = 1002;
inline constexpr int IDC_AGE_LABEL = 1003;
inline constexpr int IDC_VC_LABEL = 1004;
inline constexpr int IDC_HEIGHT_LABEL = 1005;
inline constexpr int IDC_VC_CALC_BUTTON = 1006;
inline constexpr int IDC_SEX_BUTTON = 1007;
static_assert(IDC_SEX_BUTTON > IDC_VC_CALC_BUTTON,
              "the factor buttons' ids come after every other control's, so that another factor "
              "takes no other control's id");

inline constexpr int FactorButtonId(int n) { return IDC_SEX_BUTTON + n - 1; }
inline constexpr int kLastFactorButtonId = FactorButtonId(kFactorCount);

// The factor (1..kFactorCount) whose button has the id; 0 for any other id.
inline constexpr int FactorForButton(int controlId) {
  return controlId >= IDC_SEX_BUTTON && controlId < IDC_SEX_BUTTON + kFactorCount
             ? controlId - IDC_SEX_BUTTON + 1
             : 0;
}

// The brushes' colours: the panel's background and the score box of each band.
inline constexpr COLORREF kPanelColour = palette::kPanelGrey;
inline constexpr COLORREF kLowRiskColour = palette::kCyan;
inline constexpr COLORREF kMidRiskColour = palette::kYellow;
inline constexpr COLORREF kHighRiskColour = palette::kRed;

struct AppState {
  std::string commandLineText;
  RiskFactorTable riskFactors;
  Measurements measurements;
  // By MeasurementField (age, height, VC): what each field's check accepted and from which text.
  std::array<AcceptedValue, 3> acceptedValues;
  // Above 0 while the program itself writes a field's text: the EN_CHANGE that answers it is
  // not the user's edit.
  int programFieldWrites = 0;
  // Counts the times a later start's keys reached this window (taken, or refused while it closes).
  // A check whose message box was open meanwhile finds it changed: the value it checked belongs
  // to inputs that are gone.
  unsigned handedKeys = 0;
  // WM_CLOSE came: the window is going and takes no later start's keys.
  bool closing = false;
  // The shell's message boxes and popup menus open now, and whether a hand-over's focus has yet
  // to settle where a fresh start has it (shell/modal.h).
  int openModals = 0;
  bool freshFocusPending = false;
  // The chart record this window put on the clipboard, by the clipboard's sequence number just
  // after; a later start's keys take it back while that number stands.
  bool recordOnClipboard = false;
  DWORD recordSequence = 0;
  SplineTable splineTable;
  VcPredictions predictions;

  LOGFONTA panelLogFont;

  HWND mainWindow = nullptr;
  HDC windowDc = nullptr;
  HWND ageEdit = nullptr;
  HWND heightEdit = nullptr;
  HWND vcEdit = nullptr;
  HFONT controlFont = nullptr;
  HFONT panelFont = nullptr;
  HBRUSH classBrush = nullptr;
  HBRUSH panelBrush = nullptr;
  HBRUSH lowRiskBrush = nullptr;
  HBRUSH midRiskBrush = nullptr;
  HBRUSH highRiskBrush = nullptr;
  HANDLE guardMapping = nullptr;
  MSG message;
  bool quitPosted = false;  // WM_DESTROY has run: the loop will end with exit code 0
};

extern AppState appState;

// Back to the state at load, for running the program more than once in one process (tests).
void ResetAppState();

}  // namespace quindo
