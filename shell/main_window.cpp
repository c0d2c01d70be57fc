#include "shell/main_window.h"

#include "shell/modal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/app_state.h"
#include "shell/layout.h"
#include "shell/instance_guard.h"
#include "shell/result_record.h"
#include "shell/texts.h"
#include "shell/window_display.h"
#include "shell/fields.h"
#include "shell/prefill.h"
#include "shell/second_start.h"
#include "shell/panel.h"
#include "shell/vc_display.h"

namespace quindo {
namespace {

struct ControlLayout {
  int id;
  const char* className;
  std::string_view text;
  DWORD style;
  DWORD exStyle;
  RECT place;  // shell/layout.h
};

constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | ES_CENTER;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_RIGHT;
constexpr DWORD kCalcButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_CENTER;
constexpr DWORD kFactorButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_LEFT;

// In creation order, before the factor buttons.
constexpr std::array kMeasurementControls = {
    ControlLayout{IDC_AGE_EDIT, "EDIT", Text(TextId::AgeFieldInitial), kEditStyle, WS_EX_CLIENTEDGE,
                  kAgeFieldRect},
    ControlLayout{IDC_HEIGHT_EDIT, "EDIT", Text(TextId::HeightFieldInitial), kEditStyle,
                  WS_EX_CLIENTEDGE, kHeightFieldRect},
    ControlLayout{IDC_VC_EDIT, "EDIT", Text(TextId::VcFieldInitial), kEditStyle, WS_EX_CLIENTEDGE,
                  kVcFieldRect},
    ControlLayout{IDC_AGE_LABEL, "STATIC", Text(TextId::AgeLabel), kLabelStyle, 0, kAgeLabelRect},
    ControlLayout{IDC_VC_LABEL, "STATIC", Text(TextId::VcLabel), kLabelStyle, 0, kVcLabelRect},
    ControlLayout{IDC_HEIGHT_LABEL, "STATIC", Text(TextId::HeightLabel), kLabelStyle, 0,
                  kHeightLabelRect},
    ControlLayout{IDC_VC_CALC_BUTTON, "BUTTON", Text(TextId::VcCalcButton), kCalcButtonStyle, 0,
                  kVcCalcButtonRect},
};

// Factor n's button, with the factor's caption, in its row.
ControlLayout FactorButton(const RiskFactorTable& table, int n) {
  return ControlLayout{
      FactorButtonId(n),  "BUTTON", table.factors[static_cast<std::size_t>(n - 1)].caption,
      kFactorButtonStyle, 0,        FactorButtonRect(n)};
}

void CreateControl(const ControlLayout& control, HINSTANCE instance) {
  const std::string text(control.text);
  CreateWindowExA(control.exStyle, control.className, text.c_str(), control.style,
                  control.place.left, control.place.top, WidthOf(control.place),
                  HeightOf(control.place), appState.mainWindow, control.id, instance, nullptr);
  SendMessageA(GetDlgItem(appState.mainWindow, control.id), WM_SETFONT,
               reinterpret_cast<WPARAM>(appState.controlFont), 0);
}

void CreateControls() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  for (const ControlLayout& control : kMeasurementControls) CreateControl(control, instance);
  for (int n = 1; n <= kFactorCount; ++n) {
    CreateControl(FactorButton(appState.riskFactors, n), instance);
  }
}

// x = cx / 2 - 400 and y = cy / 2 - 300, worked out in floating point and truncated.
int WindowOrigin(int screenSize, double offset) {
  const double origin = static_cast<double>(screenSize) / 2.0 - offset;
  return static_cast<int>(origin);  // |origin| stays far inside int for any int screen size
}

// `origin` on one axis, moved only where the window (frame included) would leave the work area
// [low, high): a screen less than 600 pixels high puts the title bar above it, a taskbar at the
// top covers it, and the window can then be moved only from its system menu. A window larger
// than the work area keeps its top-left corner, and so its title bar, inside.
int KeptInside(int origin, int size, LONG low, LONG high) {
  const long long farthest = static_cast<long long>(high) - size;
  const long long kept = std::max<long long>(std::min<long long>(origin, farthest), low);
  return static_cast<int>(kept);  // between origin and a bound of the work area
}

void PlaceWindow(int cx, int cy) {
  RECT work{0, 0, cx, cy};
  if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) == 0) work = RECT{0, 0, cx, cy};
  const int x = KeptInside(WindowOrigin(cx, 400), kMainWindowWidth, work.left, work.right);
  const int y = KeptInside(WindowOrigin(cy, 300), kMainWindowHeight, work.top, work.bottom);
  SetWindowPos(appState.mainWindow, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void OnCommand(WPARAM wParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  MeasurementField field;
  if (FieldOfControl(id, &field)) {
    if (code == EN_SETFOCUS) OnFieldFocus(field);
    if (code == EN_KILLFOCUS) OnFieldLeave(field);
    if (code == EN_CHANGE) OnFieldEdited(field);
    return;
  }
  if (code != BN_CLICKED) return;
  if (id == IDC_VC_CALC_BUTTON) {
    OnVcCalcButton();
    return;
  }
  if (const int factor = FactorForButton(id); factor != 0) OnFactorButton(factor);
}

void OnDestroy() {
  appState.closing = true;
  DeleteObject(appState.controlFont);
  DeleteObject(appState.classBrush);
  appState.quitPosted = true;
  PostQuitMessage(0);
}

}  // namespace

