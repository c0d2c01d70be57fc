// The message loop: the pending paint, the quit message, dispatching, and the log of what the
// main procedure was sent.
#include "platform/headless/headless_state.h"

namespace quindo::headless {

LRESULT HeadlessBackend::State::CallMain(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!main.exists) return 0;
  const HWND window = main.handle;
  const WNDPROC procedure = main.procedure;
  dispatched.push_back(message);
  MSG record;
  record.hwnd = window;
  record.message = message;
  record.wParam = wParam;
  record.lParam = lParam;
  dispatchedDetails.push_back(record);
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

void HeadlessBackend::State::Notify(int id, UINT code, HWND control) {
  CallMain(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)),
           reinterpret_cast<LPARAM>(control));
}

const std::vector<UINT>& HeadlessBackend::DispatchedMessages() const { return state_->dispatched; }

const std::vector<MSG>& HeadlessBackend::DispatchedDetails() const {
  return state_->dispatchedDetails;
}

std::optional<int> HeadlessBackend::QuitCode() const { return state_->quitCode; }

bool HeadlessBackend::PaintPending() const {
  return state_->main.exists && state_->main.paintPending;
}

void HeadlessBackend::PumpPending() {
  State& s = *state_;
  s.DeliverSentMessages();
  if (!s.main.exists || !s.main.paintPending || s.main.paintOffered) return;
  s.main.paintOffered = true;
  s.CallMain(WM_PAINT, 0, 0);
}

BOOL HeadlessBackend::GetMessageA(MSG* message, HWND, UINT, UINT) {
  State& s = *state_;
  if (message == nullptr) return -1;
  *message = MSG{};
  if (s.quitQueued) {
    s.quitQueued = false;
    message->message = WM_QUIT;
    message->wParam = static_cast<WPARAM>(s.quitCode.value_or(0));
    return 0;
  }
  s.DeliverSentMessages();
  if (s.main.exists && s.main.paintPending && !s.main.paintOffered) {
    s.main.paintOffered = true;
    message->hwnd = s.main.handle;
    message->message = WM_PAINT;
    return 1;
  }
  return -1;
}

BOOL HeadlessBackend::TranslateMessage(const MSG*) { return 0; }

LRESULT HeadlessBackend::DispatchMessageA(const MSG* message) {
  State& s = *state_;
  if (message == nullptr || !s.IsMain(message->hwnd)) return 0;
  return s.CallMain(message->message, message->wParam, message->lParam);
}

void HeadlessBackend::PostQuitMessage(int exitCode) {
  state_->quitCode = exitCode;
  state_->quitQueued = true;
}

}  // namespace quindo::headless
