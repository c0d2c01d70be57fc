// The kept surface: the window's one DC and the paint DCs, fonts and brushes, the state of the
// surface, fills and texts, and what of them is still on the surface.
#include "platform/emulation.h"
#include "platform/headless/headless_state.h"

namespace quindo::headless {
namespace {

bool Holds(const RECT& r, int x, int y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

bool Contains(const RECT& outer, const RECT& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace

HeadlessBackend::State::DeviceContext* HeadlessBackend::State::FindDc(HDC dc) {
  if (dc == nullptr) return nullptr;
  for (DeviceContext& d : dcs) {
    if (d.handle == dc) return &d;
  }
  return nullptr;
}

std::optional<std::size_t> HeadlessBackend::State::FontIndex(HGDIOBJ object) const {
  for (std::size_t i = 0; i < fontHandles.size(); ++i) {
    if (fontHandles[i] == object) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> HeadlessBackend::State::BrushIndex(HGDIOBJ object) const {
  for (std::size_t i = 0; i < brushHandles.size(); ++i) {
    if (brushHandles[i] == object) return i;
  }
  return std::nullopt;
}

std::optional<COLORREF> HeadlessBackend::State::BrushColour(HBRUSH brush) const {
  if (const auto index = BrushIndex(brush)) {
    if (brushes[*index].deleted) return std::nullopt;
    return brushes[*index].colour;
  }
  if (const auto index = emulation::SystemColourOfBrush(brush)) return self->GetSysColor(*index);
  return std::nullopt;
}

void HeadlessBackend::State::PaintFill(const RECT& rect, COLORREF colour) {
  SurfaceOp op;
  op.kind = SurfaceOpKind::FillRect;
  op.rect = rect;
  op.colour = colour;
  ops.push_back(op);
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [&](const VisibleText& t) { return Holds(rect, t.x, t.y); }),
              texts.end());
  fills.erase(std::remove_if(fills.begin(), fills.end(),
                             [&](const Fill& f) { return Contains(rect, f.rect); }),
              fills.end());
  fills.push_back(Fill{rect, colour});
}

bool HeadlessBackend::State::EraseIfPending(HDC dc) {
  if (!main.erasePending) return true;
  main.erasePending = false;
  return CallMain(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
}

const std::vector<SurfaceOp>& HeadlessBackend::SurfaceOps() const { return state_->ops; }

void HeadlessBackend::ClearSurfaceOps() { state_->ops.clear(); }

SurfaceState HeadlessBackend::Surface() const {
  for (const State::DeviceContext& d : state_->dcs) {
    if (d.handle == state_->main.windowDc) return d.state;
  }
  return SurfaceState{};
}

std::vector<VisibleText> HeadlessBackend::VisibleTexts() const { return state_->texts; }

std::optional<VisibleText> HeadlessBackend::TextAt(int x, int y) const {
  for (const VisibleText& t : state_->texts) {
    if (t.x == x && t.y == y) return t;
  }
  return std::nullopt;
}

std::optional<COLORREF> HeadlessBackend::FillColourAt(int x, int y) const {
  for (auto it = state_->fills.rbegin(); it != state_->fills.rend(); ++it) {
    if (Holds(it->rect, x, y)) return it->colour;
  }
  return std::nullopt;
}

std::vector<COLORREF> HeadlessBackend::FillMap() const {
  const RECT client = state_->Client();
  const int width = std::max<LONG>(client.right, 0), height = std::max<LONG>(client.bottom, 0);
  std::vector<COLORREF> map(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                            0xFFFFFFFF);
  for (const State::Fill& fill : state_->fills) {
    for (LONG y = std::max<LONG>(fill.rect.top, 0); y < std::min<LONG>(fill.rect.bottom, height);
         ++y) {
      for (LONG x = std::max<LONG>(fill.rect.left, 0); x < std::min<LONG>(fill.rect.right, width);
           ++x) {
        map[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
            static_cast<std::size_t>(x)] = fill.colour;
      }
    }
  }
  return map;
}

const std::vector<FontRecord>& HeadlessBackend::Fonts() const { return state_->fonts; }

const std::vector<BrushRecord>& HeadlessBackend::Brushes() const { return state_->brushes; }

HDC HeadlessBackend::GetDC(HWND window) {
  State& s = *state_;
  if (!s.IsMain(window)) return nullptr;
  if (s.main.windowDc == nullptr) {
    s.main.windowDc = NewHandle<HDC>();
    s.dcs.push_back(State::DeviceContext{s.main.windowDc, SurfaceState{}, nullptr});
  }
  return s.main.windowDc;
}

HFONT HeadlessBackend::CreateFontIndirectA(const LOGFONTA* logFont) {
  State& s = *state_;
  if (logFont == nullptr) return nullptr;
  FontRecord record;
  record.logFont = *logFont;
  record.logFont.lfFaceName[sizeof record.logFont.lfFaceName - 1] = '\0';
  record.afterProgramTexts = !s.programTexts.empty();
  const HFONT handle = NewHandle<HFONT>();
  s.fonts.push_back(record);
  s.fontHandles.push_back(handle);
  return handle;
}

void HeadlessBackend::SetProgramTexts(const char* text, int length) {
  if (text != nullptr && length > 0)
    state_->programTexts.append(text, static_cast<std::size_t>(length));
}

const std::string& HeadlessBackend::ProgramTexts() const { return state_->programTexts; }

HBRUSH HeadlessBackend::CreateSolidBrush(COLORREF colour) {
  State& s = *state_;
  const HBRUSH handle = NewHandle<HBRUSH>();
  s.brushes.push_back(BrushRecord{colour & 0x00FFFFFF, false});
  s.brushHandles.push_back(handle);
  return handle;
}

BOOL HeadlessBackend::DeleteObject(HGDIOBJ object) {
  State& s = *state_;
  if (const auto index = s.FontIndex(object)) {
    if (s.fonts[*index].deleted) return 0;
    s.fonts[*index].deleted = true;
    return 1;
  }
  if (const auto index = s.BrushIndex(object)) {
    if (s.brushes[*index].deleted) return 0;
    s.brushes[*index].deleted = true;
    return 1;
  }
  return 0;
}

HGDIOBJ HeadlessBackend::SelectObject(HDC dc, HGDIOBJ object) {
  State& s = *state_;
  State::DeviceContext* d = s.FindDc(dc);
  if (d == nullptr) return nullptr;
  HGDIOBJ previous = nullptr;
  if (const auto index = s.FontIndex(object)) {
    if (s.fonts[*index].deleted) return nullptr;
    previous = d->state.font;
    d->state.font = object;
  } else if (const auto brush = s.BrushIndex(object)) {
    if (s.brushes[*brush].deleted) return nullptr;
    previous = d->brush;
    d->brush = object;
  } else {
    return nullptr;
  }
  SurfaceOp op;
  op.kind = SurfaceOpKind::SelectObject;
  op.object = object;
  s.ops.push_back(op);
  return previous;
}

COLORREF HeadlessBackend::SetTextColor(HDC dc, COLORREF colour) {
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetTextColor;
  op.colour = colour;
  return state_->ChangeState(dc, &SurfaceState::textColour, colour, op).value_or(CLR_INVALID);
}

COLORREF HeadlessBackend::SetBkColor(HDC dc, COLORREF colour) {
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetBkColor;
  op.colour = colour;
  return state_->ChangeState(dc, &SurfaceState::bkColour, colour, op).value_or(CLR_INVALID);
}

int HeadlessBackend::SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  SurfaceOp op;
  op.kind = SurfaceOpKind::SetBkMode;
  op.mode = mode;
  return state_->ChangeState(dc, &SurfaceState::bkMode, mode, op).value_or(0);
}

int HeadlessBackend::FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  State& s = *state_;
  if (s.FindDc(dc) == nullptr || rect == nullptr) return 0;
  const auto colour = s.BrushColour(brush);
  if (!colour) return 0;
  s.PaintFill(*rect, *colour);
  return 1;
}

BOOL HeadlessBackend::TextOutA(HDC dc, int x, int y, const char* text, int length) {
  State& s = *state_;
  const State::DeviceContext* d = s.FindDc(dc);
  if (d == nullptr || length < 0 || (text == nullptr && length > 0)) return 0;
  SurfaceOp op;
  op.kind = SurfaceOpKind::TextOut;
  op.x = x;
  op.y = y;
  if (length > 0) op.text.assign(text, static_cast<std::size_t>(length));
  op.textColour = d->state.textColour;
  op.bkColour = d->state.bkColour;
  op.bkMode = d->state.bkMode;
  op.font = d->state.font;
  s.ops.push_back(op);
  if (length == 0) return 1;
  s.texts.erase(std::remove_if(s.texts.begin(), s.texts.end(),
                               [&](const VisibleText& t) { return t.x == x && t.y == y; }),
                s.texts.end());
  s.texts.push_back(VisibleText{x, y, op.text, op.textColour, op.bkMode, op.bkColour});
  return 1;
}

HDC HeadlessBackend::BeginPaint(HWND window, PAINTSTRUCT* paint) {
  State& s = *state_;
  if (!s.IsMain(window) || paint == nullptr) return nullptr;
  const HDC dc = NewHandle<HDC>();
  s.dcs.push_back(State::DeviceContext{dc, SurfaceState{}, nullptr});
  const bool erased = s.EraseIfPending(dc);
  // The update region is valid again from here: what invalidates it while the paint runs
  // asks for another paint.
  s.main.paintPending = false;
  paint->hdc = dc;
  paint->fErase = erased ? 0 : 1;
  paint->rcPaint = s.Client();
  return dc;
}

BOOL HeadlessBackend::EndPaint(HWND window, const PAINTSTRUCT* paint) {
  State& s = *state_;
  if (!s.IsMain(window) || paint == nullptr || paint->hdc == s.main.windowDc) return 0;
  const auto found = std::find_if(s.dcs.begin(), s.dcs.end(), [&](const State::DeviceContext& d) {
    return d.handle == paint->hdc;
  });
  if (found == s.dcs.end()) return 0;
  s.dcs.erase(found);
  return 1;
}

}  // namespace quindo::headless
