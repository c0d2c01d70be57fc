// The contract on the in-memory backend: the probe reads its records (the fills and texts still
// on the kept surface, the boxes it opened) and drives it with its own scripted events.
#include <memory>

#include "app/backends.h"
#include "platform/headless/headless_backend.h"
#include "tests/contract/contract.h"

namespace quindo::contract {
namespace {

constexpr COLORREF kNothingDrawn = 0xFFFFFFFF;

class HeadlessProbe final : public Probe {
 public:
  // The table's in-memory backend, driven through its own events.
  explicit HeadlessProbe(std::unique_ptr<headless::HeadlessBackend> backend)
      : owned_(std::move(backend)), backend_(*owned_) {}

  Backend* backend() override { return &backend_; }

  bool Pump(const std::function<bool()>& done, double) override {
    backend_.PumpPending();
    return done();
  }

  // The fill under the point, or the background of an opaque text drawn at the point since.
  COLORREF ColourAt(HWND, int x, int y) override {
    const std::optional<headless::VisibleText> text = backend_.TextAt(x, y);
    if (text && text->bkMode == OPAQUE) return text->bkColour;
    return backend_.FillColourAt(x, y).value_or(kNothingDrawn);
  }

  bool TextShownIn(HWND, const RECT& area, COLORREF colour) override {
    for (const headless::VisibleText& text : backend_.VisibleTexts()) {
      const bool inside =
          area.left <= text.x && text.x < area.right && area.top <= text.y && text.y < area.bottom;
      if (inside && !text.text.empty() && text.colour == colour) return true;
    }
    return false;
  }

  void ClickControl(HWND, HWND control, const RECT&) override {
    const int id = GetWindowLongA(control, GWL_ID);
    const headless::ControlRecord* record = backend_.Control(id);
    if (record == nullptr) return;
    if (record->className == "EDIT") {
      backend_.FocusField(id);
    } else {
      backend_.ClickButton(id);
    }
  }

  void TypeInto(HWND, HWND control, const RECT&, const std::string& text) override {
    backend_.TypeText(GetWindowLongA(control, GWL_ID), text);
  }
  std::optional<bool> InputMethodComposesFor(HWND) override { return std::nullopt; }
  bool Shown(HWND) override { return backend_.Position().visible; }

  void PressAt(HWND, int x, int y) override { backend_.PressAt(x, y); }
  void Uncover(HWND) override { backend_.Expose(); }
  void CloseBox(HWND) override { backend_.RequestClose(); }
  void PressAltF4(HWND) override { backend_.RequestClose(); }

  void AnswerNextMessageBox(HWND owner, const std::string& caption) override {
    answered_ = AnsweredBox{};
    backend_.SetMessageBoxHandler([this, owner, caption](const headless::MessageBoxRecord& box) {
      if (box.caption != caption) return;
      answered_.shown = backend_.MessageBoxOpen();
      answered_.ownedByTheWindow = box.owner == owner;
      backend_.Expose();
    });
  }

  void RightClickAt(HWND, int x, int y) override { backend_.RightClickAt(x, y); }

  void RightClickControl(HWND, HWND control, const RECT&) override {
    backend_.RightClickControl(static_cast<int>(GetWindowLongA(control, GWL_ID)));
  }
  void PressContextMenuKey(HWND, bool) override { backend_.PressContextMenuKey(); }

  void AnswerNextPopupMenu(bool choose) override {
    menuShown_ = false;
    backend_.SetPopupMenuHandler([this, choose](const headless::PopupMenuRecord& menu) {
      menuShown_ = true;
      backend_.SetPopupMenuHandler(nullptr);
      return choose && !menu.items.empty() ? menu.items.front().first : 0;
    });
  }

  // The owner repaints inside the handler, as inside the menu's loop; the handler then picks the
  // first item, which the backend gives only while the menu was not ended meanwhile.
  void UncoverWhileNextPopupMenuIsOpen(HWND) override {
    menuShown_ = false;
    backend_.SetPopupMenuHandler([this](const headless::PopupMenuRecord& menu) {
      menuShown_ = true;
      backend_.SetPopupMenuHandler(nullptr);
      backend_.Expose();
      return menu.items.empty() ? 0 : menu.items.front().first;
    });
  }

  bool PopupMenuAnswered() override { return menuShown_; }

  void TakeClipboardAsAnotherProgram() override {
    backend_.TakeClipboardAsAnotherProgram("another program's text");
  }

  std::optional<std::string> ClipboardText() override { return backend_.ClipboardText(); }

  AnsweredBox MessageBoxAnswered() override {
    backend_.SetMessageBoxHandler(nullptr);
    return answered_;
  }

 private:
  std::unique_ptr<headless::HeadlessBackend> owned_;
  headless::HeadlessBackend& backend_;
  AnsweredBox answered_;
  bool menuShown_ = false;
};

std::unique_ptr<Probe> MakeHeadlessProbe() {
  std::unique_ptr<Backend> made = MakeBackend(kHeadlessBackendName, kCommandLine);
  auto* backend = dynamic_cast<headless::HeadlessBackend*>(made.get());
  if (backend == nullptr) return nullptr;
  made.release();
  return std::make_unique<HeadlessProbe>(std::unique_ptr<headless::HeadlessBackend>(backend));
}

// The in-memory screen is the default of headless::Options, all of it the work area.
const bool kRegistered = RegisterProbeFactory(
    {kHeadlessBackendName, MakeHeadlessProbe, ScreenSize{1920, 1080}, RECT{0, 0, 1920, 1080}});

}  // namespace
}  // namespace quindo::contract
