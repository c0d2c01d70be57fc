// What the widgets report, turned into the messages a Windows window gets: a paint on expose,
// presses on the surface, the close box, the focus of a field, a field's change, a click.
#include "platform/fltk/fltk_backend_impl.h"

namespace quindo::fltk {

void FltkBackend::OnExpose(TopWindow& window) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  record->updatePending = true;
  ++state_.paintDepth;
  Deliver(*record, WM_PAINT, 0, 0);
  --state_.paintDepth;
  if (!record->destroyed) record->updatePending = false;
}

void FltkBackend::OnSurfacePress(TopWindow& window, int x, int y, bool doubleClick,
                                 unsigned keyFlags) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  Deliver(*record, doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, keyFlags,
          MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void FltkBackend::OnCloseRequest(TopWindow& window) {
  auto* record = static_cast<WindowRecord*>(window.owner());
  if (record == nullptr || record->destroyed) return;
  Deliver(*record, WM_CLOSE, 0, 0);
}

void FltkBackend::OnEditFocus(EditControl& edit, bool gained) {
  auto* record = static_cast<WindowRecord*>(edit.owner());
  // While a message box is up the focus moves for the box's sake only; the fields are told
  // nothing, and the focus comes back where it was when the box closes.
  if (record == nullptr || record->destroyed || state_.modalDepth > 0) return;
  if (gained == record->focusNotified) return;
  record->focusNotified = gained;
  Notify(*record, gained ? EN_SETFOCUS : EN_KILLFOCUS);
}

void FltkBackend::OnEditChange(EditControl& edit) {
  auto* record = static_cast<WindowRecord*>(edit.owner());
  if (record == nullptr || record->destroyed) return;
  Notify(*record, EN_CHANGE);
}

void FltkBackend::OnButtonClick(ButtonControl& button) {
  auto* record = static_cast<WindowRecord*>(button.owner());
  if (record == nullptr || record->destroyed) return;
  Notify(*record, BN_CLICKED);
}

}  // namespace quindo::fltk
