#include "shell/modal.h"

#include <string>

#include "shell/app_state.h"

namespace quindo {
namespace {

// Message boxes can stand one over another (the copy's failure, then a field left meanwhile).
constexpr int kMostOpenBoxes = 8;

unsigned BeginModal() {
  ++appState.openModals;
  return appState.handedKeys;
}

// True when no later start's keys came since BeginModal gave `handedBefore`.
bool EndModal(unsigned handedBefore) {
  --appState.openModals;
  if (appState.openModals == 0 && appState.freshFocusPending) {
    // The box gave the focus back as it closed; a repaint to come settles it.
    SetFocus(appState.mainWindow);
    RedrawWindow(appState.mainWindow, nullptr, nullptr, RDW_INVALIDATE);
  }
  return appState.handedKeys == handedBefore;
}

}  // namespace

bool ShowMessageBox(std::string_view text, std::string_view caption) {
  const std::string textBytes(text), captionBytes(caption);
  const unsigned handedBefore = BeginModal();
  MessageBoxA(appState.mainWindow, textBytes.c_str(), captionBytes.c_str(), MB_OK);
  return EndModal(handedBefore);
}

int ShowPopupMenu(HMENU menu, int x, int y) {
  const unsigned handedBefore = BeginModal();
  const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0,
                                    appState.mainWindow, nullptr);
  return EndModal(handedBefore) ? chosen : 0;
}

void EndModals() {
  HWND ended = nullptr;
  for (int i = 0; i < kMostOpenBoxes; ++i) {
    const HWND box = GetWindow(appState.mainWindow, GW_ENABLEDPOPUP);
    if (box == nullptr || box == appState.mainWindow || box == ended) break;
    if (EndDialog(box, IDOK) == 0) break;
    ended = box;
  }
  EndMenu();
}

void MoveFocusForTheHandOver() {
  appState.freshFocusPending = true;
  if (appState.openModals == 0) SetFocus(appState.mainWindow);
}

void SettleFocusAfterTheHandOver() {
  if (!appState.freshFocusPending || appState.openModals > 0) return;
  SetFocus(appState.mainWindow);
  appState.freshFocusPending = false;
}

bool FocusMovesForAHandOver() { return appState.freshFocusPending; }

}  // namespace quindo
