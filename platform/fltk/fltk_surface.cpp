// The kept surface of a window and what is drawn on it: fonts (their faces found through
// fontconfig), brushes, the device context's state, fills and text, the painting brackets.
#include "platform/fltk/fltk_backend_impl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/fltk/font_faces.h"
#include "platform/text_encoding.h"

namespace quindo::fltk {
namespace {

// A COLORREF keeps red in its lowest byte, then green, then blue: 0x000000FF is pure red and gives
// fl_color(255, 0, 0).
void SetFlColour(COLORREF colour) {
  fl_color(static_cast<uchar>(colour & 0xFF), static_cast<uchar>((colour >> 8) & 0xFF),
           static_cast<uchar>((colour >> 16) & 0xFF));
}

// Sets one colour of a DC's state; the previous one, or CLR_INVALID for a DC that is none.
COLORREF ChangeColour(DcRecord* dc, COLORREF DcRecord::*field, COLORREF colour) {
  if (dc == nullptr) return CLR_INVALID;
  const COLORREF previous = dc->*field;
  dc->*field = colour & 0x00FFFFFF;
  return previous;
}

}  // namespace

Fl_Font FltkBackend::FaceSlot(const std::string& family, bool bold, bool italic) {
  const char style = bold && italic ? 'P' : bold ? 'B' : italic ? 'I' : ' ';
  const std::string name = std::string(1, style) + family;
  const auto found = state_.faceSlots.find(name);
  if (found != state_.faceSlots.end()) return found->second;
  // FLTK keeps the name's pointer for the life of the process.
  static std::deque<std::string> names;
  names.push_back(name);
  const auto slot = static_cast<Fl_Font>(FL_FREE_FONT + static_cast<int>(state_.faceSlots.size()));
  Fl::set_font(slot, names.back().c_str());
  state_.faceSlots.emplace(name, slot);
  return slot;
}

// The size whose em a Windows font mapper would give a positive LOGFONT height (a cell height):
// the cell scaled by the face's em / (ascent + descent), measured at size 100 where the
// rounding of the metrics to whole pixels costs little.
int FltkBackend::CellHeightToSize(Fl_Font face, long long cellHeight) {
  int atHundred = 0;
  const auto found = state_.cellAt100.find(face);
  if (found != state_.cellAt100.end()) {
    atHundred = found->second;
  } else {
    if (TextDrawing::available) {
      fl_font(face, 100);
      atHundred = fl_height();
    }
    state_.cellAt100.emplace(face, atHundred);
  }
  const long long cell = std::clamp<long long>(cellHeight, 1, kMaxFontSize);
  if (atHundred <= 0) return static_cast<int>(cell);
  return static_cast<int>(
      std::clamp<long long>((cell * 100 + atHundred / 2) / atHundred, 1, kMaxFontSize));
}

FaceAndSize FltkBackend::MakeFaceAndSize(const LOGFONTA& logFont) {
  const std::string faceCp932(logFont.lfFaceName,
                              strnlen(logFont.lfFaceName, sizeof logFont.lfFaceName));
  const std::string asked = Cp932ToUtf8(faceCp932);
  // Windows gives a font that names no face, in the Japanese or the default character set, the
  // fixed-pitch MS Gothic (the panel's font): it stands in here as the fixed-pitch IPA gothic,
  // whose widths are MS Gothic's. In the proportional face a result line is a tenth wider
  // ("12589 : JRS2014" 115 pixels from x 280 instead of 105) and loses its last column past the
  // 394-pixel client area, a line Windows draws whole.
  const bool japaneseDefault = faceCp932.empty() && (logFont.lfCharSet == DEFAULT_CHARSET ||
                                                     logFont.lfCharSet == SHIFTJIS_CHARSET);
  const std::string first = japaneseDefault ? std::string(kFixedJapaneseGothic) : asked;
  auto resolved = state_.resolvedFamilies.find(first);
  if (resolved == state_.resolvedFamilies.end()) {
    std::string family;
    if (state_.programCharacters.empty()) {
      family = ResolveFontFamily(first);
    } else {
      const FaceChoice choice = ChooseFontFamily(first, state_.programCharacters);
      // Said once for each face and choice (the stock font and the panel's both name no face).
      const std::string said =
          "quindo: no installed face has every character of the window; the face \"" + asked +
          "\" draws with \"" + choice.family + "\", which lacks " + std::to_string(choice.missing) +
          " of them\n";
      if (choice.missing > 0 && state_.saidLacks.insert(said).second)
        std::fputs(said.c_str(), stderr);
      family = choice.family;
    }
    resolved = state_.resolvedFamilies.emplace(first, std::move(family)).first;
  }
  FaceAndSize chosen;
  chosen.face = FaceSlot(resolved->second, logFont.lfWeight >= 600, logFont.lfItalic != 0);
  const long long height = logFont.lfHeight;
  if (height < 0) {
    chosen.size = static_cast<int>(std::clamp<long long>(-height, 1, kMaxFontSize));
  } else if (height > 0) {
    chosen.size = CellHeightToSize(chosen.face, height);
    chosen.cellHeight = static_cast<int>(std::min<long long>(height, kMaxFontSize));
  } else {
    chosen.size = 12;
  }
  return chosen;
}

FaceAndSize FltkBackend::FontOf(HGDIOBJ font) const {
  const GdiObject* object = FindGdi(font);
  if (object == nullptr || object->kind != GdiObject::Kind::Font) {
    object = FindGdi(state_.systemFont);
  }
  return object != nullptr ? object->font : FaceAndSize{};
}

COLORREF FltkBackend::BrushColour(HBRUSH brush, bool* known) const {
  *known = false;
  if (const auto index = emulation::SystemColourOfBrush(brush)) {
    *known = true;
    return emulation::DefaultSystemColour(*index);
  }
  const GdiObject* object = FindGdi(brush);
  if (object == nullptr || object->kind != GdiObject::Kind::Brush) return 0;
  *known = true;
  return object->colour;
}

HDC FltkBackend::GetDC(HWND handle) {
  WindowRecord* record = FindTopLevel(handle);
  if (record == nullptr || record->window == nullptr) return nullptr;
  if (record->dc != nullptr) return reinterpret_cast<HDC>(record->dc);
  auto dc = std::make_unique<DcRecord>();
  dc->window = record;
  dc->width = record->window->w();
  dc->height = record->window->h();
  dc->font = state_.systemFont;
  dc->pixmap = fl_create_offscreen(dc->width, dc->height);
  bool known = false;
  const COLORREF background = BrushColour(
      record->windowClass != nullptr ? record->windowClass->background : nullptr, &known);
  {
    fl_begin_offscreen(dc->pixmap);
    SetFlColour(known ? background : emulation::DefaultSystemColour(COLOR_BTNFACE));
    fl_rectf(0, 0, dc->width, dc->height);
    fl_end_offscreen();
  }
  record->window->SetSurface(dc->pixmap);
  record->dc = dc.get();
  const HDC handleDc = reinterpret_cast<HDC>(dc.get());
  state_.dcs.emplace(dc.get(), std::move(dc));
  return handleDc;
}

void FltkBackend::SetProgramTexts(const char* text, int length) {
  if (text == nullptr || length <= 0) return;
  state_.programTexts.append(text, static_cast<std::size_t>(length));
  state_.programCharacters = InkedCharacters(Cp932ToUtf8(state_.programTexts));
  state_.resolvedFamilies.clear();  // chosen without these texts: each face is checked again
  // The stock font, made before the texts were known, shows the message boxes and the menu.
  if (GdiObject* stock = FindGdi(state_.systemFont); stock != nullptr) {
    stock->font = MakeFaceAndSize(stock->logFont);
  }
}

HFONT FltkBackend::CreateFontIndirectA(const LOGFONTA* logFont) {
  if (logFont == nullptr) return nullptr;
  auto object = std::make_unique<GdiObject>();
  object->kind = GdiObject::Kind::Font;
  object->logFont = *logFont;
  object->logFont.lfFaceName[sizeof object->logFont.lfFaceName - 1] = '\0';
  object->font = MakeFaceAndSize(object->logFont);
  const HFONT handle = reinterpret_cast<HFONT>(object.get());
  state_.gdi.emplace(object.get(), std::move(object));
  return handle;
}

HBRUSH FltkBackend::CreateSolidBrush(COLORREF colour) {
  auto object = std::make_unique<GdiObject>();
  object->kind = GdiObject::Kind::Brush;
  object->colour = colour & 0x00FFFFFF;
  const HBRUSH handle = reinterpret_cast<HBRUSH>(object.get());
  state_.gdi.emplace(object.get(), std::move(object));
  return handle;
}

BOOL FltkBackend::DeleteObject(HGDIOBJ handle) {
  GdiObject* object = FindGdi(handle);
  if (object == nullptr) return 0;
  if (object->stock) return 1;
  for (const auto& [key, dc] : state_.dcs) {
    if (dc->font == handle || dc->brush == handle) return 0;  // still selected into a DC
  }
  state_.gdi.erase(object);
  return 1;
}

HGDIOBJ FltkBackend::SelectObject(HDC handle, HGDIOBJ object) {
  DcRecord* dc = FindDc(handle);
  GdiObject* gdi = FindGdi(object);
  if (dc == nullptr || gdi == nullptr) return nullptr;
  // The object's kind picks the slot, so selecting a font leaves the brush alone. The previous
  // handle is returned for the caller to restore.
  HGDIOBJ& slot = gdi->kind == GdiObject::Kind::Font ? dc->font : dc->brush;
  const HGDIOBJ previous = slot;
  slot = object;
  return previous;
}

COLORREF FltkBackend::SetTextColor(HDC handle, COLORREF colour) {
  return ChangeColour(FindDc(handle), &DcRecord::textColour, colour);
}

COLORREF FltkBackend::SetBkColor(HDC handle, COLORREF colour) {
  return ChangeColour(FindDc(handle), &DcRecord::bkColour, colour);
}

// An unknown mode changes nothing and returns 0, which is neither OPAQUE nor TRANSPARENT.
int FltkBackend::SetBkMode(HDC handle, int mode) {
  DcRecord* dc = FindDc(handle);
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  const int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

void FltkBackend::SurfaceChanged(DcRecord& dc, int x, int y, int width, int height) {
  TopWindow* window = dc.window != nullptr ? dc.window->window : nullptr;
  if (window == nullptr || width <= 0 || height <= 0) return;
  window->damage(FL_DAMAGE_USER1, x, y, width, height);
  // What is drawn shows at once, as on a Win32 window DC; inside a repaint the copy that
  // follows it shows everything together.
  if (state_.paintDepth == 0) Fl::flush();
}

int FltkBackend::FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
  DcRecord* dc = FindDc(handle);
  if (dc == nullptr || rect == nullptr) return 0;
  bool known = false;
  const COLORREF colour = BrushColour(brush, &known);
  if (!known) return 0;
  const int left = std::max<LONG>(rect->left, 0);
  const int top = std::max<LONG>(rect->top, 0);
  const int right = std::min<LONG>(rect->right, dc->width);
  const int bottom = std::min<LONG>(rect->bottom, dc->height);
  // Right and bottom are exclusive. A rectangle that is empty or wholly outside the surface counts
  // as success, with nothing to draw or show.
  if (right <= left || bottom <= top) return 1;
  {
    fl_begin_offscreen(dc->pixmap);
    SetFlColour(colour);
    fl_rectf(left, top, right - left, bottom - top);
    fl_end_offscreen();
  }
  SurfaceChanged(*dc, left, top, right - left, bottom - top);
  return 1;
}

BOOL FltkBackend::TextOutA(HDC handle, int x, int y, const char* text, int length) {
  DcRecord* dc = FindDc(handle);
  if (dc == nullptr || text == nullptr || length < 0) return 0;
  if (length == 0 || !TextDrawing::available) return 1;
  // Beyond these the X protocol's 16-bit coordinates would wrap; nothing there is visible.
  constexpr int kFar = 16384;
  if (x < -kFar || x > kFar || y < -kFar || y > kFar) return 1;
  const std::string utf8 = Cp932ToUtf8(std::string_view(text, static_cast<std::size_t>(length)));
  const FaceAndSize font = FontOf(dc->font);
  int width = 0, height = 0;
  {
    fl_begin_offscreen(dc->pixmap);
    fl_font(font.face, font.size);
    width = static_cast<int>(fl_width(utf8.c_str(), static_cast<int>(utf8.size())) + 0.5);
    height = font.cellHeight > 0 ? font.cellHeight : fl_height();
    if (dc->bkMode == OPAQUE) {
      SetFlColour(dc->bkColour);
      fl_rectf(x, y, std::min(width, 2 * kFar), height);
    }
    SetFlColour(dc->textColour);
    fl_draw(utf8.c_str(), static_cast<int>(utf8.size()), x, y + height - fl_descent());
    fl_end_offscreen();
  }
  const int left = std::max(x, 0);
  const int right =
      static_cast<int>(std::min<long long>(static_cast<long long>(x) + width, dc->width));
  const int top = std::max(y, 0);
  const int bottom = std::min(y + height, dc->height);
  if (right > left && bottom > top) SurfaceChanged(*dc, left, top, right - left, bottom - top);
  return 1;
}

HDC FltkBackend::BeginPaint(HWND handle, PAINTSTRUCT* paint) {
  WindowRecord* record = FindTopLevel(handle);
  if (record == nullptr || paint == nullptr) return nullptr;
  const HDC dc = GetDC(handle);
  DcRecord* dcRecord = FindDc(dc);
  paint->hdc = dc;
  paint->fErase = 0;
  paint->rcPaint = RECT{};
  if (record->updatePending && dcRecord != nullptr) {
    // Cleared before the erase message is sent, so a nested BeginPaint does not erase again and a
    // new request made by the handler is kept.
    record->updatePending = false;
    paint->rcPaint = RECT{0, 0, dcRecord->width, dcRecord->height};
    const LRESULT erased = SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // A zero result means the handler did not erase, which leaves the background to the painter.
    paint->fErase = erased == 0 ? 1 : 0;
  }
  return dc;
}

// Nothing is released here, as the DC and its surface belong to the window.
BOOL FltkBackend::EndPaint(HWND handle, const PAINTSTRUCT*) {
  return FindTopLevel(handle) != nullptr ? 1 : 0;
}

}  // namespace quindo::fltk
