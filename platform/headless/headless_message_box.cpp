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
  s.boxStack.emplace_back(NewHandle<HWND>(), s.boxes.size() - 1);
  const int focusBefore = s.focus;
  s.MoveFocus(0);
  PumpPending();
  if (s.boxHandler) {
    const std::function<void(const MessageBoxRecord&)> handler = s.boxHandler;
    handler(record);
  }
  --s.openBoxes;
  s.boxStack.pop_back();
  const ControlRecord* returning = s.main.exists ? s.ControlById(focusBefore) : nullptr;
  if (returning != nullptr && Usable(*returning)) s.MoveFocus(focusBefore);
  return IDOK;
}

HWND HeadlessBackend::GetWindow(HWND window, UINT command) {
  State& s = *state_;
  if (command != GW_ENABLEDPOPUP || !s.IsMain(window)) return nullptr;
  for (auto open = s.boxStack.rbegin(); open != s.boxStack.rend(); ++open) {
    if (!s.boxes[open->second].endedByProgram) return open->first;
  }
  return window;
}

BOOL HeadlessBackend::EndDialog(HWND box, std::intptr_t) {
  State& s = *state_;
  for (const auto& [handle, index] : s.boxStack) {
    if (handle != box || s.boxes[index].endedByProgram) continue;
    // The box closes once the handler that ended it returns; the test's handler, which plays
    // the user, finds it answered.
    s.boxes[index].endedByProgram = true;
    return 1;
  }
  return 0;
}

}  // namespace quindo::headless
