// The native Windows program: the platform operations made real with USER32, GDI32 and KERNEL32
// (W functions, cp932 converted at the edge). It names no system type; the table of backends
// (app/backends.h) makes it.
//
// Of the backend contract (tests/contract/) it implements all of it, mostly by passing each call
// on to Windows (tested under Wine). Where it does more than pass a call on:
//  - texts are converted between cp932 and UTF-16 at the seam, whatever the system's code page,
//    so WM_GETTEXT and WM_GETTEXTLENGTH are answered in cp932 on this side;
//  - a font whose face lacks a glyph of the program's texts is made in the first of a short list
//    of Windows' Japanese faces that has them all;
//  - GlobalAlloc gives memory of the backend's own, and SetClipboardData offers its CF_TEXT as
//    Unicode text;
//  - MessageBoxA shows one OK button whatever the type asks; ULongToHandle gives only live
//    top-level windows of a class this program registered.
#pragma once

#include <memory>
#include <string>

#include "platform/backend.h"

namespace quindo::win32 {

// The process is DPI-unaware (its manifest says so): on a high-DPI screen Windows scales the
// fixed window as a whole and the program never sees scaled coordinates. Wine does not scale,
// so the tests cannot show it.
//
// The backend of the running process. `commandLine` (cp932, from GetCommandLineW through
// ProcessCommandLine) is what GetCommandLineA gives. Windows always has a desktop: never null.
std::unique_ptr<Backend> MakeWin32Backend(std::string commandLine);

}  // namespace quindo::win32
