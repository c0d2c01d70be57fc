// Popup menus answered by the test's handler, the clipboard with its GlobalAlloc'd memory, the
// local time the options give, and a real sleep.
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/headless/headless_state.h"

namespace quindo::headless {
namespace {

LPARAM ScreenLParam(POINT at) {
  return MAKELPARAM(static_cast<WORD>(static_cast<std::int16_t>(at.x)),
                    static_cast<WORD>(static_cast<std::int16_t>(at.y)));
}

}  // namespace

const std::vector<PopupMenuRecord>& HeadlessBackend::PopupMenus() const {
  return state_->shownMenus;
}

std::optional<std::string> HeadlessBackend::ClipboardText() const { return state_->clipboardText; }

HWND HeadlessBackend::ClipboardOwner() const { return state_->clipboardOwner; }

bool HeadlessBackend::ClipboardOpen() const { return state_->clipboardOpen; }

POINT HeadlessBackend::ClientToScreenPoint(int x, int y) const {
  return state_->ClientToScreen(x, y);
}

void HeadlessBackend::SetPopupMenuHandler(
    std::function<std::uintptr_t(const PopupMenuRecord&)> handler) {
  state_->menuHandler = std::move(handler);
}

void HeadlessBackend::RightClickAt(int x, int y) {
  State& s = *state_;
  if (!s.main.exists) return;
  s.CallMain(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.main.handle),
             ScreenLParam(s.ClientToScreen(x, y)));
}

void HeadlessBackend::RightClickControl(int id) {
  State& s = *state_;
  ControlRecord* control = s.main.exists ? s.ControlById(id) : nullptr;
  if (control == nullptr || !Usable(*control) || IsEdit(*control)) return;
  const POINT at = s.ClientToScreen(control->rect.left + 1, control->rect.top + 1);
  DefWindowProcA(control->handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(control->handle),
                 ScreenLParam(at));
}

void HeadlessBackend::PressContextMenuKey() {
  State& s = *state_;
  if (!s.main.exists) return;
  const LPARAM keyboard = MAKELPARAM(0xFFFF, 0xFFFF);
  ControlRecord* focused = s.ControlById(s.focus);
  if (focused == nullptr) {
    s.CallMain(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(s.main.handle), keyboard);
  } else if (!IsEdit(*focused)) {
    DefWindowProcA(focused->handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(focused->handle),
                   keyboard);
  }
}

HMENU HeadlessBackend::CreatePopupMenu() {
  const auto handle = static_cast<HMENU>(NextHandleValue());
  state_->menus[static_cast<std::uintptr_t>(handle)] = PopupMenuRecord{};
  return handle;
}

BOOL HeadlessBackend::AppendMenuA(HMENU menu, UINT /*flags*/, std::uintptr_t id, const char* text) {
  const auto found = state_->menus.find(static_cast<std::uintptr_t>(menu));
  if (found == state_->menus.end()) return 0;
  found->second.items.emplace_back(id, text != nullptr ? text : "");
  return 1;
}

int HeadlessBackend::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int /*reserved*/,
                                    HWND owner, const RECT* /*rect*/) {
  State& s = *state_;
  const auto found = s.menus.find(static_cast<std::uintptr_t>(menu));
  if (found == s.menus.end() || found->second.items.empty()) return 0;
  PopupMenuRecord record = found->second;
  record.owner = owner;
  record.x = x;
  record.y = y;
  record.flags = flags;
  s.shownMenus.push_back(record);
  std::uintptr_t chosen = 0;
  const bool endedBefore = s.menuEnded;
  s.menuEnded = false;
  ++s.menuDepth;
  if (s.menuHandler) {
    const auto handler = s.menuHandler;
    chosen = handler(record);
  }
  --s.menuDepth;
  if (s.menuEnded) chosen = 0;
  s.menuEnded = endedBefore;
  bool known = false;
  for (const auto& item : record.items) known = known || item.first == chosen;
  if (!known) return 0;
  if ((flags & TPM_RETURNCMD) != 0) return static_cast<int>(chosen);
  if ((flags & TPM_NONOTIFY) == 0 && s.IsMain(owner)) {
    s.CallMain(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
  }
  return 1;
}

BOOL HeadlessBackend::DestroyMenu(HMENU menu) {
  return state_->menus.erase(static_cast<std::uintptr_t>(menu)) != 0 ? 1 : 0;
}

BOOL HeadlessBackend::EndMenu() {
  State& s = *state_;
  if (s.menuDepth > 0) s.menuEnded = true;
  return 1;
}

BOOL HeadlessBackend::OpenClipboard(HWND owner) {
  State& s = *state_;
  if (s.options.clipboardHeldElsewhere) return 0;
  if (s.clipboardOpen && owner != s.clipboardOwner) return 0;  // another window holds it
  s.clipboardOpen = true;
  s.clipboardOwner = owner;
  return 1;
}

BOOL HeadlessBackend::EmptyClipboard() {
  State& s = *state_;
  if (!s.clipboardOpen) return 0;
  s.clipboardText.reset();
  ++s.clipboardSequence;
  return 1;
}

HANDLE HeadlessBackend::SetClipboardData(UINT format, HANDLE data) {
  State& s = *state_;
  std::optional<std::string> text = s.globals.Text(data);
  if (!s.clipboardOpen || format != CF_TEXT || !text) return nullptr;
  s.clipboardText = std::move(text);
  ++s.clipboardSequence;
  s.globals.Release(data);
  return data;
}

DWORD HeadlessBackend::GetClipboardSequenceNumber() { return state_->clipboardSequence; }

void HeadlessBackend::TakeClipboardAsAnotherProgram(std::string_view text) {
  State& s = *state_;
  s.clipboardText = std::string(text);
  s.clipboardOwner = nullptr;
  s.clipboardSequence += 2;  // it emptied the clipboard and set its text
}

BOOL HeadlessBackend::CloseClipboard() {
  State& s = *state_;
  if (!s.clipboardOpen) return 0;
  s.clipboardOpen = false;
  return 1;
}

HANDLE HeadlessBackend::GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  return state_->globals.Allocate(bytes);
}

void* HeadlessBackend::GlobalLock(HANDLE memory) { return state_->globals.Lock(memory); }

BOOL HeadlessBackend::GlobalUnlock(HANDLE memory) { return state_->globals.Unlock(memory); }

void HeadlessBackend::Sleep(DWORD milliseconds) {
  if (state_->options.onSleep) {
    const auto hook = state_->options.onSleep;
    hook();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void HeadlessBackend::GetLocalTime(SYSTEMTIME* time) {
  if (time != nullptr) *time = state_->options.localTime;
}

}  // namespace quindo::headless
