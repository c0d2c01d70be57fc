// What Windows itself holds for the program, in plain types, so that the backend's tests (which
// speak platform.h) can read it back: what another program finds on the clipboard, and what an
// icon shows. system_probe.cpp uses <windows.h>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quindo::win32probe {

// The DWORD held under the registered clipboard format of that name; nothing if the clipboard
// has no such format or its data is not 4 bytes.
std::optional<std::uint32_t> ClipboardFlag(const std::string& formatName);
// The clipboard's Unicode text as UTF-8; nothing if it has none.
std::optional<std::string> ClipboardUnicodeText();

// An icon's size and the colour (0xRRGGBB) of one pixel, at a fraction of its width and height.
struct IconLook {
  int width = 0, height = 0;
  std::uint32_t colour = 0;
};
std::optional<IconLook> LookOfIcon(std::uintptr_t icon, double x, double y);
// The system's own application icon (LoadIcon(NULL, IDI_APPLICATION)), and the sizes Windows
// asks for: an icon of Alt+Tab and a title bar's small one.
std::uintptr_t SystemApplicationIcon();
int LargeIconSize();
int SmallIconSize();

}  // namespace quindo::win32probe
