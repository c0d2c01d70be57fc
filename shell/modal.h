// The shell's modal boxes and popup menus, and what a later start's keys do to those open: they
// end at once, and whatever they were part of stops, for the inputs it spoke of are gone. It
// decides nothing about the keys themselves (shell/second_start.h does).
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace quindo {

// A message box with one OK button owned by the main window. False when a later start's keys
// came while it was open: the caller then stops, for what the box spoke of is gone.
bool ShowMessageBox(std::string_view text, std::string_view caption);

// The popup menu at the screen point, modal; the identifier of the item chosen, 0 when the menu
// was dismissed or a later start's keys came while it was open.
int ShowPopupMenu(HMENU menu, int x, int y);

// A later start's keys came: every open box of the window is ended as if its OK were pressed,
// and an open menu as if dismissed.
void EndModals();

// A later start's keys came: the keyboard focus goes where a fresh start has it, on the window
// itself with no control focused; a field that loses it is not checked (its text belongs to
// inputs that are gone). It moves at once when no box or menu is open, and again once the last
// of them has closed (a box gives the focus back to where it was as it closes). It is settled by
// the next repaint after that, which comes once whatever the user's action was doing when the
// keys came (a click that moves the focus to a button) has run to its end.
void MoveFocusForTheHandOver();

// At the end of WM_PAINT: the hand-over's focus is settled where a fresh start has it, unless a
// box or menu is still open.
void SettleFocusAfterTheHandOver();

// Whether a focus change of a field belongs to a hand-over (until its focus has settled): a
// field then neither reads nor checks its text.
bool FocusMovesForAHandOver();

}  // namespace quindo
