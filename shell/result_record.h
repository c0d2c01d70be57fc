// The right-click menu of the window's surface, with its one item "結果をコピー", and the copy of
// the result record to the clipboard for the patient's chart. The record's text is
// shell/shown_window.h's.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace quindo {

inline constexpr std::uintptr_t IDM_COPY_RESULT = 40001;

// WM_CONTEXTMENU: `clicked` is the window the right-click fell on (a button or a label pass
// theirs), `at` the screen point, or (-1, -1) for Shift+F10 and the menu key. A click on the
// window's own surface opens the menu at its point, the keyboard at the panel below the score
// box; false when the message opened nothing (a click on a control).
bool OnContextMenu(HWND clicked, LPARAM at);

// Puts the record of what the window shows now, with the local date and time, on the clipboard
// as text. When the clipboard cannot be had (another program holds it past a short wait) or
// refuses the text, a message says that nothing was copied.
void CopyResultRecord();

// The next patient's keys came: the record that CopyResultRecord put on the clipboard is taken
// back (the clipboard emptied) while it is still there, that is while the clipboard's sequence
// number is the one just after the copy; whatever another program put there since stays. A
// clipboard that another program holds past a short wait keeps the record (a clipboard manager
// that took a copy of it keeps that too).
void TakeBackResultRecord();

}  // namespace quindo
