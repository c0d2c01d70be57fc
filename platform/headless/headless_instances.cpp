// What one instance does to another's window beyond showing and moving it: the asynchronous
// show, the process behind a window, the foreground permission, and messages sent across, which
// wait in the receiver until its thread next looks for a message, as on Windows. The receiver's
// procedure runs on the receiver's own program state, so it cannot answer inside the sender's
// call: a sent WM_COPYDATA is taken (the sender's result is 1) once it is queued to a live,
// answering window, and the receiver's own answer is its procedure's affair.
#include "platform/headless/headless_state.h"

namespace quindo::headless {

std::size_t HeadlessBackend::PendingSentMessages() const { return state_->sentToUs.size(); }

DWORD HeadlessBackend::ProcessId() const { return state_->processId; }

void HeadlessBackend::State::DeliverSentMessages() {
  while (main.exists && !sentToUs.empty()) {
    const SentMessage sent = sentToUs.front();
    sentToUs.erase(sentToUs.begin());
    COPYDATASTRUCT data;
    data.dwData = sent.dwData;
    data.cbData = static_cast<DWORD>(sent.bytes.size());
    data.lpData = sent.bytes.empty() ? nullptr : sent.bytes.data();
    const LRESULT answer = CallMain(sent.message, sent.wParam, reinterpret_cast<LPARAM>(&data));
    if (sent.awaited) answers[sent.serial] = answer;
  }
}

BOOL HeadlessBackend::ShowWindowAsync(HWND window, int command) {
  State& s = *state_;
  if (s.IsMain(window) || s.ControlByHandle(window) != nullptr) return ShowWindow(window, command);
  State* owner =
      s.RecordForeignCall({.kind = ForeignCall::ShowWindowAsync, .command = command}, window);
  if (owner == nullptr) return 0;
  owner->ApplyShow(command);
  ++owner->raisedCount;
  return 1;
}

DWORD HeadlessBackend::GetWindowThreadProcessId(HWND window, DWORD* processId) {
  State& s = *state_;
  const State* owner = s.IsMain(window) ? &s : s.OwnerOf(window);
  if (owner == nullptr) return 0;
  if (processId != nullptr) *processId = owner->processId;
  return owner->processId;  // one thread per instance: its number is the process's
}

BOOL HeadlessBackend::AllowSetForegroundWindow(DWORD processId) {
  state_->foreignCalls.push_back(
      {.kind = ForeignCall::AllowSetForegroundWindow, .processId = processId});
  return processId != 0 ? 1 : 0;
}

LRESULT HeadlessBackend::SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT flags, UINT timeoutMs,
                                             std::uintptr_t* result) {
  State& s = *state_;
  if (s.IsMain(window)) {
    const LRESULT answer = s.CallMain(message, wParam, lParam);
    if (result != nullptr) *result = static_cast<std::uintptr_t>(answer);
    return 1;
  }
  State* owner = s.RecordForeignCall({.kind = ForeignCall::SendMessageTimeout,
                                      .flags = flags,
                                      .message = message,
                                      .timeoutMs = timeoutMs},
                                     window);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  const bool waits = static_cast<bool>(s.options.whileSendWaits);
  if (owner == nullptr || (owner->main.destroying && !waits) || message != WM_COPYDATA ||
      data == nullptr || (data->cbData != 0 && data->lpData == nullptr) ||
      !owner->options.answersSentMessages) {
    return 0;
  }
  State::SentMessage sent;
  sent.message = message;
  sent.wParam = wParam;
  sent.dwData = data->dwData;
  const auto* bytes = static_cast<const unsigned char*>(data->lpData);
  sent.bytes.assign(bytes, bytes + data->cbData);
  sent.serial = NextHandleValue();  // unique among the instances of this process
  sent.awaited = waits;
  const std::uint64_t serial = sent.serial;
  owner->sentToUs.push_back(std::move(sent));
  if (!waits) {
    if (result != nullptr) *result = 1;
    return 1;
  }
  const auto hook = s.options.whileSendWaits;
  hook();
  owner = s.OwnerOf(window);  // the receiver may be gone meanwhile
  if (owner == nullptr) return 0;
  const auto answer = owner->answers.find(serial);
  if (answer == owner->answers.end()) {
    std::erase_if(owner->sentToUs, [&](const State::SentMessage& m) { return m.serial == serial; });
    return 0;
  }
  if (result != nullptr) *result = static_cast<std::uintptr_t>(answer->second);
  owner->answers.erase(answer);
  return 1;
}

}  // namespace quindo::headless
