// What another program finds on the Windows clipboard, in plain types, so that the backend's
// tests (which speak platform.h) can read it back; clipboard_probe.cpp uses <windows.h>.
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

}  // namespace quindo::win32probe
