// The soak: seeded random real events (clicks, keys, pastes, double clicks, covers, minimising)
// on the real window under openbox for about a minute; it neither crashes nor hangs, answers
// presses throughout, and its resident memory does not grow after a warm-up.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <random>

#include "tests/soak/soak_support.h"

namespace quindo::soak {
namespace {

const std::vector<std::string>& PasteTexts() {
  static const std::vector<std::string> texts{
      "170cm",
      "\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90",  // "１７０"
      "45",
      "4000",
      "-12.5",
      "+3",
      "1.2.3",
      "170.5.2",
      "0.5",
      "95.5",
      "&H1F",
      "&h7fffffff",
      "1e308",
      "1E400",
      std::string(400, '9'),
      "\xE5\xB9\xB4\xE9\xBD\xA2",              // "年齢"
      "\xEF\xBC\xB6\xEF\xBC\xA3(cc)",          // "ＶＣ(cc)"
      "\xEF\xBD\xB1\xEF\xBD\xB2\xEF\xBD\xB3",  // half-width katakana
      "\xE2\x91\xA0\xE2\x91\xA1",              // circled digits
      "\xC3\xA9\xF0\x9F\x98\x80",              // a Latin letter and an emoji, not in cp932
      " 17 ",
      "*.5",
      "12*.5",
      "\t99\n",
      "",
      std::string("7\0008", 3),
      "0x10",
      "１.５cm"};
  return texts;
}

const std::vector<std::string>& KeyNames() {
  static const std::vector<std::string> keys{
      "0",         "1",         "2",      "3",    "4",          "5",        "6",
      "7",         "8",         "9",      "0",    "1",          "2",        "3",
      "4",         "5",         "6",      "7",    "8",          "9",        "period",
      "minus",     "plus",      "a",      "H",    "ampersand",  "asterisk", "space",
      "BackSpace", "BackSpace", "Delete", "Left", "Right",      "Home",     "End",
      "Tab",       "Return",    "Escape", "KP_5", "KP_Decimal", "KP_Enter", "Up",
      "Down",      "Insert"};
  return keys;
}

enum class EventKind {
  FactorButton,
  PanelPress,
  FieldClick,
  VcButton,
  Key,
  ControlKey,
  PasteKey,
  PasteMiddle,
  DoubleClick,
  OtherButton,
  Motion,
  Uncover,
  Iconify,
};

const char* NameOf(EventKind k) {
  switch (k) {
    case EventKind::FactorButton:
      return "factor button";
    case EventKind::PanelPress:
      return "press on the surface";
    case EventKind::FieldClick:
      return "click into a field";
    case EventKind::VcButton:
      return "%VC button";
    case EventKind::Key:
      return "key";
    case EventKind::ControlKey:
      return "Ctrl+key";
    case EventKind::PasteKey:
      return "paste with Ctrl+V";
    case EventKind::PasteMiddle:
      return "paste with the middle button";
    case EventKind::DoubleClick:
      return "double click";
    case EventKind::OtherButton:
      return "right button or wheel";
    case EventKind::Motion:
      return "pointer motion";
    case EventKind::Uncover:
      return "cover and uncover";
    case EventKind::Iconify:
      return "minimise and restore";
  }
  return "?";
}

struct Soak {
  XSession* session = nullptr;
  Instance* in = nullptr;
  std::mt19937 random;
  bool windowManager = false;
  std::map<std::string, int> tally;
  std::map<std::string, double> sendMs;
  int events = 0;
  int boxesClosed = 0;
  int boxEventsLeft = -1;  // events still to send while a box is open; -1: none open
  int pastesServed = 0;
  int clicksLeftOut = 0;           // presses that would have landed on a message box's frame
  int boxesWhileMinimised = 0;     // boxes raised by a field left as the window was minimised
  std::deque<std::string> recent;  // the last events, for a failure's message
  std::string failure;
};

int Uniform(Soak* soak, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(soak->random);
}

void Note(Soak* soak, const std::string& what) {
  soak->recent.push_back(std::to_string(soak->events) + ": " + what);
  if (soak->recent.size() > 25) soak->recent.pop_front();
}

std::string Recent(const Soak& soak) {
  std::string out;
  for (const std::string& r : soak.recent) out += "\n  " + r;
  return out;
}

void SurfacePoint(Soak* soak, int* x, int* y) {
  do {
    if (Uniform(soak, 0, 1) == 0) {
      *y = 40 * Uniform(soak, 1, 7) + Uniform(soak, 0, 19);
      *x = Uniform(soak, 0, 1) == 0 ? Uniform(soak, 0, 59) : Uniform(soak, 208, kClientWidth - 1);
    } else {
      *x = Uniform(soak, 0, kClientWidth - 1);
      *y = Uniform(soak, 0, kClientHeight - 1);
    }
  } while (OnAControl(*x, *y));
}

void PointIn(Soak* soak, const Rect& r, int* x, int* y) {
  *x = r.x + Uniform(soak, 1, r.w - 2);
  *y = r.y + Uniform(soak, 1, r.h - 2);
}

// A press on an open message box's frame starts the window manager's move, which under
// XTEST never ends and keeps the pointer and keyboard grabbed; presses meant for the main
// window that would land there are left out (the box itself is closed with Enter).
bool ClickClear(Soak* soak, int x, int y, int button) {
  XSession& s = *soak->session;
  int mx = 0, my = 0, mw = 0, mh = 0;
  if (!s.ClientGeometry(soak->in->window, &mx, &my, &mw, &mh)) return false;
  for (const XWindow box : MessageBoxes(s, *soak->in)) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    if (!s.ClientGeometry(box, &bx, &by, &bw, &bh)) continue;
    constexpr int kFrame = 32;  // title bar and borders
    const Rect frame{bx - mx - kFrame, by - my - kFrame, bw + 2 * kFrame, bh + 2 * kFrame};
    if (Inside(frame, x, y)) {
      ++soak->clicksLeftOut;
      return false;
    }
  }
  Click(s, soak->in->window, x, y, button);
  return true;
}

void Paste(Soak* soak, const std::string& text, bool middle) {
  XSession& s = *soak->session;
  if (!OfferSelection(*soak->session, text)) {
    soak->failure = "could not take the selections";
    return;
  }
  if (middle) {
    int x = 0, y = 0;
    PointIn(soak, kFields[static_cast<std::size_t>(Uniform(soak, 0, 2))], &x, &y);
    if (!ClickClear(soak, x, y, 2)) return;
  } else {
    s.KeyNamed("v", true);
  }
  // A paste where the focus is not in a field asks for nothing; do not wait long for it.
  soak->pastesServed += ServeSelection(*soak->session, 60, 1);
}

EventKind PickKind(Soak* soak) {
  struct Weighted {
    EventKind kind;
    int weight;
  };
  static const Weighted table[] = {
      {EventKind::FactorButton, 13}, {EventKind::PanelPress, 14}, {EventKind::FieldClick, 14},
      {EventKind::VcButton, 4},      {EventKind::Key, 34},        {EventKind::ControlKey, 3},
      {EventKind::PasteKey, 4},      {EventKind::PasteMiddle, 3}, {EventKind::DoubleClick, 2},
      {EventKind::OtherButton, 2},   {EventKind::Motion, 3},      {EventKind::Uncover, 2},
      {EventKind::Iconify, 1},
  };
  int total = 0;
  for (const Weighted& w : table) total += w.weight;
  int pick = Uniform(soak, 0, total - 1);
  for (const Weighted& w : table) {
    if (pick < w.weight) return w.kind;
    pick -= w.weight;
  }
  return EventKind::Key;
}

// The window repaints what a real expose uncovered: the score box shows a band colour again.
void ExpectRepaint(Soak* soak, const char* after) {
  XSession& s = *soak->session;
  if (!MessageBoxes(s, *soak->in).empty()) return;  // a box may lie over the score box
  std::string seen;
  if (!PollUntil(s, kAnswerTimeoutMs,
                 [&] { return IsBand(seen = ScoreBoxColour(s, soak->in->window)); })) {
    soak->failure =
        std::string("the score box was not repainted after ") + after + " (it shows " + seen + ")";
  }
}

// Returns once the program has handled every event sent before and each message box it raised
// meanwhile is on screen: a covered corner of its panel is repainted (it repaints under a modal
// box too, and its boxes sit centred over it), then every other window of its is viewable.
bool Settle(Soak* soak) {
  XSession& s = *soak->session;
  const Instance& in = *soak->in;
  if (s.Viewable(in.window)) {
    CoverAndUncover(s, in.window, 0, 0, 8, 8);
    const Rect corner{2, 2, 4, 4};
    if (!PollUntil(s, kAnswerTimeoutMs, [&] {
          const std::vector<Rgb> px = Pixels(s, in.window, corner);
          return !px.empty() && std::all_of(px.begin(), px.end(), [](const Rgb& p) {
            return p == Rgb{245, 245, 245};
          });
        })) {
      return false;
    }
  }
  return PollUntil(s, kAnswerTimeoutMs, [&] {
    for (const XWindow w : s.ClientWindows(in.process.pid())) {
      if (w != in.window && !s.Viewable(w)) return false;
    }
    return true;
  });
}

bool CloseAllBoxes(Soak* soak) {
  XSession& s = *soak->session;
  for (int round = 0; round < 10; ++round) {
    if (!Settle(soak)) return false;
    const std::vector<XWindow> boxes = MessageBoxes(s, *soak->in);
    if (boxes.empty()) return true;
    if (!CloseMessageBox(s, boxes[0], kAnswerTimeoutMs)) return false;
    ++soak->boxesClosed;
  }
  return MessageBoxes(s, *soak->in).empty();
}

std::string BoxesText(const Soak& soak) {
  std::string out;
  XSession& s = *soak.session;
  for (const XWindow box : MessageBoxes(s, *soak.in)) {
    char ids[80];
    std::snprintf(ids, sizeof ids, " (0x%lx, transient for 0x%lx; main 0x%lx)", box,
                  s.TransientFor(box).value_or(0), soak.in->window);
    out += "; message box \"" + s.Title(box) + "\"" + ids + " " + s.DescribeState(box);
  }
  return out;
}

// A right-click on the surface opens its menu (modal while it shows); the user dismisses it
// with Escape, as the soak does, and the window takes input again.
void DismissSurfaceMenu(Soak* soak, const std::vector<XWindow>& before) {
  XSession& s = *soak->session;
  std::optional<XWindow> menu;
  const auto fresh = [&] {
    for (const XWindow w : s.StackingOrder()) {
      if (std::find(before.begin(), before.end(), w) == before.end() && s.Viewable(w)) menu = w;
    }
    return menu.has_value();
  };
  if (!s.WaitUntil(fresh, 15.0)) {
    soak->failure = "the right-click menu of the surface did not open";
    return;
  }
  s.KeyNamed("Escape", false);
  if (!s.WaitUntil([&] { return !s.Viewable(*menu); }, 15.0)) {
    soak->failure = "the right-click menu stayed open after Escape";
  }
}

void SendEvent(Soak* soak, EventKind kind) {
  XSession& s = *soak->session;
  const XWindow w = soak->in->window;
  int x = 0, y = 0;
  std::string what = NameOf(kind);
  switch (kind) {
    case EventKind::FactorButton: {
      const int n = Uniform(soak, 1, 7);
      PointIn(soak, FactorButton(n), &x, &y);
      ClickClear(soak, x, y, 1);
      what += " " + std::to_string(n);
      break;
    }
    case EventKind::PanelPress:
      SurfacePoint(soak, &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::FieldClick:
      PointIn(soak, kFields[static_cast<std::size_t>(Uniform(soak, 0, 2))], &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::VcButton:
      PointIn(soak, kVcButton, &x, &y);
      ClickClear(soak, x, y, 1);
      break;
    case EventKind::Key: {
      const std::string& key = KeyNames()[static_cast<std::size_t>(
          Uniform(soak, 0, static_cast<int>(KeyNames().size()) - 1))];
      s.KeyNamed(key, false);
      what += " " + key;
      break;
    }
    case EventKind::ControlKey: {
      static const char* const keys[] = {"a", "c", "x", "z", "e", "k", "u"};
      const char* key = keys[Uniform(soak, 0, 6)];
      s.KeyNamed(key, true);
      what += std::string(" ") + key;
      break;
    }
    case EventKind::PasteKey:
    case EventKind::PasteMiddle: {
      const std::string& text = PasteTexts()[static_cast<std::size_t>(
          Uniform(soak, 0, static_cast<int>(PasteTexts().size()) - 1))];
      Paste(soak, text, kind == EventKind::PasteMiddle);
      what += " \"" + Printable(text, 24) + "\"";
      break;
    }
    case EventKind::DoubleClick:
      if (Uniform(soak, 0, 1) == 0) {
        SurfacePoint(soak, &x, &y);
      } else {
        PointIn(soak, FactorButton(Uniform(soak, 1, 7)), &x, &y);
      }
      if (ClickClear(soak, x, y, 1)) ClickHere(s, 1);
      break;
    case EventKind::OtherButton: {
      static const int buttons[] = {3, 4, 5};
      SurfacePoint(soak, &x, &y);
      const int b = buttons[Uniform(soak, 0, 2)];
      // A box that an earlier event raises takes the click instead of the surface: with the right
      // button the menu is expected, so the program settles first and any such box is seen.
      if (b == 3 && !Settle(soak)) {
        soak->failure = "the program did not settle before a right-click";
        break;
      }
      const std::vector<XWindow> before = s.StackingOrder();
      const bool boxOpen = !MessageBoxes(s, *soak->in).empty();
      if (ClickClear(soak, x, y, b) && b == 3 && !boxOpen) DismissSurfaceMenu(soak, before);
      what += " " + std::to_string(b);
      break;
    }
    case EventKind::Motion:
      MovePointer(s, w, Uniform(soak, 0, kClientWidth - 1), Uniform(soak, 0, kClientHeight - 1));
      break;
    case EventKind::Uncover: {
      x = Uniform(soak, 0, kScoreBox.x);
      y = Uniform(soak, 0, kScoreBox.y);
      CoverAndUncover(s, w, x, y, kScoreBox.x + kScoreBox.w - x + Uniform(soak, 0, 80),
                      kScoreBox.y + kScoreBox.h - y + Uniform(soak, 0, 120));
      Note(soak, what);
      ExpectRepaint(soak, "a cover was taken away");
      return;
    }
    case EventKind::Iconify:
      Note(soak, what);
      if (!Iconify(s, w, kAnswerTimeoutMs)) {
        soak->failure = "the window manager did not minimise the window: " + s.DescribeState(w) +
                        BoxesText(*soak);
        return;
      }
      // Losing the focus leaves the field that had it, whose check may raise its box over the
      // minimised window; openbox restores no window whose modal box is open, so Enter first.
      if (PollUntil(s, 200, [&] { return !MessageBoxes(s, *soak->in).empty(); })) {
        if (!CloseAllBoxes(soak)) {
          soak->failure = "a message box raised by minimising stayed open" + BoxesText(*soak);
          return;
        }
        ++soak->boxesWhileMinimised;
      }
      if (!Restore(s, w, kAnswerTimeoutMs)) {
        soak->failure =
            "the window did not come back from minimised: " + s.DescribeState(w) + BoxesText(*soak);
        return;
      }
      // The manager hands the focus back a moment later; keys sent before then go nowhere.
      PollUntil(s, kAnswerTimeoutMs, [&] { return s.HasFocus(w); });
      ExpectRepaint(soak, "restoring from minimised");
      return;
  }
  if (x != 0 || y != 0) what += " at " + std::to_string(x) + "," + std::to_string(y);
  Note(soak, what);
}

// After each event: the process runs; an open message box stays open for a few more events,
// then Enter closes it.
void Follow(Soak* soak) {
  XSession& s = *soak->session;
  if (!soak->in->process.Running()) {
    soak->failure = "the process ended during the soak: " + soak->in->process.DescribeExit();
    return;
  }
  ServeSelection(*soak->session, 0, 0);
  const std::vector<XWindow> boxes = MessageBoxes(s, *soak->in);
  if (boxes.empty()) {
    soak->boxEventsLeft = -1;
    return;
  }
  if (soak->boxEventsLeft < 0) soak->boxEventsLeft = Uniform(soak, 0, 3);
  if (soak->boxEventsLeft-- > 0) return;
  Note(soak, "Enter in the message box \"" + s.Title(boxes[0]) + "\"");
  if (!CloseMessageBox(s, boxes[0], kAnswerTimeoutMs)) {
    soak->failure = "Enter did not close the message box \"" + s.Title(boxes[0]) +
                    "\"; main window " + s.DescribeState(soak->in->window) + BoxesText(*soak);
    return;
  }
  ++soak->boxesClosed;
  soak->boxEventsLeft = -1;
}

void Step(Soak* soak, EventKind kind, int intervalMs) {
  // A window whose modal box is open takes no input, its minimise button included; and
  // without a window manager nothing minimises.
  if (kind == EventKind::Iconify &&
      (!soak->windowManager || !MessageBoxes(*soak->session, *soak->in).empty())) {
    kind = EventKind::Uncover;
  }
  const auto start = std::chrono::steady_clock::now();
  const auto next = start + std::chrono::milliseconds(intervalMs);
  SendEvent(soak, kind);
  ++soak->events;
  ++soak->tally[NameOf(kind)];
  const auto sent = std::chrono::steady_clock::now();
  soak->sendMs[NameOf(kind)] += std::chrono::duration<double, std::milli>(sent - start).count();
  if (soak->failure.empty()) Follow(soak);
  while (std::chrono::steady_clock::now() < next) ServeSelection(*soak->session, 2, 0);
}

int SoakSeconds() {
  const char* text = std::getenv("QUINDO_SOAK_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 60;
  return seconds > 0 ? seconds : 60;
}

unsigned SoakSeed() {
  const char* text = std::getenv("QUINDO_SOAK_SEED");
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20250105u;
}

TEST_F(WindowSoak, ThousandsOfRandomEventsNeitherCrashNorHangNorGrow) {
  ASSERT_NO_FATAL_FAILURE(StartServer(true));
  constexpr long kGrowthBoundKiB = 2048;
  constexpr int kIntervalMs = 10;
  constexpr int kWarmUpEvents = 400;
  constexpr int kEventsPerCheck = 250;
  const unsigned seed = SoakSeed();
  const int seconds = SoakSeconds();

  Instance in;
  std::string why;
  ASSERT_TRUE(Start(S(), {}, {"/Sex=M", "/Age=70", "/Setake=165.5", "/VC=2800"}, kStartTimeoutMs,
                    &in, &why))
      << why;
  const long rssStart = in.process.RssKib();
  const auto begin = std::chrono::steady_clock::now();

  Soak soak;
  soak.session = &S();
  soak.in = &in;
  soak.random.seed(seed);
  soak.windowManager = S().HasWindowManager();
  // The warm-up meets every paste text, a message box, an expose and a minimise once, so that
  // caches the toolkit fills once are full before the memory is measured.
  Click(S(), in.window, kAgeField.x + 20, kAgeField.y + 13, 1);
  for (const std::string& text : PasteTexts()) {
    const auto sent = std::chrono::steady_clock::now();
    Paste(&soak, text, false);
    soak.sendMs[NameOf(EventKind::PasteKey)] +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
    Note(&soak, "warm-up paste \"" + Printable(text, 24) + "\"");
    ++soak.events;
    ++soak.tally[NameOf(EventKind::PasteKey)];
    Follow(&soak);
  }
  Click(S(), in.window, kVcButton.x + 40, kVcButton.y + 11, 1);
  Step(&soak, EventKind::Uncover, kIntervalMs);
  Step(&soak, EventKind::Iconify, kIntervalMs);
  while (soak.failure.empty() && soak.events < kWarmUpEvents) {
    Step(&soak, PickKind(&soak), kIntervalMs);
  }
  ASSERT_TRUE(soak.failure.empty()) << soak.failure << "\nlast events:" << Recent(soak);
  ASSERT_TRUE(CloseAllBoxes(&soak)) << "a message box stayed open";
  ASSERT_TRUE(Answers(S(), in, &why)) << why << "\nlast events:" << Recent(soak);
  const long rssWarm = in.process.RssKib();

  int checks = 0;
  long rssPeak = rssWarm;
  while (soak.failure.empty() &&
         std::chrono::steady_clock::now() - begin < std::chrono::seconds(seconds)) {
    Step(&soak, PickKind(&soak), kIntervalMs);
    rssPeak = std::max(rssPeak, in.process.RssKib());
    if (soak.failure.empty() && soak.events % kEventsPerCheck == 0) {
      if (!CloseAllBoxes(&soak)) {
        soak.failure = "a message box stayed open";
      } else if (!Answers(S(), in, &why)) {
        soak.failure = why;
      }
      ++checks;
    }
  }
  ASSERT_TRUE(soak.failure.empty())
      << soak.failure << " (seed " << seed << ")\nlast events:" << Recent(soak)
      << "\nlog: " << Output(in.process);
  ASSERT_TRUE(CloseAllBoxes(&soak)) << "a message box stayed open";
  ASSERT_TRUE(Answers(S(), in, &why)) << why << "\nlast events:" << Recent(soak);
  ++checks;
  const long rssEnd = in.process.RssKib();
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();

  std::printf(
      "[soak] seed %u: %d random events in %.1f s (%d after the warm-up of %d), "
      "%d message boxes closed with Enter, %d pastes served, %d answer checks, "
      "%d boxes raised by minimising, %d presses left out over a box\n",
      seed, soak.events, elapsed, soak.events - kWarmUpEvents, kWarmUpEvents, soak.boxesClosed,
      soak.pastesServed, checks, soak.boxesWhileMinimised, soak.clicksLeftOut);
  for (const auto& [kind, count] : soak.tally) {
    std::printf("[soak]   %-30s %5d  (%.1f ms each)\n", kind.c_str(), count,
                soak.sendMs[kind] / count);
  }
  std::printf(
      "[soak] VmRSS: %ld KiB after start-up, %ld KiB after the warm-up, %ld KiB after "
      "the soak (peak %ld KiB); growth after the warm-up %ld KiB, bound %ld KiB\n",
      rssStart, rssWarm, rssEnd, rssPeak, rssEnd - rssWarm, kGrowthBoundKiB);
  EXPECT_GT(soak.events, 20 * seconds) << "the soak sent too few events to mean much";
  EXPECT_GT(soak.pastesServed, 0);
  EXPECT_LE(rssEnd - rssWarm, kGrowthBoundKiB) << "resident memory grew during the soak";

  EXPECT_TRUE(Close(S(), &in, kExitTimeoutMs)) << in.process.DescribeExit();
  EXPECT_EQ(ClipLines(Output(in.process), 300, 4000), "") << "quindo printed something";
  Discard(&in);
}

}  // namespace
}  // namespace quindo::soak
