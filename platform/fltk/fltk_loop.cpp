// The message loop: the queue and the quit message, dispatching, the calls into a window's
// procedure (notifications included), and the records and widgets buried once FLTK is done.
#include "platform/fltk/fltk_backend_impl.h"

namespace quindo::fltk {

LRESULT FltkBackend::Deliver(WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam) {
  if (record.destroyed) return 0;
  if (record.procedure != nullptr)
    return record.procedure(AsHwnd(&record), message, wParam, lParam);
  return DefWindowProcA(AsHwnd(&record), message, wParam, lParam);
}

void FltkBackend::Notify(WindowRecord& control, UINT code) {
  WindowRecord* parent = control.parent;
  if (parent == nullptr || parent->destroyed || control.destroyed) return;
  Deliver(*parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control.id), static_cast<WORD>(code)),
          reinterpret_cast<LPARAM>(AsHwnd(&control)));
}

void FltkBackend::BuryDeadRecords() {
  for (Fl_Widget* widget : state_.deadWidgets) delete widget;
  state_.deadWidgets.clear();
  state_.deadRecords.clear();
}

BOOL FltkBackend::GetMessageA(MSG* message, HWND, UINT, UINT) {
  if (message == nullptr) return -1;
  BuryDeadRecords();
  for (;;) {
    if (!state_.queue.empty()) {
      *message = state_.queue.front();
      state_.queue.pop_front();
      return message->message == WM_QUIT ? 0 : 1;
    }
    if (Fl::first_window() == nullptr) return -1;  // no window is left to bring a message
    Fl::wait();
    BuryDeadRecords();
  }
}

BOOL FltkBackend::TranslateMessage(const MSG*) { return 0; }

LRESULT FltkBackend::DispatchMessageA(const MSG* message) {
  if (message == nullptr) return 0;
  WindowRecord* record = Find(message->hwnd);
  if (record == nullptr || record->kind != WindowKind::TopLevel) return 0;
  return Deliver(*record, message->message, message->wParam, message->lParam);
}

void FltkBackend::PostQuitMessage(int exitCode) {
  MSG quit;
  quit.message = WM_QUIT;
  quit.wParam = static_cast<WPARAM>(static_cast<std::intptr_t>(exitCode));
  state_.queue.push_back(quit);
}

}  // namespace quindo::fltk
