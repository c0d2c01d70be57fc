// Start-up, memory and press latency of the real window in a private Xvfb, side by side with the
// toolkit's floor (quindo_window_floor): runs alternate, the first of each is a warm-up, and the
// medians and their ratios are printed. Nothing here decides whether a figure is good enough.
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <string>
#include <thread>
#include <vector>

#include "bench/run_statistics.h"
#include "tests/support/x_session.h"

namespace quindo::xtest {
namespace {

using Clock = std::chrono::steady_clock;
using bench::Median;
using bench::Percentile;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
// Quindo's client origin on that screen, and its score box in client pixels.
constexpr int kOriginX = 560, kOriginY = 240;
constexpr int kBoxX = 210, kBoxY = 315, kBoxWidth = 80, kBoxHeight = 25;
constexpr Rgb kCyan{0, 255, 255};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Polls the server without sleeping between reads, up to `seconds`.
template <typename Done>
bool Poll(Done done, double seconds) {
  const auto start = Clock::now();
  while (Milliseconds(Clock::now() - start) < seconds * 1000) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

struct StartSample {
  double frameMs = 0;
  long peakRssKib = 0;
};

// From exec to the score box drawn on the screen, then the peak memory once it has settled.
bool MeasureStart(XSession& x, const char* program, StartSample* sample) {
  const int px = kOriginX + kBoxX + 2, py = kOriginY + kBoxY + 2;
  if (!Poll([&] { return !(x.Pixel(px, py) == kCyan); }, 5)) return false;
  const auto start = Clock::now();
  Process process = x.Launch(program);
  if (!Poll([&] { return x.Pixel(px, py) == kCyan; }, 10)) return false;
  sample->frameMs = Milliseconds(Clock::now() - start);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  sample->peakRssKib = process.PeakRssKib();
  process.Kill(SIGTERM);
  return true;
}

int Argument(int argc, char** argv, const char* name, int fallback) {
  const std::size_t length = std::strlen(name);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
      return std::max(1, std::atoi(argv[i] + length + 1));
    }
  }
  return fallback;
}

int Run(int argc, char** argv) {
  const int runs = Argument(argc, argv, "--runs", 15);
  const int presses = Argument(argc, argv, "--presses", 60);
  XSession x(kScreenWidth, kScreenHeight);
  if (!x.ok()) {
    std::fputs("window_bench: Xvfb did not start\n", stderr);
    return 1;
  }

  std::vector<double> quindoMs, floorMs, quindoRss, floorRss;
  for (int i = 0; i <= runs; ++i) {
    StartSample q, f;
    if (!MeasureStart(x, QUINDO_BINARY, &q) || !MeasureStart(x, QUINDO_FLOOR_BINARY, &f)) {
      std::fputs("window_bench: a run showed no frame\n", stderr);
      return 1;
    }
    if (i == 0) continue;  // warm-up: font caches, page cache
    quindoMs.push_back(q.frameMs);
    floorMs.push_back(f.frameMs);
    quindoRss.push_back(static_cast<double>(q.peakRssKib) / 1024.0);
    floorRss.push_back(static_cast<double>(f.peakRssKib) / 1024.0);
  }

  // Presses on the button of factor 3 (5 points): the total goes 3, 8, 3, ... and the box's
  // digits change each time. Timed from the release reaching the server to the changed box.
  Process quindo = x.Launch(QUINDO_BINARY);
  const int px = kOriginX + kBoxX + 2, py = kOriginY + kBoxY + 2;
  if (!Poll([&] { return x.Pixel(px, py) == kCyan; }, 10)) {
    std::fputs("window_bench: quindo showed no frame\n", stderr);
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Display* display = x.display();
  std::vector<double> pressMs;
  for (int i = 0; i < presses; ++i) {
    const Image before = x.Capture(kOriginX + kBoxX, kOriginY + kBoxY, kBoxWidth, kBoxHeight);
    XTestFakeMotionEvent(display, -1, kOriginX + 133, kOriginY + 130, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    const auto released = Clock::now();
    if (!Poll(
            [&] {
              return !(x.Capture(kOriginX + kBoxX, kOriginY + kBoxY, kBoxWidth, kBoxHeight) ==
                       before);
            },
            5)) {
      std::fputs("window_bench: a press changed nothing\n", stderr);
      return 1;
    }
    pressMs.push_back(Milliseconds(Clock::now() - released));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  quindo.Kill(SIGTERM);

  const double qStart = Median(quindoMs), fStart = Median(floorMs);
  const double qRss = Median(quindoRss), fRss = Median(floorRss);
  const int withinFrame = static_cast<int>(
      std::count_if(pressMs.begin(), pressMs.end(), [](double ms) { return ms <= 16.0; }));
  std::printf("window benchmark: %d alternating runs each (after one warm-up), Xvfb %dx%d\n", runs,
              kScreenWidth, kScreenHeight);
  std::printf("  exec to first complete frame: quindo %.1f ms, floor %.1f ms, ratio %.2f\n", qStart,
              fStart, fStart > 0 ? qStart / fStart : 0.0);
  std::printf("    quindo min %.1f max %.1f; floor min %.1f max %.1f\n",
              *std::min_element(quindoMs.begin(), quindoMs.end()),
              *std::max_element(quindoMs.begin(), quindoMs.end()),
              *std::min_element(floorMs.begin(), floorMs.end()),
              *std::max_element(floorMs.begin(), floorMs.end()));
  std::printf("  peak resident memory: quindo %.1f MiB, floor %.1f MiB, ratio %.2f\n", qRss, fRss,
              fRss > 0 ? qRss / fRss : 0.0);
  std::printf(
      "  press to changed score box (%d presses): median %.2f ms, p95 %.2f ms, max %.2f ms, "
      "%d within 16 ms\n",
      presses, Median(pressMs), Percentile(pressMs, 0.95),
      *std::max_element(pressMs.begin(), pressMs.end()), withinFrame);
  return 0;
}

}  // namespace
}  // namespace quindo::xtest

int main(int argc, char** argv) { return quindo::xtest::Run(argc, argv); }
