// The part of a window test that reads and drives Quindo's window on an X server, whichever
// program draws it (the FLTK window, or quindo.exe under Wine): the session, the window and its
// client origin, waiting with a screenshot on failure, the panel read in client coordinates, and
// the popup menus it opens.
// Each fixture starts its own program and finds its window; this base does neither.
#pragma once

#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/x11/quindo_screen.h"

namespace quindo::xtest {

class QuindoScreenTest : public ::testing::Test {
 protected:
  // `shotPrefix` begins the names of the screenshots kept by WaitFor.
  explicit QuindoScreenTest(std::string shotPrefix) : shotPrefix_(std::move(shotPrefix)) {}

  // Waits for `done`; when it does not come, the screen is kept as a PPM file in the directory
  // named by QUINDO_X11_SHOTS (when set), named after the test.
  bool WaitFor(const std::function<bool()>& done, double seconds = 15.0) {
    if (x_->WaitUntil(done, seconds)) return true;
    if (const char* shots = std::getenv("QUINDO_X11_SHOTS")) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = shotPrefix_ + info->test_suite_name() + "." + info->name();
      for (char& c : name) c = (c == '/') ? '_' : c;
      x_->SaveScreen(std::string(shots) + "/" + name + "-" + std::to_string(++shots_) + ".ppm");
    }
    return false;
  }

