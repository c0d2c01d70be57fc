#include "tests/soak/soak_support.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <ftw.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace quindo::soak {
namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

}  // namespace

Options& TheOptions() {
  static Options options;
  return options;
}

bool PollUntil(XSession& s, int timeoutMs, const std::function<bool()>& done) {
  return s.WaitUntil(done, timeoutMs / 1000.0);
}

std::string MakePrivateDir(const std::string& tag) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
  std::string pattern = base + "/quindo-soak-" + tag + "-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};
  chmod(pattern.c_str(), 0700);
  return pattern;
}

void RemoveTree(const std::string& dir) {
  if (!dir.empty()) nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string Output(const Process& process) { return process.Stdout() + process.Stderr(); }

std::vector<XWindow> ViewableClientWindows(XSession& s, const std::string& wmClass) {
  std::vector<XWindow> out;
  for (const Window window : s.Windows(true)) {
    const std::string name = s.ClassName(window);
    if (!name.empty() && (wmClass.empty() || name == wmClass)) out.push_back(window);
  }
  return out;
}

XWindow WaitForWindowOf(XSession& s, pid_t pid, const std::string& wmClass, int timeoutMs) {
  XWindow found = 0;
  PollUntil(s, timeoutMs, [&] {
    for (const XWindow w : ViewableClientWindows(s, wmClass)) {
      if (s.Pid(w) == pid) {
        found = w;
        return true;
      }
    }
    return false;
  });
  return found;
}

std::vector<Rgb> Pixels(XSession& s, XWindow w, const Rect& r) {
  return s.Capture(w, r.x, r.y, r.w, r.h).pixels;
}

namespace {

void ToRoot(XSession& s, XWindow window, int x, int y, int* rootX, int* rootY) {
  Window child = 0;
  XTranslateCoordinates(s.display(), window, s.root(), x, y, rootX, rootY, &child);
}

}  // namespace

void MovePointer(XSession& s, XWindow window, int x, int y) {
  int rx = 0, ry = 0;
  ToRoot(s, window, x, y, &rx, &ry);
  s.MoveTo(rx, ry);
}

void Click(XSession& s, XWindow window, int x, int y, int button) {
  int rx = 0, ry = 0;
  ToRoot(s, window, x, y, &rx, &ry);
  s.Click(rx, ry, static_cast<unsigned>(button));
}

void ClickHere(XSession& s, int button) {
  XTestFakeButtonEvent(s.display(), static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(s.display(), static_cast<unsigned>(button), False, CurrentTime);
  XSync(s.display(), False);
}

bool OfferSelection(XSession& s, const std::string& utf8) {
  s.OfferSelection(utf8, true);
  s.OfferSelection(utf8, false);
  return XGetSelectionOwner(s.display(), XA_PRIMARY) != None &&
         XGetSelectionOwner(s.display(), XInternAtom(s.display(), "CLIPBOARD", False)) != None;
}

int ServeSelection(XSession& s, int timeoutMs, int wantData) {
  const int before = s.SelectionTextsServed();
  PollUntil(s, timeoutMs,
            [&] { return wantData > 0 && s.SelectionTextsServed() - before >= wantData; });
  return s.SelectionTextsServed() - before;
}

bool Iconify(XSession& s, XWindow window, int timeoutMs) {
  s.Iconify(window);
  return PollUntil(s, timeoutMs, [&] { return !s.Viewable(window); });
}

bool Restore(XSession& s, XWindow window, int timeoutMs) {
  if (s.HasWindowManager()) {
    s.Activate(window);
    if (PollUntil(s, timeoutMs / 2, [&] { return s.Viewable(window); })) return true;
  }
  XMapWindow(s.display(), window);
  XSync(s.display(), False);
  return PollUntil(s, timeoutMs, [&] { return s.Viewable(window); });
}

void CoverAndUncover(XSession& s, XWindow window, int x, int y, int w, int h) {
  int rx = 0, ry = 0;
  ToRoot(s, window, x, y, &rx, &ry);
  const Window cover = s.MapCover(rx, ry, w, h);
  s.Unmap(cover);
  XDestroyWindow(s.display(), cover);
  XSync(s.display(), False);
}

bool Inside(const Rect& r, int x, int y) {
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

bool OnAControl(int x, int y) {
  for (const Rect& f : kFields) {
    if (Inside(f, x, y)) return true;
  }
  if (Inside(kVcButton, x, y)) return true;
  for (int n = 1; n <= 7; ++n) {
    if (Inside(FactorButton(n), x, y)) return true;
  }
  return false;
}

// "cyan", "yellow" or "red" when the sample of the score box is one plain band colour.
std::string ScoreBoxColour(XSession& s, XWindow w) {
  const std::vector<Rgb> px = Pixels(s, w, kScoreSample);
  if (px.empty()) return "unreadable";
  for (const Rgb& p : px) {
    if (!(p == px[0])) return "mixed";
  }
  if (px[0] == Rgb{0, 255, 255}) return "cyan";
  if (px[0] == Rgb{255, 255, 0}) return "yellow";
  if (px[0] == Rgb{255, 0, 0}) return "red";
  char text[48];
  std::snprintf(text, sizeof text, "rgb(%d,%d,%d)", px[0].r, px[0].g, px[0].b);
  return text;
}

bool IsBand(const std::string& colour) {
  return colour == "cyan" || colour == "yellow" || colour == "red";
}

// What the band of one result line (x 220..379) holds besides the panel colour.
Ink LineInk(XSession& s, XWindow w, int y) {
  Ink ink;
  for (const Rgb& p : Pixels(s, w, Rect{220, y, 160, 20})) {
    if (p == Rgb{245, 245, 245}) continue;
    if (p.r > 160 && p.g < 110 && p.b < 110) {
      ++ink.red;
    } else if (p.b > 160 && p.r < 110 && p.g < 110) {
      ++ink.blue;
    } else if (p.r < 90 && p.g < 90 && p.b < 90) {
      ++ink.dark;
    } else {
      ++ink.other;
    }
  }
  return ink;
}

std::string Show(const Ink& ink) {
  return "red " + std::to_string(ink.red) + ", blue " + std::to_string(ink.blue) + ", dark " +
         std::to_string(ink.dark) + ", other " + std::to_string(ink.other);
}

// "red", "blue" (a percentage of that colour with the black volume), "black" (a mark only),
// "none" (the panel colour only) or "mixed".
std::string Describe(const Ink& ink) {
  if (ink.red + ink.blue + ink.dark + ink.other == 0) return "none";
  if (ink.dark > 0 && ink.red > 0 && ink.blue == 0) return "red";
  if (ink.dark > 0 && ink.blue > 0 && ink.red == 0) return "blue";
  if (ink.dark > 0 && ink.red == 0 && ink.blue == 0) return "black";
  return "mixed";
}

bool Start(XSession& s, const std::vector<std::string>& prefix,
           const std::vector<std::string>& args, int timeoutMs, Instance* in, std::string* why) {
  in->dir = MakePrivateDir("run");
  std::vector<std::string> argv = prefix;
  argv.push_back(TheOptions().quindo);
  argv.insert(argv.end(), args.begin(), args.end());
  const std::string program = argv.front();
  argv.erase(argv.begin());
  in->process = s.Launch(program, argv, {{"XDG_RUNTIME_DIR", in->dir}});
  in->window = WaitForWindowOf(s, in->process.pid(), "NORMAL0", timeoutMs);
  if (in->window == 0) {
    *why = "no NORMAL0 window of pid " + std::to_string(in->process.pid()) + " (" +
           in->process.DescribeExit() + "); log: " + Output(in->process).substr(0, 2000);
    return false;
  }
  std::string colour;
  if (!PollUntil(s, timeoutMs, [&] { return IsBand(colour = ScoreBoxColour(s, in->window)); })) {
    *why = "the score box was never drawn (it shows " + colour + ")";
    return false;
  }
  return true;
}

// Asks the window to close and waits for the process; true when it ended with exit code 0.
bool Close(XSession& s, Instance* in, int timeoutMs) {
  s.AskToClose(in->window);
  PollUntil(s, timeoutMs, [&] {
    if (!in->process.Running()) return true;
    const std::vector<XWindow> boxes = MessageBoxes(s, *in);
    if (!boxes.empty()) CloseMessageBox(s, boxes[0], kAnswerTimeoutMs);
    return false;
  });
  return in->process.WaitExit(0) == 0;
}

void Discard(Instance* in) {
  in->process = Process();
  RemoveTree(in->dir);
}

std::vector<XWindow> MessageBoxes(XSession& s, const Instance& in) {
  std::vector<XWindow> boxes;
  for (const XWindow w : ViewableClientWindows(s, "")) {
    if (w == in.window) continue;
    if (s.Pid(w) == in.process.pid() || s.TransientFor(w).value_or(0) == in.window)
      boxes.push_back(w);
  }
  return boxes;
}

bool WaitForMessageBox(XSession& s, const Instance& in, int timeoutMs, XWindow* box) {
  return PollUntil(s, timeoutMs, [&] {
    const std::vector<XWindow> boxes = MessageBoxes(s, in);
    if (boxes.empty()) return false;
    *box = boxes[0];
    return true;
  });
}

// Enter in the box, as the user would; true once it is gone.
bool CloseMessageBox(XSession& s, XWindow box, int timeoutMs) {
  s.GiveFocus(box);
  // The toolkit hands the keys to its modal box whichever of its windows has the focus; the
  // wait only lets a window manager that does move the focus finish first.
  PollUntil(s, 1000, [&] { return s.HasFocus(box); });
  s.KeyNamed("Return", false);
  return PollUntil(s, timeoutMs, [&] { return !s.Viewable(box); });
}

bool ChangesFrom(XSession& s, XWindow w, const Rect& r, const std::vector<Rgb>& before,
                 int timeoutMs) {
  return PollUntil(s, timeoutMs, [&] {
    const std::vector<Rgb> now = Pixels(s, w, r);
    return !now.empty() && now != before;
  });
}

// The program answers: two presses on row 7's surface switch that factor and switch it back,
// and the row shows first something else, then exactly what it showed before.
bool Answers(XSession& s, const Instance& in, std::string* why) {
  MovePointer(s, in.window, 370, 470);  // away from any earlier press: no double click
  const Rect area = RowLabel(7);
  const std::vector<Rgb> before = Pixels(s, in.window, area);
  if (before.empty()) {
    *why = "row 7 cannot be read";
    return false;
  }
  Click(s, in.window, 20, 285, 1);
  if (!ChangesFrom(s, in.window, area, before, kAnswerTimeoutMs)) {
    *why = "a press on row 7 was not answered";
    return false;
  }
  Click(s, in.window, 300, 290, 1);
  if (!PollUntil(s, kAnswerTimeoutMs, [&] { return Pixels(s, in.window, area) == before; })) {
    *why = "a second press on row 7 did not bring back its first drawing";
    return false;
  }
  return true;
}

std::string ReportFor(XSession& s, const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{"--report=json"};
  argv.insert(argv.end(), args.begin(), args.end());
  Process report = s.Launch(TheOptions().quindo, argv, {{"XDG_RUNTIME_DIR", dir}});
  if (report.WaitExit(kExitTimeoutMs / 1000.0) != 0) return "report " + report.DescribeExit();
  return report.Stdout();
}

// A log with each line cut to `width` bytes (a command line may be 100 000 characters long).
std::string ClipLines(const std::string& text, std::size_t width, std::size_t limit) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size() && out.size() < limit) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::size_t length = end - start;
    out += text.substr(start, std::min(length, width));
    if (length > width) out += "...";
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string Printable(const std::string& bytes, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && out.size() < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (out.size() >= limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::vector<AbsurdLine> AbsurdLines() {
  const std::vector<std::string> keys{"/Sex=F", "/Age=70", "/Setake=165.5", "/VC=2800"};
  auto withFiller = [&](std::size_t fillerBytes) {
    std::vector<std::string> args{std::string(fillerBytes, 'z')};
    args.insert(args.end(), keys.begin(), keys.end());
    return args;
  };
  const std::string digits400(400, '9');
  std::string decimal400 = "1";
  while (decimal400.size() < 400) decimal400 += "234567890";
  decimal400.resize(400);
  return {
      {"one argument of 100 000 characters", {std::string(100000, 'x')}, false},
      {"a line of 100 000 characters ending in the keys", withFiller(100000 - 40), true},
      {"keys after the 255th character", withFiller(300), true},
      {"three values of 400 digits",
       {"/Age=" + digits400, "/Setake=" + decimal400, "/VC=" + digits400},
       false},
      {"one value of 400 digits", {"/Age=70", "/Setake=" + digits400, "/VC=2800"}, false},
      {"&H with 30 digits",
       {"/Sex=M", "/Age=70", "/Setake=170", "/VC=&H123456789ABCDEF0123456789ABCDE"},
       false},
      {"&H with 30 digits in every field",
       {"/Age=&HFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "/Setake=&h000000000000000000000000000001",
        "/VC=&H7FFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
       false},
      {"/Setake= with twenty digits",
       {"/Age=70", "/Setake=12345678901234567890", "/VC=2800"},
       false},
      {"bytes neither UTF-8 nor cp932",
       {"\xFF\xFE\xFD", "/Sex=\xFF", "/Age=7\x81", "/Setake=\x80\xA0\xFD\xFE\xFF",
        "/VC=\xEF\x80\x81\xFF\x81"},
       false},
      {"a cp932 lead byte before every blank",
       {"/Age=70\x81", "/Setake=165\x9F", "/VC=2800\xE0", "\x81"},
       false},
      {"every key empty", {"/Sex=", "/Age=", "/Setake=", "/VC="}, false},
  };
}

void WindowSoak::StartServer(bool withWindowManager) {
  session_ = std::make_unique<XSession>(1920, 1080);
  ASSERT_TRUE(session_->ok()) << "Xvfb did not start (or has no XTEST): "
                              << ReadWholeFile(session_->directory() + "/xvfb.err");
  if (withWindowManager) {
    ASSERT_TRUE(session_->StartWindowManager())
        << "openbox did not start: " << ReadWholeFile(session_->directory() + "/openbox.err");
  }
}

}  // namespace quindo::soak

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  quindo::soak::Options& options = quindo::soak::TheOptions();
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--quindo=", 0) == 0) options.quindo = arg.substr(9);
    if (arg.rfind("--valgrind=", 0) == 0) options.valgrind = arg.substr(11);
    if (arg.rfind("--suppressions=", 0) == 0) options.suppressions = arg.substr(15);
  }
  if (options.quindo.empty()) {
    std::fprintf(stderr, "usage: %s --quindo=PATH [--valgrind=PATH --suppressions=FILE]\n",
                 argv[0]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
