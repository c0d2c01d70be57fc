// What a start does when another instance's window runs, and what that window does with what a
// later start hands it: a start that carries prefill keys hands its whole command line to the
// running window, which then shows what a fresh start with those keys shows; a start without
// keys only raises it. It decides nothing about the keys themselves (shell/prefill.h does).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "shell/instance_guard.h"

namespace quindo {

// The number a handed command line carries in COPYDATASTRUCT::dwData ("QKEY").
inline constexpr std::uintptr_t kHandedKeysTag = 0x5159454B;
// How long a start waits for the running window to take its keys, and again at most for a
// window that refused them as it closes to let the guard go.
inline constexpr UINT kHandOverTimeoutMs = 5000;

// Whether the command line holds any of the four prefill keys where a start would apply it.
bool CarriesKeys(std::string_view commandLine);

enum class HandOver {
  Taken,        // the running window shows the keys (or there were none) and was raised
  Refused,      // it answered but took nothing: it is closing
  NotAnswered,  // it did not answer in time (it has stopped answering) or is gone
};

// The start's part, with `first` the running window: a command line with keys is handed to it
// first; once it has taken them (or when there are none) it is brought to the front.
HandOver HandToRunningWindow(HWND first, std::string_view commandLine);

// What a start does with what the guard found (`guard`, from InstanceGuard for this start's
// window): false when another instance's window now shows this start's keys (or was raised,
// for a start without keys), so that this start closes. True when this start runs, with
// `guard` then what it runs with: the guard's mapping as the first instance, or none. A window
// that refuses the keys because it is closing, or that has gone before it took them, is waited for
// (kHandOverTimeoutMs at most) until its process has let the guard go, which this start then takes
// as the first; a guard that names
// no live window of this program is waited for a second (a first instance whose window has gone
// is ending). A window that does not answer leaves this start to run without the guard, as does
// a guard that is not let go in time. Each way that ends unguarded is said on standard error.
bool RunsAfterGuard(HWND window, std::string_view commandLine, GuardResult* guard);

// WM_COPYDATA to the main window: a command line handed by a later start (kHandedKeysTag) makes
// the window what a fresh start with that line shows: an open message box or menu is closed and
// what it was part of given up, the focus goes where a fresh start has it, every factor goes back
// to its start-up option, the fields to their creation texts and the measurements to 0, then the
// line's keys are applied by the start-up rules, the chart record this window put on the
// clipboard is taken back, and the whole window (its controls too) is repainted through WM_PAINT.
// Returns 1 when it was taken; 0 for anything else, and while the window is closing (its open
// boxes and menu are still ended, and it goes on closing).
LRESULT OnCopyData(const COPYDATASTRUCT* data);

}  // namespace quindo
