// The contract on the native Windows backend, run as a Windows program (under Wine in the test
// stage): the probe reads the window's pixels in-process and acts through the window's messages.
#include <memory>

#include "app/backends.h"
#include "tests/contract/contract.h"
#include "tests/contract/win32_probe.h"

namespace quindo::contract {
namespace {

// The Windows stage runs Wine on an X server of 1280 x 1024 (scripts/test-windows), and Wine's
// screen is the X server's; its window manager (openbox, with no panel) reserves none of it.
constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
// How far each channel of an antialiased glyph's pixel may stray from the text colour, and how
// many such pixels a text shows at the least (more than a stray edge of antialiasing gives).
constexpr int kGlyphTolerance = 80;
constexpr int kGlyphPixels = 5;

win32probe::Handle H(HWND window) { return reinterpret_cast<win32probe::Handle>(window); }

class Win32Probe final : public Probe {
 public:
  Win32Probe() : backend_(MakeBackend("win32", kCommandLine)) {}
  ~Win32Probe() override {
    win32probe::MessageBoxAnswered();
    win32probe::PopupMenuAnswered();
  }

  Backend* backend() override { return backend_.get(); }

  bool Pump(const std::function<bool()>& done, double seconds) override {
    return win32probe::Pump(done, seconds);
  }

  COLORREF ColourAt(HWND window, int x, int y) override {
    return win32probe::ColourAt(H(window), x, y);
  }

  bool TextShownIn(HWND window, const RECT& area, COLORREF colour) override {
    return win32probe::PixelsNear(H(window), area.left, area.top, area.right, area.bottom, colour,
                                  kGlyphTolerance) >= kGlyphPixels;
  }

  void ClickControl(HWND, HWND control, const RECT&) override {
    win32probe::ClickControl(H(control));
  }
  void TypeInto(HWND, HWND control, const RECT&, const std::string& text) override {
    win32probe::TypeInto(H(control), text);
  }
  std::optional<bool> InputMethodComposesFor(HWND control) override {
    return win32probe::HasInputContext(H(control));
  }
  bool Shown(HWND window) override { return win32probe::IsShown(H(window)); }
  void PressAt(HWND window, int x, int y) override { win32probe::PressAt(H(window), x, y); }
  void Uncover(HWND window) override { win32probe::Uncover(H(window)); }
  void CloseBox(HWND window) override { win32probe::CloseBox(H(window)); }
  void PressAltF4(HWND) override { win32probe::PressAltF4(); }

  void RightClickAt(HWND window, int x, int y) override {
    win32probe::RightClickAt(H(window), x, y);
  }
  void RightClickControl(HWND, HWND control, const RECT&) override {
    win32probe::RightClickControl(H(control));
  }
  void PressContextMenuKey(HWND window, bool shiftF10) override {
    win32probe::PressContextMenuKey(H(window), shiftF10);
  }
  void AnswerNextPopupMenu(bool choose) override { win32probe::AnswerNextPopupMenu(choose); }
  void UncoverWhileNextPopupMenuIsOpen(HWND owner) override {
    win32probe::UncoverWhileNextPopupMenuIsOpen(H(owner));
  }
  void TakeClipboardAsAnotherProgram() override { win32probe::TakeClipboardAsAnotherProgram(); }
  bool PopupMenuAnswered() override { return win32probe::PopupMenuAnswered(); }
  std::optional<std::string> ClipboardText() override { return win32probe::ClipboardText(); }

  void AnswerNextMessageBox(HWND owner, const std::string& caption) override {
    win32probe::AnswerNextMessageBox(H(owner), caption);
  }
  AnsweredBox MessageBoxAnswered() override {
    const win32probe::Answer answer = win32probe::MessageBoxAnswered();
    return AnsweredBox{answer.shown, answer.owned};
  }

 private:
  std::unique_ptr<Backend> backend_;
};

std::unique_ptr<Probe> MakeWin32Probe() { return std::make_unique<Win32Probe>(); }

const bool kRegistered =
    RegisterProbeFactory({"win32", MakeWin32Probe, ScreenSize{kScreenWidth, kScreenHeight},
                          RECT{0, 0, kScreenWidth, kScreenHeight}});

}  // namespace
}  // namespace quindo::contract
