#include "shell/second_start.h"

#include <algorithm>
#include <string>

#include "input/command_line.h"
#include "shell/app_state.h"
#include "shell/fields.h"
#include "shell/instance_guard.h"
#include "shell/panel.h"
#include "shell/prefill.h"

namespace quindo {
namespace {

// A Windows command line holds at most 32767 characters; anything longer is no start's.
constexpr DWORD kLongestHandedLine = 1u << 16;
// Message boxes can stand one over another (the copy's failure, then a field left meanwhile).
constexpr int kMostOpenBoxes = 8;

// Each open box of the window is ended as if its OK were pressed: it spoke of inputs that are
// gone, and the check that showed it stops there (CheckField sees handedKeys change).
void EndOpenBoxes() {
  HWND ended = nullptr;
  for (int i = 0; i < kMostOpenBoxes; ++i) {
    const HWND box = GetWindow(appState.mainWindow, GW_ENABLEDPOPUP);
    if (box == nullptr || box == appState.mainWindow || box == ended) return;
    if (EndDialog(box, IDOK) == 0) return;
    ended = box;
  }
}

}  // namespace

bool CarriesKeys(std::string_view commandLine) {
  std::string line(commandLine);
  line += ' ';
  const CommandLinePrefill keys = ParseCommandLine(line);
  return keys.sexChoice || keys.age || keys.height || keys.vc;
}

bool HandToRunningWindow(HWND first, std::string_view commandLine) {
  if (CarriesKeys(commandLine)) {
    COPYDATASTRUCT data;
    data.dwData = kHandedKeysTag;
    data.cbData = static_cast<DWORD>(std::min<std::size_t>(commandLine.size(), kLongestHandedLine));
    data.lpData = commandLine.data();
    std::uintptr_t taken = 0;
    const LRESULT answered = SendMessageTimeoutA(
        first, WM_COPYDATA, reinterpret_cast<WPARAM>(appState.mainWindow),
        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &taken);
    if (answered == 0 || taken != 1) {
      SayOnStandardError(
          "quindo: the running window did not take this start's keys; they are "
          "shown in a window of this start's own\n");
      return false;
    }
  }
  BringToFront(first);
  return true;
}

LRESULT OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kHandedKeysTag || data->cbData > kLongestHandedLine ||
      (data->cbData != 0 && data->lpData == nullptr)) {
    return 0;
  }
  const std::string line(static_cast<const char*>(data->lpData), data->cbData);
  ++appState.handedKeys;
  EndOpenBoxes();
  appState.commandLineText = line;
  appState.riskFactors = MakeRiskFactorTable();
  appState.predictions = VcPredictions{};
  ResetFields();
  ApplyCommandLine(line + ' ');
  PaintPanel();
  return 1;
}

}  // namespace quindo
