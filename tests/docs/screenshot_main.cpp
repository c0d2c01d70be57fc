// quindo_screenshot QUINDO SOURCE_DIR: draws every picture of the documents from the real program
// in a private Xvfb and writes each as a PNG under SOURCE_DIR. Run by scripts/screenshots.
#include <cstdio>
#include <string>

#include "tests/docs/png_file.h"
#include "tests/docs/window_picture.h"

int main(int argc, char** argv) {
  using namespace quindo::xtest;
  if (argc != 3) {
    std::fprintf(stderr, "usage: quindo_screenshot QUINDO SOURCE_DIR\n");
    return 2;
  }
  const std::string quindo = argv[1], source = argv[2];
  XSession x(1920, 1080);
  if (!x.ok()) {
    std::fprintf(stderr, "quindo_screenshot: Xvfb did not start\n");
    return 1;
  }
  for (const Picture& picture : Pictures()) {
    std::string why;
    const Image window = DrawWindow(x, quindo, picture.keys, &why);
    if (window.pixels.empty() ||
        !WritePng(source + "/" + picture.file, WithMarks(window, picture.marks), &why)) {
      std::fprintf(stderr, "quindo_screenshot: %s: %s\n", picture.file.c_str(), why.c_str());
      return 1;
    }
    std::printf("%s: %d x %d\n", picture.file.c_str(), window.width, window.height);
  }
  return 0;
}
