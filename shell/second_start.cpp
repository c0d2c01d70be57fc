#include "shell/second_start.h"

#include <algorithm>
#include <string>

#include "input/command_line.h"
#include "shell/app_state.h"
#include "shell/fields.h"
#include "shell/modal.h"
#include "shell/prefill.h"
#include "shell/result_record.h"
#include "shell/texts.h"

namespace quindo {
namespace {

// A Windows command line holds at most 32767 characters; anything longer is no start's.
constexpr DWORD kLongestHandedLine = 1u << 16;
// How often a start looks again whether a closing window's process has let the guard go, and for
// how long: the hand-over's time for a window that refused the keys as it closes, a second for a
// guard that names no live window (that of a first instance that is ending, or no window at all).
constexpr DWORD kGuardLookStepMs = 20;
constexpr int kClosingLooks = static_cast<int>(kHandOverTimeoutMs / kGuardLookStepMs);
constexpr int kEndingLooks = static_cast<int>(1000 / kGuardLookStepMs);

}  // namespace

bool CarriesKeys(std::string_view commandLine) {
  std::string line(commandLine);
  line += ' ';
  const CommandLinePrefill keys = ParseCommandLine(line);
  return keys.sexChoice || keys.age || keys.height || keys.vc;
}

HandOver HandToRunningWindow(HWND first, std::string_view commandLine) {
  if (CarriesKeys(commandLine)) {
    COPYDATASTRUCT data;
    data.dwData = kHandedKeysTag;
    data.cbData = static_cast<DWORD>(std::min<std::size_t>(commandLine.size(), kLongestHandedLine));
    data.lpData = commandLine.data();
    std::uintptr_t taken = 0;
    const LRESULT answered = SendMessageTimeoutA(
        first, WM_COPYDATA, reinterpret_cast<WPARAM>(appState.mainWindow),
        reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, kHandOverTimeoutMs, &taken);
    if (answered == 0) return HandOver::NotAnswered;
    if (taken != 1) return HandOver::Refused;
  }
  BringToFront(first);
  return HandOver::Taken;
}

bool RunsAfterGuard(HWND window, std::string_view commandLine, GuardResult* guard) {
  // A window that refused the keys is closing: its process's guard is waited for, and the window
  // is not asked again.
  HWND refused = nullptr;
  for (int looks = 0;; ++looks) {
    if (guard->outcome == GuardOutcome::Second && guard->earlier != refused) {
      switch (HandToRunningWindow(guard->earlier, commandLine)) {
        case HandOver::Taken:
          return false;
        case HandOver::NotAnswered:
          // A window that went (its process ending) after the guard named it took nothing:
          // its guard is waited for as a closing window's is.
          if (ULongToHandle(HandleToULong(guard->earlier)) == nullptr) {
            refused = guard->earlier;
            break;
          }
          SayOnStandardError(
              "quindo: the running window did not take this start's keys; they are "
              "shown in a window of this start's own\n");
          *guard = GuardResult{};
          return true;
        case HandOver::Refused:
          refused = guard->earlier;
          break;
      }
    } else if (guard->outcome == GuardOutcome::First ||
               guard->outcome == GuardOutcome::Unavailable) {
      return true;  // the first, or unguarded as InstanceGuard said
    }
    // The process of the window that refused still holds the guard, or the guard names no window
    // of this program: a first instance whose window has just gone may be ending, or another
    // program uses the name. Look again for a while.
    if (looks == (refused != nullptr ? kClosingLooks : kEndingLooks)) {
      SayOnStandardError(
          refused != nullptr
              ? "quindo: the running window is closing and did not take this start's keys; they "
                "are shown in a window of this start's own\n"
              : "quindo: the single-instance object holds no window of this program (another "
                "program uses its name); running without the guard\n");
      *guard = GuardResult{};
      return true;
    }
    Sleep(kGuardLookStepMs);
    *guard = InstanceGuard(window, kGuardObjectName);
  }
}

LRESULT OnCopyData(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kHandedKeysTag || data->cbData > kLongestHandedLine ||
      (data->cbData != 0 && data->lpData == nullptr)) {
    return 0;
  }
  ++appState.handedKeys;
  EndModals();
  if (appState.closing) return 0;
  const std::string line(static_cast<const char*>(data->lpData), data->cbData);
  MoveFocusForTheHandOver();
  appState.commandLineText = line;
  appState.riskFactors = MakeRiskFactorTable();
  appState.predictions = VcPredictions{};
  ResetFields();
  ApplyCommandLine(line + ' ');
  TakeBackResultRecord();
  RedrawWindow(appState.mainWindow, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  return 1;
}

}  // namespace quindo
