// The Win32 probe's calls on the window system, in plain types: it reads pixels of the window
// in-process and acts as the user would through the window's own messages.
// win32_probe.cpp makes them with <windows.h>; win32_factory.cpp uses them with the contract.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quindo::contract::win32probe {

using Handle = std::uintptr_t;

// Dispatches this thread's messages until `done` holds or `seconds` pass. A quit message is left
// in the queue for the case's own loop.
bool Pump(const std::function<bool()>& done, double seconds);

// The colour (0x00BBGGRR) at a client point, as the window shows it; 0xFFFFFFFF outside.
std::uint32_t ColourAt(Handle window, int x, int y);
// How many pixels inside the client rectangle are within `tolerance` of `colour` in each channel.
int PixelsNear(Handle window, int left, int top, int right, int bottom, std::uint32_t colour,
               int tolerance);

// A button pressed with the mouse (BM_CLICK, posted); an edit given the keyboard focus.
void ClickControl(Handle control);
// The focus to the control, then one WM_CHAR for each character of the cp932 text, as UTF-16
// (posted, as typing gives them).
void TypeInto(Handle control, const std::string& textCp932);
// Whether an input method would compose for the control (ImmGetContext gives a context).
bool HasInputContext(Handle control);
// Whether the window is visible (IsWindowVisible).
bool IsShown(Handle window);
// A left press and release at a client point (posted).
void PressAt(Handle window, int x, int y);
// What Windows does when a window that covered the client area goes: the area is invalid and
// erased, and the window gets WM_PAINT.
void Uncover(Handle window);
// The close box (WM_SYSCOMMAND SC_CLOSE, posted).
void CloseBox(Handle window);
// Alt+F4 on the window that has the keyboard focus (WM_SYSKEYDOWN with the Alt bit, posted): its
// default handling asks the top-level window to close.
void PressAltF4();

// A right press and release at a client point of the window, or on a control (posted): the
// release's default handling sends WM_CONTEXTMENU.
void RightClickAt(Handle window, int x, int y);
void RightClickControl(Handle control);
// Shift+F10 (`shiftF10`) or the Apps key pressed and released as the keyboard does it
// (SendInput), with the window in the foreground and the focus where it is.
void PressContextMenuKey(Handle window, bool shiftF10);

// From another thread: waits for this process's next popup menu on screen, then picks its first
// item (Down, Return) or dismisses it (Escape), as keys the menu's own loop reads.
void AnswerNextPopupMenu(bool choose);
// From another thread: waits for this process's next popup menu on screen, then uncovers
// `owner` once and waits for it to repaint; should the menu still be open then, picks its first
// item.
void UncoverWhileNextPopupMenuIsOpen(Handle owner);
// Waits for that thread; whether it saw the menu.
bool PopupMenuAnswered();

// From another thread, as another program would: puts a text of its own on the clipboard.
void TakeClipboardAsAnotherProgram();

// The Unicode text on the clipboard as cp932, CR LF line ends turned into LF; none when empty.
std::optional<std::string> ClipboardText();

// From another thread: waits for the next message box with `captionCp932` owned by this process,
// notes whether it is shown and belongs to `owner` (which it disables), uncovers the owner once,
// waits for it to repaint, then presses OK.
void AnswerNextMessageBox(Handle owner, const std::string& captionCp932);
struct Answer {
  bool shown = false;
  bool owned = false;
};
// Waits for the answering thread and gives what it saw.
Answer MessageBoxAnswered();

}  // namespace quindo::contract::win32probe
