// The user's events as a real window delivers them: clicks, the focus, typing and pasting,
// presses on the surface, uncovering and the close box.
#include "platform/headless/headless_state.h"

#include <string>

#include "platform/field_characters.h"
#include "platform/text_encoding.h"

namespace quindo::headless {
namespace {

// A handler that keeps pulling the focus back cannot hold a focus change in a loop for ever.
constexpr int kFocusRounds = 32;

bool IsButton(const ControlRecord& control) { return control.className == "BUTTON"; }

// The length in bytes of the cp932 character that starts at `pos`: two for a lead byte with a
// byte after it, else one.
std::size_t Cp932CharLength(std::string_view text, std::size_t pos) {
  const unsigned char lead = static_cast<unsigned char>(text[pos]);
  const bool doubleLead = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
  return (doubleLead && pos + 1 < text.size()) ? 2 : 1;
}

std::vector<std::string_view> SplitCp932(std::string_view text) {
  std::vector<std::string_view> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Cp932CharLength(text, pos);
    chars.push_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

// What an edit control with `style` takes of `character` (cp932) from the keyboard: a field with
// ES_NUMBER takes digits and the decimal point, so that decimals can be typed, and the full-width
// ones as their ASCII; empty when it refuses the character.
std::string Typed(DWORD style, std::string_view character) {
  if ((style & ES_NUMBER) == 0) return std::string(character);
  std::size_t length = 0;
  const std::string utf8 = Cp932ToUtf8(character);
  const char taken = FieldCharacterOfUtf8(utf8, &length);
  if (taken == 0 || length != utf8.size()) return {};
  return std::string(1, taken);
}

}  // namespace

void HeadlessBackend::State::MoveFocus(int target) {
  for (int round = 0; round < kFocusRounds; ++round) {
    if (!main.exists || focus == target) return;
    const ControlRecord* old = ControlById(focus);
    focus = 0;
    if (old != nullptr && IsEdit(*old)) {
      Notify(old->id, EN_KILLFOCUS, old->handle);
      continue;
    }
    const ControlRecord* next = ControlById(target);
    if (next == nullptr) return;
    focus = target;
    if (IsEdit(*next)) Notify(next->id, EN_SETFOCUS, next->handle);
    return;
  }
}

bool HeadlessBackend::State::FocusForInput(int id) {
  const ControlRecord* field = main.exists ? ControlById(id) : nullptr;
  if (field == nullptr || !IsEdit(*field) || !Usable(*field)) return false;
  if (focus != id) MoveFocus(id);
  return main.exists && focus == id && ControlById(id) != nullptr;
}

int HeadlessBackend::FocusedControl() const { return state_->focus; }

void HeadlessBackend::ClickButton(int id) {
  State& s = *state_;
  const ControlRecord* button = s.main.exists ? s.ControlById(id) : nullptr;
  if (button == nullptr || !IsButton(*button) || !Usable(*button)) return;
  s.MoveFocus(id);
  button = s.main.exists ? s.ControlById(id) : nullptr;
  if (button == nullptr) return;
  s.Notify(id, BN_CLICKED, button->handle);
}

void HeadlessBackend::FocusField(int id) {
  State& s = *state_;
  const ControlRecord* field = s.main.exists ? s.ControlById(id) : nullptr;
  if (field == nullptr || !IsEdit(*field) || !Usable(*field)) return;
  s.MoveFocus(id);
}

void HeadlessBackend::FocusNothing() { state_->MoveFocus(0); }

HWND HeadlessBackend::GetFocus() {
  State& s = *state_;
  if (!s.main.exists) return nullptr;
  if (const ControlRecord* focused = s.ControlById(s.focus)) return focused->handle;
  return s.main.handle;
}

HWND HeadlessBackend::SetFocus(HWND window) {
  State& s = *state_;
  const HWND previous = GetFocus();
  if (s.IsMain(window)) {
    s.MoveFocus(0);
  } else if (const ControlRecord* control = s.ControlByHandle(window); control != nullptr) {
    s.MoveFocus(control->id);
  } else {
    s.lastError = ERROR_INVALID_WINDOW_HANDLE;
    return nullptr;
  }
  return previous;
}

void HeadlessBackend::TypeText(int id, std::string_view text) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  for (const std::string_view character : SplitCp932(text)) {
    ControlRecord* field = s.main.exists && s.focus == id ? s.ControlById(id) : nullptr;
    if (field == nullptr || (field->style & ES_READONLY) != 0) return;
    const std::string taken = Typed(field->style, character);
    if (taken.empty()) continue;
    field->text.append(taken);
    s.Notify(id, EN_CHANGE, field->handle);
  }
}

void HeadlessBackend::PasteText(int id, std::string_view text) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  ControlRecord* field = s.ControlById(id);
  if ((field->style & ES_READONLY) != 0 || text.empty()) return;
  field->text.append(text);
  s.Notify(id, EN_CHANGE, field->handle);
}

void HeadlessBackend::ReplaceText(int id, std::string_view text, bool typed) {
  State& s = *state_;
  if (!s.FocusForInput(id)) return;
  ControlRecord* field = s.ControlById(id);
  if ((field->style & ES_READONLY) != 0) return;
  std::string replacement;
  if (typed) {
    for (const std::string_view character : SplitCp932(text)) {
      replacement.append(Typed(field->style, character));
    }
    // Typing over a selection replaces it with the first character taken; when every
    // character is refused the selection stays as it was.
    if (replacement.empty() && !text.empty()) return;
  } else {
    replacement.assign(text);
  }
  field->text = std::move(replacement);
  s.Notify(id, EN_CHANGE, field->handle);
}

void HeadlessBackend::PressAt(int x, int y) {
  state_->CallMain(WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void HeadlessBackend::DoubleClickAt(int x, int y) {
  State& s = *state_;
  const LPARAM at = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  s.CallMain(WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (!s.main.exists) return;
  s.CallMain((s.main.classStyle & CS_DBLCLKS) != 0 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
             at);
}

void HeadlessBackend::Expose() {
  State& s = *state_;
  if (!s.main.exists) return;
  s.Invalidate();
  s.main.paintOffered = true;
  s.CallMain(WM_PAINT, 0, 0);
}

void HeadlessBackend::RequestClose() { state_->CallMain(WM_CLOSE, 0, 0); }

}  // namespace quindo::headless
