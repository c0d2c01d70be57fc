// The FLTK widgets behind the Win32-shaped windows (top-level window, edit, static, button, modal
// box): they report what happens to a ControlEvents sink and decide nothing about the program.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <string>

namespace quindo::fltk {

class TopWindow;
class EditControl;
class ButtonControl;

// What the widgets tell the backend. Every call happens on the one thread, from inside FLTK's
// event handling or drawing.
class ControlEvents {
 public:
  virtual ~ControlEvents() = default;
  // The window system showed part of the window again (uncovered, restored): before the kept
  // surface is copied to the screen.
  virtual void OnExpose(TopWindow& window) = 0;
  // A left-button press on the window's own surface (not on a control), in client pixels.
  virtual void OnSurfacePress(TopWindow& window, int x, int y, bool doubleClick,
                              unsigned keyFlags) = 0;
  virtual void OnCloseRequest(TopWindow& window) = 0;
  // A right-button release on the window, in client pixels and on the screen: the window
  // decides whether it fell on a control.
  virtual void OnContextMenu(TopWindow& window, int x, int y, int rootX, int rootY) = 0;
  // Shift+F10 or the menu key, which no control took: `focused` is the widget with the focus.
  virtual void OnContextMenuKey(TopWindow& window, const Fl_Widget* focused) = 0;
  virtual void OnEditFocus(EditControl& edit, bool gained) = 0;
  virtual void OnEditChange(EditControl& edit) = 0;
  virtual void OnButtonClick(ButtonControl& button) = 0;
  // Counts the message boxes shown so far: a press during which one was shown is cancelled.
  virtual unsigned MessageBoxCount() const = 0;
};

// Whether text can be drawn at all (false when fontconfig knows no font): widgets then draw
// their boxes only, so that a missing font never ends the program.
struct TextDrawing {
  static bool available;
};

// A Win32 double click: the second press within 500 ms and 2 pixels of the first.
class DoubleClickTracker {
 public:
  bool Press(unsigned long timeMs, int rootX, int rootY);
  void Reset() { armed_ = false; }

 private:
  bool armed_ = false;
  unsigned long timeMs_ = 0;
  int x_ = 0, y_ = 0;
};

class TopWindow : public Fl_Window {
 public:
  TopWindow(ControlEvents* events, void* owner, int width, int height);

  void* owner() const { return owner_; }
  void Detach() { owner_ = nullptr; }
  void SetSurface(unsigned long pixmap) { surface_ = pixmap; }
  void SetBackground(unsigned char r, unsigned char g, unsigned char b);
  void SetDoubleClicks(bool on) { doubleClicks_ = on; }

  int handle(int event) override;
  void flush() override;
  void draw() override;

 private:
  static void CloseCallback(Fl_Widget* widget, void* data);

  ControlEvents* events_;
  void* owner_;
  unsigned long surface_ = 0;
  unsigned char background_[3] = {240, 240, 240};
  bool doubleClicks_ = false;
  DoubleClickTracker clicks_;
};

// A single-line edit that lays out and draws its text itself (Fl_Input_ would scroll a text that
// fills the field by a few pixels): every text that fits inside the box is shown whole, centred
// with ES_CENTER, wherever the caret is; a wider one is scrolled as a Windows edit scrolls.
class EditControl : public Fl_Input {
 public:
  EditControl(ControlEvents* events, void* owner, int x, int y, int width, int height);

  void* owner() const { return owner_; }
  void Detach() { owner_ = nullptr; }
  void SetDigitsOnly(bool on) { digitsOnly_ = on; }
  void SetCentred(bool on) { centred_ = on; }
  // The text as the program writes it (WM_SETTEXT): a text wider than the field shows its start.
  void SetText(const std::string& utf8);

  int handle(int event) override;
  void draw() override;

 private:
  static void ChangeCallback(Fl_Widget* widget, void* data);
  bool FilterTypedText();
  // The text's origin from the inner left edge of the box, for the text, caret and focus as they
  // now are; moves the view of a wider text after the caret. The font must be set.
  int TextOffset(const std::string& shown);

  ControlEvents* events_;
  void* owner_;
  bool digitsOnly_ = false;
  bool centred_ = false;
  int view_;  // of a text wider than the field: its first column in sight
};

// A label: its text drawn in black from the top, left, centred or right, on the face colour.
class StaticControl : public Fl_Box {
 public:
  StaticControl(int x, int y, int width, int height);

  void SetText(std::string utf8) { text_ = std::move(utf8); }
  void SetAlignment(int alignment) { alignment_ = alignment; }  // 0 left, 1 centre, 2 right
  void draw() override;

 private:
  std::string text_;
  int alignment_ = 0;
};

class ButtonControl : public Fl_Button {
 public:
  ButtonControl(ControlEvents* events, void* owner, int x, int y, int width, int height);

  void* owner() const { return owner_; }
  void Detach() { owner_ = nullptr; }
  int handle(int event) override;

 private:
  static void ClickCallback(Fl_Widget* widget, void* data);

  ControlEvents* events_;
  void* owner_;
};

// The modal box: a text and one OK button; Enter, Space, Escape and the close box dismiss it.
class MessageBoxWindow : public Fl_Window {
 public:
  MessageBoxWindow(const std::string& textUtf8, Fl_Font font, int fontSize);

  bool dismissed() const { return dismissed_; }
  void End() { dismissed_ = true; }  // closed by the program, as OK would close it
  Fl_Widget* okButton() const { return ok_; }
  int handle(int event) override;
  void draw() override;

 private:
  static void Dismiss(Fl_Widget* widget, void* data);

  std::string text_;
  Fl_Font font_;
  int fontSize_;
  int textX_ = 0, textY_ = 0, textW_ = 0, textH_ = 0, stripY_ = 0;
  Fl_Button* ok_ = nullptr;
  bool dismissed_ = false;
};

}  // namespace quindo::fltk