void FinishCreate() {
  GuardResult guard = InstanceGuard(appState.mainWindow, kGuardObjectName);
  const char* commandLine = GetCommandLineA();
  appState.commandLineText = commandLine != nullptr ? commandLine : "";
  // A running window that took this start's keys shows them: this start closes.
  if (!RunsAfterGuard(appState.mainWindow, appState.commandLineText, &guard)) {
    SendMessageA(appState.mainWindow, WM_CLOSE, 0, 0);
    return;
  }
  appState.guardMapping = guard.mapping;

  const int cx = GetSystemMetrics(SM_CXSCREEN);
  const int cy = GetSystemMetrics(SM_CYSCREEN);
  appState.windowDc = GetDC(appState.mainWindow);
  PlaceWindow(cx, cy);
  FillRect(appState.windowDc, &kPanelRect, appState.panelBrush);
  SetBkMode(appState.windowDc, OPAQUE);
  SetBkColor(appState.windowDc, kPanelColour);
  SetTextColor(appState.windowDc, 0x00000000);
  appState.panelFont = CreateFontIndirectA(&appState.panelLogFont);
  SelectObject(appState.windowDc, appState.panelFont);

  appState.ageEdit = GetDlgItem(appState.mainWindow, IDC_AGE_EDIT);
  appState.heightEdit = GetDlgItem(appState.mainWindow, IDC_HEIGHT_EDIT);
  appState.vcEdit = GetDlgItem(appState.mainWindow, IDC_VC_EDIT);
  for (const HWND field : {appState.ageEdit, appState.heightEdit, appState.vcEdit}) {
    const LONG style = GetWindowLongA(field, GWL_STYLE);
    SetWindowLongA(field, GWL_STYLE, static_cast<LONG>(static_cast<DWORD>(style) | ES_NUMBER));
  }

  if (!appState.commandLineText.empty()) ApplyCommandLine(appState.commandLineText + ' ');

  LoadSplineTable(appState.splineTable);
  const WindowDisplay shown = WindowDisplayOfState();
  for (int n = 1; n <= kFactorCount; ++n) DrawFactorRow(shown, n);
  DrawTotalScore(shown);
}

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      appState.mainWindow = window;
      CreateControls();
      FinishCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      PaintPanel();
      EndPaint(window, &paint);
      SettleFocusAfterTheHandOver();
      return 0;
    }
    case WM_CLOSE:
      appState.closing = true;
      DestroyWindow(window);
      return 0;
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_COMMAND:
      OnCommand(wParam);
      return 0;
    case WM_CONTEXTMENU:
      if (OnContextMenu(reinterpret_cast<HWND>(wParam), lParam)) return 0;
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
      OnPanelClick(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                   static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace quindo
