#include "platform/fltk/fltk_controls.h"

#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/field_characters.h"

namespace quindo::fltk {
namespace {

constexpr unsigned kDoubleClickMs = 500;  // GetDoubleClickTime's default
constexpr int kDoubleClickSlop = 2;       // half of SM_CXDOUBLECLK / SM_CYDOUBLECLK (4)
constexpr unsigned kKeyLeftButton = 0x0001, kKeyShift = 0x0004, kKeyControl = 0x0008;

// The key of the event is Shift+F10 or the menu key, which ask for a context menu.
bool IsContextMenuKey() {
  const int key = Fl::event_key();
  const bool otherModifier = (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0;
  return !otherModifier && (key == FL_Menu || (key == FL_F + 10 && Fl::event_shift() != 0));
}

// Draws `text` with its top-left corner at (x, y) in the current font.
void DrawTextTopLeft(const std::string& text, int x, int y) {
  fl_draw(text.c_str(), static_cast<int>(text.size()), x, y + fl_height() - fl_descent());
}

constexpr int kCaretWidth = 2;         // Fl_Input_'s caret bar
constexpr int kFromStart = INT_MIN;    // a view that shows a wider text from its start
constexpr int kLeftAlignedOffset = 1;  // where Fl_Input_ starts a left-aligned text

// A single line as Fl_Input_ measures it, and so places a press between its characters: a
// control character as '^' and its letter (a tab as "^I", DEL as "^?"), every other byte as it is.
std::string ShownText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

int WidthOf(const std::string& shown) {
  return static_cast<int>(fl_width(shown.c_str(), static_cast<int>(shown.size())) + 0.5);
}

// Where a field's text stands: its origin from the inner left edge of a box `inner` pixels wide.
// The text's columns, relative to its origin, run from `left` to `right` (its ink and advance, and
// the first column of a caret at its end); `aligned` is the origin its alignment gives it.
//
// What "shown whole" means: a text whose columns fit the inner width is drawn whole, at its
// aligned origin moved just far enough to keep every column inside, whatever the caret does; it
// never scrolls. A wider text cannot be shown whole in the unchanged box: like a Windows edit with
// automatic horizontal scrolling it shows the inner width's worth of its columns from `*view`,
// which moves, while the field has the focus (`follow`), only as far as it takes to bring the
// caret's column `caret` into sight, so the character beside the caret is whole; without the focus
// the view stays where it was (at the start after the program wrote the text, as Windows shows a
// text after WM_SETTEXT). The view never goes past either end of the text.
int PlaceText(int inner, int aligned, int left, int right, int caret, bool follow, int* view) {
  inner = std::max(inner, 0);  // a box narrower than its border has no inside
  if (right - left <= inner) {
    *view = kFromStart;
    return std::clamp(aligned, -left, inner - right);
  }
  if (follow) {
    if (caret < *view) *view = caret;
    if (caret + 1 > *view + inner) *view = caret + 1 - inner;
  }
  *view = std::clamp(*view, left, right - inner);
  return -*view;
}

}  // namespace

bool TextDrawing::available = true;

bool DoubleClickTracker::Press(unsigned long timeMs, int rootX, int rootY) {
  if (armed_ && timeMs - timeMs_ <= kDoubleClickMs && std::abs(rootX - x_) <= kDoubleClickSlop &&
      std::abs(rootY - y_) <= kDoubleClickSlop) {
    armed_ = false;
    return true;
  }
  armed_ = true;
  timeMs_ = timeMs;
  x_ = rootX;
  y_ = rootY;
  return false;
}

// ---- the top-level window ----

TopWindow::TopWindow(ControlEvents* events, void* owner, int width, int height)
    : Fl_Window(width, height), events_(events), owner_(owner) {
  end();
  clear_visible();
  box(FL_NO_BOX);
  callback(CloseCallback, this);
}

void TopWindow::SetBackground(unsigned char r, unsigned char g, unsigned char b) {
  background_[0] = r;
  background_[1] = g;
  background_[2] = b;
}

void TopWindow::CloseCallback(Fl_Widget*, void* data) {
  auto* window = static_cast<TopWindow*>(data);
  // Escape also reaches a window's callback in FLTK; only the close box and the window
  // manager's close mean WM_CLOSE.
  if (Fl::event() == FL_CLOSE && window->owner_ != nullptr)
    window->events_->OnCloseRequest(*window);
}

int TopWindow::handle(int event) {
  switch (event) {
    case FL_FOCUS:
      // The window itself takes the focus, as a Win32 window does on activation; no control
      // is chosen for it.
      return 1;
    case FL_KEYBOARD:
      // A key the focused control did not take does nothing (no Tab or arrow navigation), but
      // for the keys of the context menu.
      if (IsContextMenuKey() && owner_ != nullptr) events_->OnContextMenuKey(*this, Fl::focus());
      return 1;
    case FL_PUSH: {
      if (Fl_Window::handle(event)) {
        clicks_.Reset();
        return 1;
      }
      // A right-click's menu comes with the release, as on Windows.
      if (Fl::event_button() != FL_LEFT_MOUSE || owner_ == nullptr) return 1;
      const bool doubleClick =
          doubleClicks_ && clicks_.Press(fl_event_time, Fl::event_x_root(), Fl::event_y_root());
      const unsigned keys = kKeyLeftButton | (Fl::event_state(FL_SHIFT) ? kKeyShift : 0u) |
                            (Fl::event_state(FL_CTRL) ? kKeyControl : 0u);
      events_->OnSurfacePress(*this, Fl::event_x(), Fl::event_y(), doubleClick, keys);
      return 1;
    }
    case FL_RELEASE:
      // The release reaches the window when no control took the press (an edit field takes a
      // right-click for itself; a button leaves it to the window).
      if (Fl::event_button() == FL_RIGHT_MOUSE && owner_ != nullptr) {
        events_->OnContextMenu(*this, Fl::event_x(), Fl::event_y(), Fl::event_x_root(),
                               Fl::event_y_root());
        return 1;
      }
      Fl_Window::handle(event);
      return 1;
    case FL_DRAG:
      Fl_Window::handle(event);
      return 1;
    default:
      return Fl_Window::handle(event);
  }
}

void TopWindow::flush() {
  if (owner_ != nullptr && (damage() & FL_DAMAGE_EXPOSE)) events_->OnExpose(*this);
  Fl_Window::flush();
}

void TopWindow::draw() {
  if (surface_ != 0) {
    fl_copy_offscreen(0, 0, w(), h(), surface_, 0, 0);
  } else {
    fl_color(background_[0], background_[1], background_[2]);
    fl_rectf(0, 0, w(), h());
  }
  draw_children();
}

// ---- the edit control ----

EditControl::EditControl(ControlEvents* events, void* owner, int x, int y, int width, int height)
    : Fl_Input(x, y, width, height), events_(events), owner_(owner), view_(kFromStart) {
  when(FL_WHEN_CHANGED);
  callback(ChangeCallback, this);
}

void EditControl::ChangeCallback(Fl_Widget*, void* data) {
  auto* edit = static_cast<EditControl*>(data);
  if (edit->owner_ != nullptr) edit->events_->OnEditChange(*edit);
}

// ES_NUMBER: a typed character that is neither a digit nor the decimal point is refused, so that
// decimals can be typed; full-width digits and points (what an input method in hiragana mode
// commits) go in as their ASCII. Keys that type no text or a control character (BackSpace,
// Delete, arrows) and control combinations (Ctrl+V pastes) are the input's own. Whether the key
// was dealt with here.
bool EditControl::FilterTypedText() {
  if (!digitsOnly_ || (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) != 0) return false;
  const char* text = Fl::event_text();
  const int length = Fl::event_length();
  if (text == nullptr || length <= 0) return false;
  const std::string_view typed(text, static_cast<std::size_t>(length));
  for (const char c : typed) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  std::string taken;
  for (std::size_t i = 0; i < typed.size();) {
    std::size_t n = 0;
    const char ascii = FieldCharacterOfUtf8(typed.substr(i), &n);
    if (ascii == 0) return true;
    taken += ascii;
    i += n;
  }
  if (taken == typed || readonly()) return false;
  replace(position(), mark(), taken.data(), static_cast<int>(taken.size()));
  return true;
}

void EditControl::SetText(const std::string& utf8) {
  value(utf8.c_str(), static_cast<int>(utf8.size()));
  view_ = kFromStart;
  redraw();
}

int EditControl::TextOffset(const std::string& shown) {
  const int inner = w() - Fl::box_dw(box());
  const int advance = WidthOf(shown);
  int inkX = 0, inkY = 0, inkWidth = 0, inkHeight = 0;
  if (!shown.empty()) {
    fl_text_extents(shown.c_str(), static_cast<int>(shown.size()), inkX, inkY, inkWidth, inkHeight);
  }
  const int left = std::min(0, inkX);
  const int right = std::max(advance + 1, inkX + inkWidth);
  const int caret =
      WidthOf(ShownText(std::string_view(value(), static_cast<std::size_t>(position()))));
  const int aligned = centred_ ? (inner - advance) / 2 : kLeftAlignedOffset;
  return PlaceText(inner, aligned, left, right, caret, Fl::focus() == this, &view_);
}

int EditControl::handle(int event) {
  switch (event) {
    case FL_KEYBOARD: {
      const int key = Fl::event_key();
      if (key == FL_Enter || key == FL_KP_Enter) return 1;  // a single-line edit ignores Enter
      if (key == FL_Tab) return 0;
      // A field keeps the keys of the context menu, as a Windows edit shows a menu of its own.
      if (IsContextMenuKey()) return 1;
      if (FilterTypedText()) return 1;
      return Fl_Input::handle(event);
    }
    case FL_FOCUS:
    case FL_UNFOCUS: {
      const int result = Fl_Input::handle(event);
      if (owner_ != nullptr) events_->OnEditFocus(*this, event == FL_FOCUS);
      return result;
    }
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE: {
      if (!TextDrawing::available) {
        // FLTK measures text to place the cursor; with no font there is nothing to measure.
        if (event == FL_PUSH && Fl::focus() != this) {
          Fl::focus(this);
          handle(FL_FOCUS);
        }
        return 1;
      }
      // The text is drawn at its own place; the mouse is shifted the same way, so that a press
      // lands between the characters it is drawn on (Fl_Input_ measures from the inner edge).
      fl_font(textfont(), textsize());
      const int offset =
          TextOffset(ShownText(std::string_view(value(), static_cast<std::size_t>(size()))));
      const int savedX = Fl::e_x;
      Fl::e_x -= offset;
      const int result = Fl_Input::handle(event);
      Fl::e_x = savedX;
      return result;
    }
    default:
      return Fl_Input::handle(event);
  }
}

// The text as Fl_Input_ draws a single line (its colours, selection and caret), at the place
// TextOffset gives it, clipped to the inside of the box.
void EditControl::draw() {
  const Fl_Boxtype b = box();
  clear_damage(FL_DAMAGE_ALL);  // the text moves with its length: always draw all of it
  draw_box(b, color());
  if (!TextDrawing::available) return;
  const int left = x() + Fl::box_dx(b), top = y() + Fl::box_dy(b);
  const int width = w() - Fl::box_dw(b), height = h() - Fl::box_dh(b);
  fl_push_clip(left, top, width, height);
  fl_font(textfont(), textsize());
  const std::string shown = ShownText(std::string_view(value(), static_cast<std::size_t>(size())));
  const int origin = left + TextOffset(shown);
  const auto xAt = [&](int index) {
    return origin + WidthOf(ShownText(std::string_view(value(), static_cast<std::size_t>(index))));
  };
  const int lineHeight = fl_height();
  const int lineTop = top + (height - lineHeight) / 2;
  const int baseline = lineTop + lineHeight - fl_descent();
  const int length = static_cast<int>(shown.size());
  fl_color(active_r() ? textcolor() : fl_inactive(textcolor()));
  fl_draw(shown.c_str(), length, origin, baseline);
  const int from = std::min(position(), mark()), to = std::max(position(), mark());
  const bool focused = Fl::focus() == this;
  if ((focused || Fl::pushed() == this) && from < to) {
    const int x1 = xAt(from), x2 = xAt(to);
    fl_color(selection_color());
    fl_rectf(x1, lineTop, x2 - x1, lineHeight);
    fl_push_clip(x1, lineTop, x2 - x1, lineHeight);
    fl_color(fl_contrast(textcolor(), selection_color()));
    fl_draw(shown.c_str(), length, origin, baseline);
    fl_pop_clip();
  } else if (focused && !readonly()) {
    fl_color(cursor_color());
    fl_rectf(xAt(position()), lineTop, kCaretWidth, lineHeight);
  }
  fl_pop_clip();
}

// ---- the static control ----

StaticControl::StaticControl(int x, int y, int width, int height) : Fl_Box(x, y, width, height) {
  box(FL_FLAT_BOX);
}

void StaticControl::draw() {
  draw_box();
  if (!TextDrawing::available || text_.empty()) return;
  fl_push_clip(x(), y(), w(), h());
  fl_font(labelfont(), labelsize());
  fl_color(labelcolor());
  const int width = static_cast<int>(fl_width(text_.c_str(), static_cast<int>(text_.size())) + 0.5);
  int left = x();
  if (alignment_ == 1) left = x() + (w() - width) / 2;
  if (alignment_ == 2) left = x() + w() - width;
  DrawTextTopLeft(text_, left, y());
  fl_pop_clip();
}

// ---- the button control ----

ButtonControl::ButtonControl(ControlEvents* events, void* owner, int x, int y, int width,
                             int height)
    : Fl_Button(x, y, width, height), events_(events), owner_(owner) {
  callback(ClickCallback, this);
}

void ButtonControl::ClickCallback(Fl_Widget*, void* data) {
  auto* button = static_cast<ButtonControl*>(data);
  if (button->owner_ != nullptr) button->events_->OnButtonClick(*button);
}

int ButtonControl::handle(int event) {
  if (event != FL_PUSH) return Fl_Button::handle(event);
  if (Fl::event_button() != FL_LEFT_MOUSE) return 0;
  // Taking the focus may make a field check itself and show a message box. The box takes the
  // mouse from this press, which then clicks nothing, as on Windows.
  const unsigned before = events_->MessageBoxCount();
  const int result = Fl_Button::handle(event);
  if (events_->MessageBoxCount() != before) {
    value(0);
    if (Fl::pushed() == this) Fl::pushed(nullptr);
  }
  return result;
}

// ---- the message box ----

MessageBoxWindow::MessageBoxWindow(const std::string& textUtf8, Fl_Font font, int fontSize)
    : Fl_Window(200, 100), text_(textUtf8), font_(font), fontSize_(fontSize) {
  constexpr int kMargin = 22, kStripHeight = 44, kButtonWidth = 80, kButtonHeight = 25;
  if (TextDrawing::available && !text_.empty()) {
    fl_font(font_, fontSize_);
    fl_measure(text_.c_str(), textW_, textH_, 0);
  }
  const int width = std::max(textW_ + 2 * kMargin + 8, kButtonWidth + 2 * kMargin + 60);
  textX_ = kMargin;
  textY_ = kMargin;
  stripY_ = textY_ + std::max(textH_, fontSize_) + kMargin;
  const int height = stripY_ + kStripHeight;
  size(width, height);
  ok_ = new Fl_Button(width - kButtonWidth - 12, stripY_ + (kStripHeight - kButtonHeight) / 2,
                      kButtonWidth, kButtonHeight, "OK");
  ok_->labelfont(font_);
  ok_->labelsize(fontSize_);
  if (!TextDrawing::available) ok_->labeltype(FL_NO_LABEL);
  ok_->callback(Dismiss, this);
  end();
  box(FL_NO_BOX);
  callback(Dismiss, this);
  size_range(width, height, width, height);
  set_modal();
}

void MessageBoxWindow::Dismiss(Fl_Widget*, void* data) {
  static_cast<MessageBoxWindow*>(data)->dismissed_ = true;
}

int MessageBoxWindow::handle(int event) {
  if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    const int key = Fl::event_key();
    if (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape || key == ' ') {
      dismissed_ = true;
      return 1;
    }
  }
  return Fl_Window::handle(event);
}

void MessageBoxWindow::draw() {
  fl_color(255, 255, 255);
  fl_rectf(0, 0, w(), stripY_);
  fl_color(240, 240, 240);
  fl_rectf(0, stripY_, w(), h() - stripY_);
  if (TextDrawing::available && !text_.empty()) {
    fl_font(font_, fontSize_);
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), textX_, textY_, textW_, textH_, FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE,
            nullptr, 0);
  }
  draw_children();
}

}  // namespace quindo::fltk
