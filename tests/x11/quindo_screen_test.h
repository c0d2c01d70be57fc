// The part of a window test that reads and drives Quindo's window on an X server, whichever
// program draws it (the FLTK window, or quindo.exe under Wine): the session, the window and its
// client origin, waiting with a screenshot on failure, the panel and the fields' texts read in
// client coordinates, and the popup menus it opens.
// Each fixture starts its own program and finds its window; this base does neither.
#pragma once

#include <gtest/gtest.h>
// X headers define None, which gtest also names: they come after it.
#include <X11/keysym.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/x11/quindo_screen.h"

namespace quindo::xtest {

// A field's text as the tests read it: ink is any pixel but the field's white; a stroke is a dark
// pixel of a glyph, which the lighter edge of an antialiased glyph is not, so that the glyphs of
// digits and points stand apart as runs of columns that hold strokes.
inline bool IsFieldInk(const Rgb& c) { return !(c == Rgb{255, 255, 255}); }
inline bool IsStroke(const Rgb& c) { return std::max({c.r, c.g, c.b}) < 160; }

// A failure shows an image as its size and its strokes, row by row.
inline void PrintTo(const Image& image, std::ostream* out) {
  *out << image.width << " x " << image.height << " pixels:";
  for (int y = 0; y < image.height; ++y) {
    *out << "\n  ";
    for (int x = 0; x < image.width; ++x) *out << (IsStroke(image.At(x, y)) ? '#' : '.');
  }
}

inline bool ColumnHas(const Image& image, int x, bool (*test)(const Rgb&)) {
  for (int y = 0; y < image.height; ++y) {
    if (test(image.At(x, y))) return true;
  }
  return false;
}

// The columns [from, from + count) of `image`, as far as it has them.
inline Image Columns(const Image& image, int from, int count) {
  from = std::max(from, 0);
  Image part;
  part.width = std::max(0, std::min(count, image.width - from));
  part.height = image.height;
  for (int y = 0; y < image.height; ++y) {
    for (int x = from; x < from + part.width; ++x) part.pixels.push_back(image.At(x, y));
  }
  return part;
}

// The columns of `image` from the first to the last that hold a pixel `test` accepts.
inline Image SpanOf(const Image& image, bool (*test)(const Rgb&)) {
  int first = image.width, last = -1;
  for (int x = 0; x < image.width; ++x) {
    if (ColumnHas(image, x, test)) first = std::min(first, x), last = x;
  }
  return Columns(image, first, last - first + 1);
}

// Each run of adjacent columns that hold strokes: its first column and its width.
struct StrokeRun {
  int from, width;
};
inline std::vector<StrokeRun> StrokeRuns(const Image& image) {
  std::vector<StrokeRun> runs;
  for (int x = 0; x < image.width; ++x) {
    if (!ColumnHas(image, x, IsStroke)) continue;
    if (!runs.empty() && runs.back().from + runs.back().width == x) {
      ++runs.back().width;
    } else {
      runs.push_back({x, 1});
    }
  }
  return runs;
}

// The inside of a field shows a text of `glyphs` digits and points whole: no ink in its first or
// last column (a glyph that the border cuts leaves ink there), and one run of strokes for each
// glyph (a glyph scrolled out of sight leaves fewer).
inline bool ShowsWhole(const Image& inside, std::size_t glyphs) {
  return !ColumnHas(inside, 0, IsFieldInk) && !ColumnHas(inside, inside.width - 1, IsFieldInk) &&
         StrokeRuns(inside).size() == glyphs;
}

// The glyphs inside a field, each as the columns of its run of strokes.
inline std::vector<Image> GlyphsOf(const Image& inside) {
  std::vector<Image> glyphs;
  for (const StrokeRun& run : StrokeRuns(inside)) {
    glyphs.push_back(Columns(inside, run.from, run.width));
  }
  return glyphs;
}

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
  const char* RowColour(int n) { return RowIsRed(n) ? "red" : RowIsBlue(n) ? "blue" : "neither"; }
  Image ScoreBox() { return Area(210, 315, 80, 25); }
  Image TotalDigits() { return Area(248, 319, 20, 16); }
  // The score box filled with `box` and the total's digits drawn on it in `digit`. The window
  // fills the box and then draws the digits, and each shows as soon as it is drawn: a box of
  // the new colour does not yet hold the new digits.
  bool ShowsTotal(const Rgb& box, bool (*digit)(const Rgb&)) {
    return Pixel(kScoreBox) == box && TotalDigits().Count(digit) > 3;
  }
  // The factor's row in the colour of its state, and the box and digits of the total, as the
  // worked example's step has them.
  bool ShowsStep(const ScoreStep& step) {
    return (step.rowRed ? RowIsRed(step.factor) : RowIsBlue(step.factor)) &&
           ShowsTotal(step.box, step.digit);
  }
  // Clicks the factors of the worked example in turn; after each the window shows the whole step.
  void ExpectWorkedExampleOfTheScore() {
    for (const ScoreStep& step : kWorkedExample) {
      Click(FactorButton(step.factor));
      EXPECT_TRUE(WaitFor([&] { return ShowsStep(step); }))
          << "after factor " << step.factor << " the row is " << RowColour(step.factor)
          << ", the box " << ToString(Pixel(kScoreBox)) << " with "
          << TotalDigits().Count(step.digit) << " pixels of the digits' colour";
    }
  }
  // One part of what the window shows, by what a failure's message calls it.
  struct Part {
    const char* name;
    std::function<bool()> shown;
  };
  // Waits until every part shows at once (the window draws them one after the other, and each
  // shows as soon as it is drawn); fails naming those that do not.
  void ExpectShownTogether(const std::vector<Part>& parts) {
    const auto all = [&] {
      return std::all_of(parts.begin(), parts.end(), [](const Part& part) { return part.shown(); });
    };
    if (WaitFor(all)) return;
    std::string missing;
    for (const Part& part : parts) {
      if (!part.shown()) missing += std::string(missing.empty() ? "" : "; ") + part.name;
    }
    ADD_FAILURE() << "not shown: " << (missing.empty() ? "(all came after the wait)" : missing);
  }
  // A start without keys as it first shows: the panel, factor 1 (male) in red and the others in
  // blue, the total 3 in black in the cyan box and no result line, with `more` of a backend's own.
  void ExpectFirstFrame(std::vector<Part> more = {}) {
    std::vector<Part> parts{
        {"the panel at two corners",
         [&] {
           return Pixel(Point{5, 5}) == kPanel && Pixel(Point{375, 470}) == kPanel;
         }},
        {"the total 3 in black in the cyan box", [&] { return ShowsTotal(kCyan, IsDark); }},
        {"3 : male in red", [&] { return RowIsRed(1); }},
        {"rows 2 to 7 in blue",
         [&] {
           for (int n = 2; n <= 7; ++n) {
             if (!RowIsBlue(n)) return false;
           }
           return true;
         }},
        {"no result line", [&] { return LinesAreEmpty(); }}};
    parts.insert(parts.end(), more.begin(), more.end());
    ExpectShownTogether(parts);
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

  // Where a field draws its text: the field less its two-pixel sunken border.
  Image FieldInside(Point centre) { return Area(centre.x - 20, centre.y - 11, 41, 22); }
  // Whether the field shows `glyphs` characters: runs of strokes at least two columns wide (a
  // caret, blinking or not, is one column).
  bool FieldShowsGlyphs(Point field, std::size_t glyphs) {
    const std::vector<StrokeRun> runs = StrokeRuns(FieldInside(field));
    return static_cast<std::size_t>(std::count_if(runs.begin(), runs.end(), [](const StrokeRun& r) {
             return r.width >= 2;
           })) == glyphs;
  }

  // Types each text into its field and presses the %VC button; returns once its lines show, when
  // every field has been checked and shows its text as the check wrote it back (typing cleared
  // the lines, and the button draws them after its three checks).
  void TypeAndCalculate(const std::vector<FieldText>& texts) {
    for (const FieldText& typed : texts) EnterValue(typed.field, typed.text);
    ASSERT_TRUE(WaitFor([&] { return LinesAreEmpty(); })) << "typing left the lines";
    Click(kVcCalcButton);
    ASSERT_TRUE(WaitFor([&] { return !LinesAreEmpty(); })) << "the %VC button drew no lines";
  }

  // With the window started with kWidestKeys: each field shows its widest texts whole, as the
  // keys gave them and as typed: each glyph in sight and each the same as that character wherever
  // else it shows (a glyph cut at a margin is narrower; every glyph at an end of these texts shows
  // elsewhere). A VC with decimals is wider than the field: checked (the program writes it back),
  // it shows its start, with the same pixels as the same digits on their own.
  void ExpectTheWidestTextsWhole() {
    std::map<char, Image> glyphs;  // each character's glyph as first seen
    // Waited for: the window shows the keys' texts, and a Windows edit repaints after the check
    // that wrote the typed text back has drawn the lines.
    const auto expectWhole = [&](const std::vector<FieldText>& texts, const char* how) {
      for (const FieldText& shown : texts) {
        EXPECT_TRUE(WaitFor([&] {
          return ShowsWhole(FieldInside(shown.field), shown.text.size());
        })) << how
            << " \"" << shown.text
            << "\" is not shown whole: " << ::testing::PrintToString(FieldInside(shown.field));
        const std::vector<Image> seen = GlyphsOf(FieldInside(shown.field));
        for (std::size_t i = 0; i < seen.size() && i < shown.text.size(); ++i) {
          const Image& first = glyphs.emplace(shown.text[i], seen[i]).first->second;
          EXPECT_EQ(seen[i], first) << how << " \"" << shown.text << "\": glyph " << i + 1
                                    << " differs from the '" << shown.text[i] << "' seen before";
        }
      }
    };
    expectWhole(kWidestKeyTexts, "the key's");
    ASSERT_NO_FATAL_FAILURE(TypeAndCalculate(kWidestTyped));
    expectWhole(kWidestTyped, "the typed");

    ASSERT_NO_FATAL_FAILURE(TypeAndCalculate({{kVcField, "4000"}}));
    ASSERT_TRUE(WaitFor([&] { return ShowsWhole(FieldInside(kVcField), 4); }));
    const Image digits = SpanOf(FieldInside(kVcField), IsFieldInk);
    ASSERT_NO_FATAL_FAILURE(TypeAndCalculate({{kVcField, "4000.25"}}));
    // Its ink starts with the pixels of "4000" and runs on past them (the point, part of the 2).
    const auto showsItsStart = [&] {
      const Image wider = SpanOf(FieldInside(kVcField), IsFieldInk);
      return wider.width > digits.width + 6 && Columns(wider, 0, digits.width) == digits;
    };
    EXPECT_TRUE(WaitFor(showsItsStart)) << "\"4000.25\" does not show its start whole: "
                                        << ::testing::PrintToString(FieldInside(kVcField))
                                        << "\nthe start: " << ::testing::PrintToString(digits);
  }

  // With the window started with kWidestVolumeKeys: the widest volume text shows whole, its last
  // columns those of the same line's shorter text ("4682 : JRS2014", for 170 cm).
  void ExpectTheWidestVolumeTextWhole() {
    // The line's last 40 columns (within "JRS2014" in any face), its ink black on white: the
    // background is the panel's under the text and the face's right of x = 380.
    constexpr int kTail = 40;
    const auto lineEnd = [&] {
      Image ink = Area(kVolumeX, kLineY[0], width_ - kVolumeX, 20);
      for (Rgb& c : ink.pixels) c = (c == kPanel || c == kFace) ? Rgb{255, 255, 255} : Rgb{};
      const Image span = SpanOf(ink, IsStroke);
      return Columns(span, span.width - kTail, kTail);
    };
    // The Baldwin line is drawn after the JRS2014 line's texts.
    ASSERT_TRUE(WaitFor([&] { return LineIsBlue(2); }));
    const Image widest = lineEnd();
    ASSERT_NO_FATAL_FAILURE(TypeAndCalculate({{kHeightField, "170"}}));
    ASSERT_TRUE(WaitFor([&] { return LineIsBlue(2); }));
    EXPECT_EQ(widest, lineEnd()) << "the end of \"12589 : JRS2014\" is not whole";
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
