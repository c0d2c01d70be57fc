// The real window on Linux: the platform operations made real with FLTK 1.3 over X11 and the
// guard object as a locked file. It names no FLTK or X11 type; the table of backends
// (app/backends.h) makes it here.
//
// Of the backend contract (tests/contract/) it implements all of it, on the X display, with
// real input and pixels. Where it differs from Windows:
//  - the window manager draws the frame: the client size is the outer size less a fixed frame
//    and caption (platform/emulation.h), whatever frame the manager draws;
//  - texts go to FLTK as UTF-8 through iconv's CP932; a font's face is a fontconfig face, the
//    one asked for when it covers the program's texts, else a Japanese face that does;
//  - the message box is a small FLTK window, transient for its owner and of its class; a popup
//    menu is an FLTK menu; the clipboard is offered as CLIPBOARD and PRIMARY, in UTF-8;
//  - TranslateMessage does nothing (the keys go to FLTK's widgets, which send the
//    notifications), and GetMessageA gives -1 once no window is left;
//  - the named object is a file locked with flock (platform/named_object.h); a window handle's
//    32-bit value is its X window id, and another instance's window is raised and activated
//    through the window manager (EWMH);
//  - LoadIconA and LoadCursorA give placeholders: the desktop entry gives the window its icon.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace quindo::fltk {

// Opens the X display. Null when there is none (DISPLAY unset or unreachable); nothing is
// printed then. `commandLine` (cp932) is what GetCommandLineA gives.
std::unique_ptr<Backend> MakeFltkBackend(std::string commandLine);

}  // namespace quindo::fltk
