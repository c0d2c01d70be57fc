// The main window's procedure: it builds the fourteen controls and finishes the set-up at
// WM_CREATE, and routes every later message to its handler. It holds no logic beyond routing.
#pragma once

#include "platform/platform.h"

namespace quindo {

LRESULT MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// WM_CREATE's set-up after the controls exist: guard, position (kept inside the work area),
// surface, fonts, digits-only fields, command-line prefill, spline table and the first drawing
// of the panel.
void FinishCreate();

}  // namespace quindo