  bool HasFocus(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x_->display(), &focus, &revert);
    return focus == window;
  }

  // A popup menu that came on screen since `before`: its window and its corner on the screen.
  struct ShownMenu {
    Window window = 0;
    int x = 0, y = 0;
  };
  std::optional<ShownMenu> AwaitMenu(const std::vector<Window>& before) {
    std::optional<Window> menu;
    WaitFor([&] {
      for (const Window w : x_->StackingOrder()) {
        if (std::find(before.begin(), before.end(), w) == before.end() && x_->Viewable(w)) menu = w;
      }
      return menu.has_value();
    });
    if (!menu) return std::nullopt;
    ShownMenu shown{*menu};
    Window child = 0;
    XTranslateCoordinates(x_->display(), *menu, x_->root(), 0, 0, &shown.x, &shown.y, &child);
    return shown;
  }

  // No program holds a grab of the keyboard (a menu's, until it has closed): the next key goes
  // to the window with the focus.
  bool KeyboardFree() {
    Display* display = x_->display();
    if (XGrabKeyboard(display, x_->root(), False, GrabModeAsync, GrabModeAsync, CurrentTime) !=
        GrabSuccess) {
      return false;
    }
    XUngrabKeyboard(display, CurrentTime);
    XSync(display, False);
    return true;
  }

  // Presses Shift+F10 (`shiftF10`) or the menu key and expects a menu with its corner at the
  // client point `at`, give or take the few pixels by which a toolkit offsets a popup; closes it
  // with Escape and waits until the keyboard is free again.
  void ExpectMenuKeyOpensMenuAt(bool shiftF10, Point at) {
    const std::vector<Window> before = x_->StackingOrder();
    x_->Key(shiftF10 ? XK_F10 : XK_Menu, shiftF10);
    const std::optional<ShownMenu> menu = AwaitMenu(before);
    ASSERT_TRUE(menu.has_value()) << "no menu";
    EXPECT_NEAR(menu->x, originX_ + at.x, 8);
    EXPECT_NEAR(menu->y, originY_ + at.y, 8);
    x_->Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return !x_->Viewable(menu->window); })) << "the menu stayed";
    ASSERT_TRUE(WaitFor([&] { return KeyboardFree(); })) << "the menu kept the keyboard";
  }

  // What another program pastes from `selection` ("CLIPBOARD" or "PRIMARY"), as UTF-8; none when
  // no one owns it or it holds no text.
  std::optional<std::string> ReadSelection(const char* selection) {
    Display* display = x_->display();
    const Window asker = XCreateSimpleWindow(display, x_->root(), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(display, "QUINDO_TEST_PASTE", False);
    XConvertSelection(display, XInternAtom(display, selection, False),
                      XInternAtom(display, "UTF8_STRING", False), property, asker, CurrentTime);
    XFlush(display);
    std::optional<std::string> text;
    x_->WaitUntil(
        [&] {
          XEvent event;
          if (XCheckTypedWindowEvent(display, asker, SelectionNotify, &event) == 0) return false;
          Atom type = 0;
          int format = 0;
          unsigned long count = 0, after = 0;
          unsigned char* data = nullptr;
          if (event.xselection.property != 0 &&
              XGetWindowProperty(display, asker, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                 &format, &count, &after, &data) == 0 &&
              data != nullptr && count > 0) {
            text = std::string(reinterpret_cast<const char*>(data), count);
          }
          if (data != nullptr) XFree(data);
          return true;
        },
        10.0);
    XDestroyWindow(display, asker);
    return text;
  }

  // What another program pastes from the clipboard (Ctrl+V), as UTF-8; none when it is empty.
  virtual std::optional<std::string> ClipboardText() { return ReadSelection("CLIPBOARD"); }

  // Opens the panel's menu with a right-click and picks its item; the record then on the
  // clipboard, none when nothing came.
  std::optional<std::string> CopyTheRecord() {
    const std::vector<Window> before = x_->StackingOrder();
    Click({250, 470}, 3);
    const std::optional<ShownMenu> menu = AwaitMenu(before);
    if (!menu) return std::nullopt;
    x_->Click(menu->x + 12, menu->y + 10);
    std::optional<std::string> copied;
    WaitFor([&] {
      copied = ClipboardText();
      return copied.has_value() && copied->rfind("Quindo ver.3  ", 0) == 0;
    });
    return copied;
  }

  Rgb Pixel(Point p) { return x_->Pixel(originX_ + p.x, originY_ + p.y); }
  Image ClientArea() { return Area(0, 0, width_, height_); }
  Image Area(int x, int y, int w, int h) { return x_->Capture(originX_ + x, originY_ + y, w, h); }
  void Click(Point p, unsigned button = 1) { x_->Click(originX_ + p.x, originY_ + p.y, button); }

  Image RowLabel(int n) { return Area(250, 40 * n, 130, 15); }
  bool RowIsRed(int n) {
    const Image label = RowLabel(n);
    return label.Count(IsRed) > 5 && label.Count(IsBlue) == 0;
  }
  bool RowIsBlue(int n) {
    const Image label = RowLabel(n);
    return label.Count(IsBlue) > 5 && label.Count(IsRed) == 0;
  }
  Image ScoreBox() { return Area(210, 315, 80, 25); }
  // The factor's row in the colour of its state and the score box in the colour of the total, as
  // the worked example's step has them.
  bool ShowsStep(const ScoreStep& step) {
    return (step.rowRed ? RowIsRed(step.factor) : RowIsBlue(step.factor)) &&
           Pixel(kScoreBox) == step.box;
  }
  // Clicks the factors of the worked example in turn; after each the window shows the step, with
  // its total's digits in the box.
  void ExpectWorkedExampleOfTheScore() {
    for (const ScoreStep& step : kWorkedExample) {
      Click(FactorButton(step.factor));
      EXPECT_TRUE(WaitFor([&] { return ShowsStep(step); }))
          << "after factor " << step.factor << " the box is " << ToString(Pixel(kScoreBox));
      EXPECT_GT(Area(248, 319, 20, 16).Count(step.digit), 3)
          << "digits after factor " << step.factor;
    }
  }
  Image Field(Point centre) { return Area(centre.x - 22, centre.y - 13, 45, 26); }
  Image PercentOfLine(int i) { return Area(220, kLineY[static_cast<std::size_t>(i)], 58, 15); }
  bool LineIsBlue(int i) {
    const Image percent = PercentOfLine(i);
    return percent.Count(IsBlue) > 5 && percent.Count(IsRed) == 0;
  }
  bool LinesAreEmpty() {
    for (const int y : kLineY) {
      if (Area(220, y, 160, 18).Count([](const Rgb& c) { return !(c == kPanel); }) != 0)
        return false;
    }
    return true;
  }

  // Clicks into a field and waits until it has the focus (its caret shows, its text is cleaned):
  // under a window manager a click can reach the window after keys typed later.
  void FocusField(Point field) {
    const Image before = Field(field);
    Click(field);
    EXPECT_TRUE(WaitFor([&] { return !(Field(field) == before); })) << "the field took no focus";
  }

  // Focuses a field and types over what it then shows.
  void EnterValue(Point field, const std::string& typed) {
    FocusField(field);
    x_->Key(XK_End);
    for (int i = 0; i < 8; ++i) x_->Key(XK_BackSpace);
    x_->Type(typed);
  }

  std::unique_ptr<XSession> x_;
  Process app_;
  Window window_ = 0;
  int originX_ = 0, originY_ = 0, width_ = 0, height_ = 0;

 private:
  std::string shotPrefix_;
  int shots_ = 0;
};

}  // namespace quindo::xtest
