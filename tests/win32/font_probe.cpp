// GDI's answers about a font, for the Win32 backend's tests: a memory DC of its own per call, the
// font selected into it and taken out again. May include <windows.h>; never platform/platform.h.
#include "tests/win32/font_probe.h"

#include <windows.h>

#include <climits>

#include "platform/os/win32/wide_text.h"

namespace quindo::win32test {
namespace {

constexpr int kCell = 32;

// `use(dc)` with the font selected into a fresh memory DC; false when it cannot be selected.
template <typename Use>
bool WithFont(Handle font, Use use) {
  const HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return false;
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
  const bool selected = previous != nullptr && previous != HGDI_ERROR;
  if (selected) {
    use(dc);
    SelectObject(dc, previous);
  }
  DeleteDC(dc);
  return selected;
}

}  // namespace

std::vector<std::uint16_t> GlyphIndices(Handle font, std::string_view utf8) {
  const std::wstring text = win32::Utf8ToUtf16(utf8);
  std::vector<std::uint16_t> glyphs;
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return glyphs;
  WithFont(font, [&](HDC dc) {
    std::vector<WORD> indices(text.size());
    if (GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), indices.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) != GDI_ERROR) {
      glyphs.assign(indices.begin(), indices.end());
    }
  });
  return glyphs;
}

std::string FaceName(Handle font) {
  std::string face;
  WithFont(font, [&](HDC dc) {
    wchar_t name[LF_FACESIZE] = {};
    const int n = GetTextFaceW(dc, LF_FACESIZE, name);
    if (n > 0) face = win32::Utf16ToUtf8(std::wstring_view(name, wcsnlen(name, LF_FACESIZE)));
  });
  return face;
}

std::vector<std::string> GlyphPictures(Handle font, std::string_view utf8) {
  const std::wstring text = win32::Utf8ToUtf16(utf8);
  std::vector<std::string> pictures;
  WithFont(font, [&](HDC dc) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kCell;
    info.bmiHeader.biHeight = -kCell;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr || bits == nullptr) return;
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const RECT cell{0, 0, kCell, kCell};
    for (const wchar_t c : text) {
      FillRect(dc, &cell, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      TextOutW(dc, 2, 2, &c, 1);
      GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      std::string picture;
      for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
          const std::uint32_t pixel = pixels[static_cast<std::size_t>(y * kCell + x)];
          picture += (pixel & 0x00FFFFFFu) != 0x00FFFFFFu ? '#' : '.';
        }
        picture += '\n';
      }
      pictures.push_back(std::move(picture));
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
  });
  return pictures;
}

}  // namespace quindo::win32test
