// The system half of the Windows backend: GDI, the kept device context, fonts and their glyphs,
// brushes, fills and texts, the paints.
// May include <windows.h>, win32_state.h, win32_system.h, wide_text.h and the plain
// field_characters.h; never platform/platform.h, platform/backend.h or
// platform/win32_vocabulary.h (their names clash with the system's).
#include "platform/win32/win32_state.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32 {
Handle WindowDc(Handle window) { return AsHandle(GetDC(AsWindow(window))); }

Handle CreateFontCp932(const FontFields& font) {
  LOGFONTW logFont{};
  logFont.lfHeight = font.height;
  logFont.lfWidth = font.width;
  logFont.lfEscapement = font.escapement;
  logFont.lfOrientation = font.orientation;
  logFont.lfWeight = font.weight;
  logFont.lfItalic = font.italic;
  logFont.lfUnderline = font.underline;
  logFont.lfStrikeOut = font.strikeOut;
  // The program's every text is Japanese. DEFAULT_CHARSET means the system code page's
  // character set: SHIFTJIS_CHARSET on a Japanese Windows, but on any other one a face without
  // Japanese glyphs, which would draw the panel's texts as boxes. Asking for SHIFTJIS_CHARSET
  // gives the same font on a Japanese system and a Japanese face everywhere else (a mend).
  logFont.lfCharSet = font.charSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : font.charSet;
  logFont.lfOutPrecision = font.outPrecision;
  logFont.lfClipPrecision = font.clipPrecision;
  logFont.lfQuality = font.quality;
  logFont.lfPitchAndFamily = font.pitchAndFamily;
  const std::wstring face = Cp932ToUtf16(font.faceCp932);
  const std::size_t n = std::min(face.size(), std::size(logFont.lfFaceName) - 1);
  std::copy_n(face.begin(), n, logFont.lfFaceName);
  logFont.lfFaceName[n] = L'\0';
  return AsHandle(CreateFontIndirectW(&logFont));
}

namespace {
// What needs a glyph: not the C0 and C1 controls and DEL (a message's line ends), nor the spaces,
// which draw nothing whatever the font's cmap says of them.
bool DrawnWithAGlyph(wchar_t c) {
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  const bool space = c == L' ' || c == 0x00A0 || c == 0x3000;
  return !control && !space;
}
}  // namespace

int MissingGlyphCount(Handle font, std::string_view textCp932) {
  std::wstring text = Cp932ToUtf16(textCp932);
  std::erase_if(text, [](wchar_t c) { return !DrawnWithAGlyph(c); });
  if (text.empty()) return 0;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return -1;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return -1;
  const HGDIOBJ previous = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  int missing = -1;
  if (previous != nullptr && previous != HGDI_ERROR) {
    std::vector<WORD> glyphs(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
      missing = static_cast<int>(std::count(glyphs.begin(), glyphs.end(), WORD{0xFFFF}));
    }
    ::SelectObject(dc, previous);
  }
  DeleteDC(dc);
  return missing;
}

Handle CreateSolidBrush(std::uint32_t colour) { return AsHandle(::CreateSolidBrush(colour)); }

bool DeleteObject(Handle object) {
  return ::DeleteObject(reinterpret_cast<HGDIOBJ>(object)) != FALSE;
}

Handle SelectObject(Handle dc, Handle object) {
  return AsHandle(::SelectObject(reinterpret_cast<HDC>(dc), reinterpret_cast<HGDIOBJ>(object)));
}

std::uint32_t SetTextColour(Handle dc, std::uint32_t colour) {
  return SetTextColor(reinterpret_cast<HDC>(dc), colour);
}

std::uint32_t SetBackgroundColour(Handle dc, std::uint32_t colour) {
  return SetBkColor(reinterpret_cast<HDC>(dc), colour);
}

int SetBackgroundMode(Handle dc, int mode) { return SetBkMode(reinterpret_cast<HDC>(dc), mode); }

int FillRect(Handle dc, const Rect& rect, Handle brush) {
  // A brush that has been deleted paints nothing (Wine would still fill with it).
  if (GetObjectType(reinterpret_cast<HGDIOBJ>(brush)) != OBJ_BRUSH) return 0;
  const RECT r{rect.left, rect.top, rect.right, rect.bottom};
  return ::FillRect(reinterpret_cast<HDC>(dc), &r, reinterpret_cast<HBRUSH>(brush));
}

bool TextOutCp932(Handle dc, int x, int y, std::string_view textCp932) {
  const std::wstring text = Cp932ToUtf16(textCp932);
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return false;
  return TextOutW(reinterpret_cast<HDC>(dc), x, y, text.c_str(), static_cast<int>(text.size())) !=
         FALSE;
}

Handle BeginPaint(Handle window, PaintInfo* paint) {
  PAINTSTRUCT real{};
  const HDC dc = ::BeginPaint(AsWindow(window), &real);
  if (dc == nullptr) return 0;
  Running().paints[AsWindow(window)].push_back(real);
  if (paint != nullptr) {
    paint->dc = AsHandle(dc);
    paint->erase = real.fErase;
    paint->paint =
        Rect{real.rcPaint.left, real.rcPaint.top, real.rcPaint.right, real.rcPaint.bottom};
  }
  return AsHandle(dc);
}

bool EndPaint(Handle window) {
  const auto it = Running().paints.find(AsWindow(window));
  if (it == Running().paints.end() || it->second.empty()) return false;
  const PAINTSTRUCT real = it->second.back();
  it->second.pop_back();
  if (it->second.empty()) Running().paints.erase(it);
  return ::EndPaint(AsWindow(window), &real) != FALSE;
}

}  // namespace quindo::win32
