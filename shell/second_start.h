// What a start does when another instance's window runs, and what that window does with what a
// later start hands it: a start that carries prefill keys hands its whole command line to the
// running window, which then shows what a fresh start with those keys shows; a start without
// keys only raises it. It decides nothing about the keys themselves (shell/prefill.h does).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"

namespace quindo {

// The number a handed command line carries in COPYDATASTRUCT::dwData ("QKEY").
inline constexpr std::uintptr_t kHandedKeysTag = 0x5159454B;
// How long a start waits for the running window to take its keys.
inline constexpr UINT kHandOverTimeoutMs = 5000;

// Whether the command line holds any of the four prefill keys where a start would apply it.
bool CarriesKeys(std::string_view commandLine);

// The start's part, with `first` the running window: a command line with keys is handed to it
// first, then it is brought to the front. False when the keys were not taken (the window did not
// answer in time or refused them): the start must then show them itself.
bool HandToRunningWindow(HWND first, std::string_view commandLine);

// WM_COPYDATA to the main window: a command line handed by a later start (kHandedKeysTag) makes
// the window what a fresh start with that line shows: an open message box is closed and the
// check that raised it given up, every factor goes back to its start-up option, the fields to
// their creation texts and the measurements to 0, then the line's keys are applied by the
// start-up rules and the whole panel is drawn. Returns 1 when it was taken, 0 for anything else.
LRESULT OnCopyData(const COPYDATASTRUCT* data);

}  // namespace quindo
