// The toolkit's floor for the window benchmark: an FLTK window of Quindo's client size and place
// that fills one box and draws one Japanese text in the face Quindo draws with, and nothing else.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <string>

#include "platform/fltk/font_faces.h"

namespace quindo {
namespace {

class FloorWindow : public Fl_Window {
 public:
  FloorWindow(int x, int y) : Fl_Window(x, y, 394, 495, "floor") {}
  void draw() override {
    fl_color(245, 245, 245);
    fl_rectf(0, 0, w(), h());
    fl_color(0, 255, 255);
    fl_rectf(210, 315, 80, 25);
    fl_font(FL_FREE_FONT, 14);
    fl_color(255, 0, 0);
    const char* text = "3 : \xE7\x94\xB7\xE6\x80\xA7";  // 3 : 男性, UTF-8
    fl_draw(text, 250, 40 + fl_height() - fl_descent());
  }
};

int Run() {
  fl_open_display();
  static std::string face(1, ' ');  // the regular style, as FLTK names Xft faces
  face += quindo::fltk::ResolveFontFamily("");
  Fl::set_font(FL_FREE_FONT, face.c_str());
  const int x = DisplayWidth(fl_display, fl_screen) / 2 - 400;
  const int y = DisplayHeight(fl_display, fl_screen) / 2 - 300;
  FloorWindow window(x, y);
  window.end();
  window.show();
  return Fl::run();
}

}  // namespace
}  // namespace quindo

int main() { return quindo::Run(); }
