#include "tests/docs/window_picture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace quindo::xtest {

const std::vector<Picture>& Pictures() {
  // The worked example of the documents: a man of 45, 170 cm, VC 4000 mL.
  static const std::vector<std::string> kExample{"/Sex=M", "/Age=45", "/Setake=170", "/VC=4000"};
  // The parts that the clinicians' guide names, each mark on the panel beside its part: the
  // factors' buttons, their rows, the total's box, the three fields, the %VC button, the result
  // lines, and the surface that the right-click record is opened on.
  static const std::vector<Picture> kPictures{{"docs/images/window.png", kExample, {}},
                                              {"docs/images/window-parts.png",
                                               kExample,
                                               {{1, {44, 50}},
                                                {2, {234, 48}},
                                                {3, {302, 327}},
                                                {4, {87, 361}},
                                                {5, {156, 447}},
                                                {6, {200, 387}},
                                                {7, {200, 478}}}}};
  return kPictures;
}

namespace {

// Returns once the program in the window at (`originX`, `originY`) has handled every event sent
// before: a bit of the panel is covered and uncovered, and its repaint is seen.
bool Barrier(XSession& x, int originX, int originY) {
  const Point spot{310, 470};
  const Window cover = x.MapCover(originX + spot.x - 4, originY + spot.y - 4, 8, 8);
  x.Unmap(cover);
  XDestroyWindow(x.display(), cover);
  return x.WaitUntil([&] { return x.Pixel(originX + spot.x, originY + spot.y) == kPanel; }, 15.0);
}

}  // namespace

Image DrawWindow(XSession& x, const std::string& quindo, const std::vector<std::string>& keys,
                 std::string* why) {
  Process app = x.Launch(quindo, keys);
  const std::optional<Window> window = x.WaitForWindow(app.pid(), kQuindoTitle);
  int originX = 0, originY = 0, width = 0, height = 0;
  if (!window || !x.ClientGeometry(*window, &originX, &originY, &width, &height)) {
    *why = "no window: " + app.DescribeExit() + "; stderr: " + app.Stderr();
    return {};
  }
  const auto firstFrame = [&] {
    const Rgb box = x.Pixel(originX + kScoreBox.x, originY + kScoreBox.y);
    return box == kCyan || box == kYellow || box == kRedBox;
  };
  if (!x.WaitUntil(firstFrame, 15.0)) {
    *why = "no first frame: the score box is " +
           ToString(x.Pixel(originX + kScoreBox.x, originY + kScoreBox.y));
    return {};
  }
  // After a barrier the window has drawn what the events before it asked for; once two captures
  // after barriers are the same, nothing more was on its way.
  Image before;
  for (int i = 0; i < 10; ++i) {
    if (!Barrier(x, originX, originY)) {
      *why = "the window did not repaint an uncovered spot";
      return {};
    }
    Image now = x.Capture(originX, originY, width, height);
    if (now == before) return now;
    before = std::move(now);
  }
  *why = "the window kept changing";
  return {};
}

namespace {

// The digits 1 to 9, five columns by seven rows, the top bit the left column.
constexpr std::array<std::array<std::uint8_t, 7>, 9> kDigits{{
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
}};
constexpr Rgb kMarkDisc{32, 32, 32};
constexpr Rgb kMarkDigit{255, 255, 255};
constexpr int kMarkRadius = 10;
constexpr int kDigitScale = 2;  // each bit of the digit as 2 x 2 pixels

void Put(Image& image, int x, int y, const Rgb& colour) {
  if (x >= 0 && y >= 0 && x < image.width && y < image.height) {
    image.pixels[static_cast<std::size_t>(y * image.width + x)] = colour;
  }
}

}  // namespace

Image WithMarks(Image window, const std::vector<Mark>& marks) {
  for (const Mark& mark : marks) {
    for (int dy = -kMarkRadius; dy <= kMarkRadius; ++dy) {
      for (int dx = -kMarkRadius; dx <= kMarkRadius; ++dx) {
        if (dx * dx + dy * dy <= kMarkRadius * kMarkRadius) {
          Put(window, mark.at.x + dx, mark.at.y + dy, kMarkDisc);
        }
      }
    }
    const auto& rows = kDigits.at(static_cast<std::size_t>(mark.number - 1));
    const int left = mark.at.x - 5 * kDigitScale / 2, top = mark.at.y - 7 * kDigitScale / 2;
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        if ((rows[static_cast<std::size_t>(row)] & (0x10 >> column)) == 0) continue;
        for (int s = 0; s < kDigitScale * kDigitScale; ++s) {
          Put(window, left + column * kDigitScale + s % kDigitScale,
              top + row * kDigitScale + s / kDigitScale, kMarkDigit);
        }
      }
    }
  }
  return window;
}

}  // namespace quindo::xtest
