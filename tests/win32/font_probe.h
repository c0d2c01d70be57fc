// What a font handle of the Win32 backend draws, read through GDI in plain types: the glyph
// index of each character and each character's picture. font_probe.cpp asks with <windows.h>;
// the backend's tests use it with platform/backend.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quindo::win32test {

using Handle = std::uintptr_t;

// The glyph index of each UTF-16 unit of `utf8` in the font, 0xFFFF where it has none
// (GetGlyphIndicesW with GGI_MARK_NONEXISTING_GLYPHS); empty when the font cannot be selected.
std::vector<std::uint16_t> GlyphIndices(Handle font, std::string_view utf8);

// The face the font's DC reports (GetTextFaceW), as UTF-8. Under Wine's substitutes this is the
// name asked for, not the file drawn.
std::string FaceName(Handle font);

// Each UTF-16 unit of `utf8` drawn alone in black on white in a 32 x 32 cell, row by row: '#'
// where the pixel is not white, '.' where it is (so that a failure prints the picture).
std::vector<std::string> GlyphPictures(Handle font, std::string_view utf8);

}  // namespace quindo::win32test
