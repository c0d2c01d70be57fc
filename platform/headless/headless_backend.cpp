// The in-memory backend as a whole: made with its options, its module and system values, and
// the command line it was given.
#include "platform/emulation.h"
#include "platform/headless/headless_state.h"

namespace quindo::headless {

// The options are moved into the state first, because the process id below is read from there.
HeadlessBackend::HeadlessBackend(Options options) : state_(std::make_unique<State>()) {
  state_->self = this;
  state_->options = std::move(options);
  state_->module = NewHandle<HINSTANCE>();
  // A processId of 0 is replaced here but stays 0 in the options, so the effective id is
  // state_->processId.
  state_->processId = state_->options.processId != 0 ? state_->options.processId
                                                     : static_cast<DWORD>(NextHandleValue());
  // Each instance starts in a space of its own; named objects are shared only after
  // ShareNamedObjectsWith.
  state_->JoinSpace(std::make_shared<NamedObjectSpace>());
}

std::unique_ptr<Backend> MakeHeadlessBackend(std::string commandLine) {
  Options options;
  options.commandLine = std::move(commandLine);
  return std::make_unique<HeadlessBackend>(std::move(options));
}

HeadlessBackend::~HeadlessBackend() {
  // Both steps need state_, which is destroyed only after this body has run.
  for (const State::Mapping& mapping : state_->mappings) state_->ReleaseHandle(mapping);
  if (state_->space) state_->space->Leave(this);
}

HINSTANCE HeadlessBackend::GetModuleHandleA(const char*) { return state_->module; }

HICON HeadlessBackend::LoadIconA(HINSTANCE, std::uintptr_t iconId) {
  // The first request for an id inserts a null entry and fills it through the reference, so later
  // requests return the same handle.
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

BOOL HeadlessBackend::SystemParametersInfoA(UINT action, UINT, void* data, UINT) {
  // A null `data` or any other action fails with nothing written; with default options the work
  // area is {0, 0, 1920, 1080}.
  if (action != SPI_GETWORKAREA || data == nullptr) return 0;
  const Options& o = state_->options;
  *static_cast<RECT*>(data) = o.workArea.value_or(RECT{0, 0, o.screenWidth, o.screenHeight});
  return 1;
}

COLORREF HeadlessBackend::GetSysColor(int index) {
  return index == COLOR_BTNFACE ? state_->options.buttonFace
                                : emulation::DefaultSystemColour(index);
}

// The pointer refers to the string held in the options, so it is valid only while this backend
// lives and that string is unchanged.
const char* HeadlessBackend::GetCommandLineA() { return state_->options.commandLine.c_str(); }

}  // namespace quindo::headless
