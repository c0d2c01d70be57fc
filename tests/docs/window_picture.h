// The pictures of Quindo's window that the documents show: each one's file, the keys it is
// started with and its numbered marks, and how one is drawn from the real program in an X server.
// Says nothing of what a picture must show; the pictures' test compares that.
#pragma once

#include <string>
#include <vector>

#include "tests/support/x_session.h"
#include "tests/x11/quindo_screen.h"

namespace quindo::xtest {

// A numbered mark drawn over a picture, its centre at a client point.
struct Mark {
  int number;
  Point at;
};

struct Picture {
  std::string file;  // from the top of the source tree
  std::vector<std::string> keys;
  std::vector<Mark> marks;
};

// Every picture that scripts/screenshots makes and the test checks.
const std::vector<Picture>& Pictures();

// The client area of a fresh start of `quindo` with `keys` in `x`, once it has drawn all it draws
// for them; an empty image, with the reason in `why`, when that does not come.
Image DrawWindow(XSession& x, const std::string& quindo, const std::vector<std::string>& keys,
                 std::string* why);

// `window` with each of `marks` drawn over it: a dark disc with its number in white.
Image WithMarks(Image window, const std::vector<Mark>& marks);

}  // namespace quindo::xtest
