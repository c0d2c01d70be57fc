// quindo.exe under Wine against the floor of a Win32 program (quindo_win32_floor.exe, the same
// window with one box and one Japanese text): time from exec to the first complete frame and the
// peak resident memory of the Windows process, side by side in one private Xvfb. Runs alternate,
// the first of each is a warm-up; medians and ratios are printed (the aim is a ratio of at most
// 1.1 for both). Nothing here decides whether a figure is good enough.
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

constexpr int kScreenWidth = 1280, kScreenHeight = 1024;
constexpr int kBoxX = 212, kBoxY = 317;  // inside the score box, client pixels
constexpr Rgb kCyan{0, 255, 255};

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct StartSample {
  double frameMs = 0;
  double peakRssMib = 0;
};

// From exec to the box drawn in the program's window, then the peak memory once it has settled.
bool MeasureStart(XSession& x, const char* exe, StartSample* sample) {
  const auto start = Clock::now();
  Process process = x.Launch(QUINDO_WINE_RUN, {exe});
  bool framed = false;
  while (!framed && Milliseconds(Clock::now() - start) < 20000) {
    for (const Window window : x.ClientWindows(process.pid())) {
      int rootX = 0, rootY = 0, width = 0, height = 0;
      if (x.Viewable(window) && x.ClientGeometry(window, &rootX, &rootY, &width, &height) &&
          x.Pixel(rootX + kBoxX, rootY + kBoxY) == kCyan) {
        framed = true;
      }
    }
    if (!framed) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  if (!framed) return false;
  sample->frameMs = Milliseconds(Clock::now() - start);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  sample->peakRssMib = static_cast<double>(process.PeakRssKib()) / 1024.0;
  process.Kill(SIGTERM);
  return true;
}

int Runs(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) return std::max(1, std::atoi(argv[i] + 7));
  }
  return 10;
}

int Run(int argc, char** argv) {
  const int runs = Runs(argc, argv);
  XSession x(kScreenWidth, kScreenHeight);
  if (!x.ok()) {
    std::fputs("wine_bench: Xvfb did not start\n", stderr);
    return 1;
  }
  std::vector<double> quindoMs, floorMs, quindoRss, floorRss;
  for (int i = 0; i <= runs; ++i) {
    StartSample q, f;
    if (!MeasureStart(x, QUINDO_WINDOWS_BINARY, &q) || !MeasureStart(x, QUINDO_FLOOR_BINARY, &f)) {
      std::fputs("wine_bench: a run showed no frame\n", stderr);
      return 1;
    }
    if (i == 0) continue;  // warm-up: the wineserver's caches, the page cache
    quindoMs.push_back(q.frameMs);
    floorMs.push_back(f.frameMs);
    quindoRss.push_back(q.peakRssMib);
    floorRss.push_back(f.peakRssMib);
  }
  const double qStart = Median(quindoMs), fStart = Median(floorMs);
  const double qRss = Median(quindoRss), fRss = Median(floorRss);
  std::printf("Wine benchmark: %d alternating runs each (after one warm-up), Xvfb %dx%d\n", runs,
              kScreenWidth, kScreenHeight);
  std::printf("  exec to first complete frame: quindo.exe %.1f ms, floor %.1f ms, ratio %.2f\n",
              qStart, fStart, fStart > 0 ? qStart / fStart : 0.0);
  std::printf("    quindo.exe min %.1f max %.1f; floor min %.1f max %.1f\n",
              *std::min_element(quindoMs.begin(), quindoMs.end()),
              *std::max_element(quindoMs.begin(), quindoMs.end()),
              *std::min_element(floorMs.begin(), floorMs.end()),
              *std::max_element(floorMs.begin(), floorMs.end()));
  std::printf("  peak resident memory: quindo.exe %.1f MiB, floor %.1f MiB, ratio %.2f\n", qRss,
              fRss, fRss > 0 ? qRss / fRss : 0.0);
  return 0;
}

}  // namespace
}  // namespace quindo::xtest

int main(int argc, char** argv) { return quindo::xtest::Run(argc, argv); }
