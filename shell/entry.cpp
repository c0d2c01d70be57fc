#include "shell/entry.h"

#include "shell/app_state.h"
#include "shell/instance_guard.h"
#include "shell/main_window.h"
#include "shell/program_texts.h"
#include "shell/texts.h"

namespace quindo {
namespace {

LRESULT ClassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MainWindowProc(window, message, wParam, lParam);
}

void CopyFaceName(char (&target)[32], std::string_view face) {
  std::size_t i = 0;
  for (; i < face.size() && i + 1 < sizeof target; ++i) target[i] = face[i];
  target[i] = '\0';
}

}  // namespace

StartOutcome StartUp() {
  // Before any font: the backend chooses each font's face to cover these.
  const std::string programTexts = ProgramTexts();
  SetProgramTexts(programTexts.data(), static_cast<int>(programTexts.size()));
  const std::string face(kControlFontFace);
  appState.controlFont =
      CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 3, 2, 1, 0x20, face.c_str());
  appState.classBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));

  appState.panelLogFont = LOGFONTA{};
  appState.panelLogFont.lfHeight = 14;
  appState.panelLogFont.lfCharSet = DEFAULT_CHARSET;
  CopyFaceName(appState.panelLogFont.lfFaceName, "");

  appState.lowRiskBrush = CreateSolidBrush(kLowRiskColour);
  appState.midRiskBrush = CreateSolidBrush(kMidRiskColour);
  appState.highRiskBrush = CreateSolidBrush(kHighRiskColour);
  appState.panelBrush = CreateSolidBrush(kPanelColour);

  appState.riskFactors = MakeRiskFactorTable();

  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA windowClass;
  windowClass.cbSize = 48;
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  windowClass.lpfnWndProc = ClassProcedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = appState.classBrush;
  windowClass.lpszClassName = kWindowClassName;
  windowClass.hIconSm = LoadIconA(nullptr, IDI_WINLOGO);
  RegisterClassExA(&windowClass);

  const std::string title(Text(TextId::WindowTitle));
  const HWND window = CreateWindowExA(
      0, kWindowClassName, title.c_str(),
      WS_OVERLAPPED | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
      CW_USEDEFAULT, kMainWindowWidth, kMainWindowHeight, nullptr, 0, instance, nullptr);
  if (window != nullptr) return StartOutcome::Running;
  return appState.quitPosted ? StartOutcome::Closed : StartOutcome::Failed;
}

int RunMessageLoop() {
  for (;;) {
    const BOOL result = GetMessageA(&appState.message, nullptr, 0, 0);
    if (result == 0 || result == -1) break;
    TranslateMessage(&appState.message);
    DispatchMessageA(&appState.message);
  }
  return 0;
}

int RunQuindo() {
  if (StartUp() == StartOutcome::Failed) {
    SayOnStandardError("quindo: the window could not be created\n");
    return 1;
  }
  return RunMessageLoop();
}

}  // namespace quindo
