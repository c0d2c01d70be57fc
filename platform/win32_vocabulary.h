// The Win32 values that a backend answers to but the shell never names (messages it is sent,
// styles it may be given, error codes it sets, the frame of a captioned window): one list for
// every backend, beside the shell's own in platform.h. It holds values only, no behaviour.
#pragma once

#include "platform/platform.h"

namespace quindo {

// Messages.
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM MK_LBUTTON = 0x0001;

// Window and control styles, and the window values GetWindowLongA reads.
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD BS_RIGHT = 0x0200;
inline constexpr int GWL_EXSTYLE = -20;
inline constexpr int GWL_ID = -12;

// SetWindowPos and ShowWindow.
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_RESTORE = 9;
inline constexpr int SW_FORCEMINIMIZE = 11;

// System colours.
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

// What SetTextColor and SetBkColor give for a device context that is none.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// Error codes (GetLastError).
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;

// What the frame and caption of a captioned top-level window without a sizing border take from
// its outer size: 3 pixels of fixed frame on each side and a caption of 19 above the client
// area, so that a 400 x 520 window has a client area of 394 x 495, as Wine gives it. The 16 x 39
// of a Windows 10 sizing frame (8 pixels each side) would leave 384 pixels, too few for what the
// program draws at the right: its widest volume text, at x 280 in the 14-pixel panel font, inks
// up to x 386 in IPAPGothic. Windows' documentation defines the fixed frame (SM_CXFIXEDFRAME)
// and the padded border of captioned windows (SM_CXPADDEDBORDER, 4 pixels by default) but gives
// no pixel sizes of this frame on Windows 10 or 11; Wine's is the one measured.
inline constexpr int kFixedFrameWidth = 6;
inline constexpr int kFixedFrameHeight = 25;
inline constexpr int kFixedFrameLeft = kFixedFrameWidth / 2;
inline constexpr int kFixedFrameTop = kFixedFrameHeight - kFixedFrameWidth / 2;

}  // namespace quindo
