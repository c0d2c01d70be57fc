// Message boxes: modal to the window, answered by the test's handler, with the focus taken and
// given back.
#include "platform/headless/headless_state.h"

namespace quindo::headless {

const std::vector<MessageBoxRecord>& HeadlessBackend::MessageBoxes() const { return state_->boxes; }

bool HeadlessBackend::MessageBoxOpen() const { return state_->openBoxes > 0; }

void HeadlessBackend::SetMessageBoxHandler(std::function<void(const MessageBoxRecord&)> handler) {
  state_->boxHandler = std::move(handler);
}

int HeadlessBackend::MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  State& s = *state_;
  MessageBoxRecord record;
  record.owner = owner;
  record.text = text ? text : "";
  record.caption = caption ? caption : "Error";
  record.style = type;
  s.boxes.push_back(record);
  ++s.openBoxes;
  const int focusBefore = s.focus;
  s.MoveFocus(0);
  PumpPending();
  if (s.boxHandler) {
    const std::function<void(const MessageBoxRecord&)> handler = s.boxHandler;
    handler(record);
  }
  --s.openBoxes;
  const ControlRecord* returning = s.main.exists ? s.ControlById(focusBefore) : nullptr;
  if (returning != nullptr && Usable(*returning)) s.MoveFocus(focusBefore);
  return IDOK;
}

}  // namespace quindo::headless
