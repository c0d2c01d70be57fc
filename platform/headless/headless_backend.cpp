// The in-memory backend as a whole: made with its options, its module and system values, and
// the command line it was given.
#include "platform/headless/headless_state.h"

namespace quindo::headless {
namespace {

// Win32 values that the shell does not name but a window answers to.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_BTNTEXT = 18;

}  // namespace

HeadlessBackend::HeadlessBackend(Options options) : state_(std::make_unique<State>()) {
  state_->self = this;
  state_->options = std::move(options);
  state_->module = NewHandle<HINSTANCE>();
  state_->processId = state_->options.processId != 0
                          ? state_->options.processId
                          : static_cast<DWORD>(NextHandleValue());
  state_->JoinSpace(std::make_shared<NamedObjectSpace>());
}

HeadlessBackend::~HeadlessBackend() {
  if (state_->space) state_->space->Leave(this);
}

HINSTANCE HeadlessBackend::GetModuleHandleA(const char*) { return state_->module; }

HICON HeadlessBackend::LoadIconA(HINSTANCE, std::uintptr_t iconId) {
  HICON& icon = state_->icons[iconId];
  if (icon == nullptr) icon = NewHandle<HICON>();
  return icon;
}

HCURSOR HeadlessBackend::LoadCursorA(HINSTANCE, std::uintptr_t cursorId) {
  HCURSOR& cursor = state_->cursors[cursorId];
  if (cursor == nullptr) cursor = NewHandle<HCURSOR>();
  return cursor;
}

int HeadlessBackend::GetSystemMetrics(int index) {
  if (index == SM_CXSCREEN) return state_->options.screenWidth;
  if (index == SM_CYSCREEN) return state_->options.screenHeight;
  return 0;
}

COLORREF HeadlessBackend::GetSysColor(int index) {
  switch (index) {
    case COLOR_BTNFACE:
      return state_->options.buttonFace;
    case COLOR_WINDOW:
      return 0x00FFFFFF;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    default:
      return 0x00000000;
  }
}

const char* HeadlessBackend::GetCommandLineA() { return state_->options.commandLine.c_str(); }

}  // namespace quindo::headless
