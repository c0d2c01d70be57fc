// Seeded random event sequences on the headless window. A reference model of the handlers runs
// each event first and says what the window must then hold and show; the program then gets the
// same event, and after every event (also those delivered while a message box is open) its
// measurements, field texts, choices, boxes and surface must be the model's.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/built_in_spline_table.h"
#include "input/command_line.h"
#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "risk/risk_model.h"
#include "shell_fixture.h"
#include "vc/spline_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo::testing {
namespace {

constexpr std::uint32_t kFirstSeed = 20240501;
constexpr int kSequences = 3000;
constexpr int kShortestSequence = 8;
constexpr int kLongestSequence = 80;
constexpr int kDeepestBox = 3;     // boxes open at once while the handler still delivers events
constexpr int kMostBoxEvents = 4;  // events delivered while one box is open
constexpr int kFailingSequencesShown = 3;

constexpr std::array<int, 3> kFieldIds = {IDC_AGE_EDIT, IDC_HEIGHT_EDIT, IDC_VC_EDIT};

struct Range {
  double low, high;
};
// Age 17 to 95 years, height 100 to 272 cm, VC 1000 to 15000 mL, both ends included.
constexpr std::array<Range, 3> kRanges = {{{17, 95}, {100, 272}, {1000, 15000}}};

const std::array<std::string, 3> kMessages = {
    "17-95\x8D\xCB\x82\xC5\x82\xB7",  // 17-95才です
    "100-272cm\x82\xC5\x82\xB7",      // 100-272cmです
    "1000-15000 \x82\xC5\x82\xB7",    // 1000-15000 です
};
const std::array<std::string, 3> kCaptions = {
    "\x94\x4E\x97\xEE",  // 年齢
    "\x90\x67\x92\xB7",  // 身長
    "VC",
};

int FieldIndex(int id) {
  for (std::size_t i = 0; i < kFieldIds.size(); ++i) {
    if (kFieldIds[i] == id) return static_cast<int>(i);
  }
  return -1;
}
bool IsField(int id) { return FieldIndex(id) >= 0; }
// The slot of a field's value and text; callers pass field ids only.
std::size_t Slot(int id) { return static_cast<std::size_t>(std::max(0, FieldIndex(id))); }
bool IsButton(int id) { return id >= IDC_VC_CALC_BUTTON && id <= kLastFactorButtonId; }
bool IsControl(int id) { return id >= IDC_AGE_EDIT && id <= kLastFactorButtonId; }

bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// The factor whose row takes a press at client y: rows 40 apart, the upper half of each.
int RowOfPress(int y) {
  const int y16 = static_cast<std::int16_t>(static_cast<std::uint16_t>(y));
  const int n = static_cast<int>(std::floor(y16 / 40.0));
  if (n < 1 || n > kFactorCount) return 0;
  const int half = static_cast<int>(std::floor(y16 / 20.0));
  return half % 2 == 0 ? n : 0;
}

// Characters as the edit control splits typed text: a cp932 lead byte takes the byte after it.
std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const bool twoBytes =
        ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) && i + 1 < text.size();
    const std::size_t length = twoBytes ? 2 : 1;
    out.push_back(text.substr(i, length));
    i += length;
  }
  return out;
}
// The measurement fields take digits and the decimal point from the keyboard, the full-width
// ones (cp932 0x82 0x4F..0x58, "．" 0x81 0x44 and "。" 0x81 0x42) as ASCII; empty when refused.
std::string TypedDigit(std::string_view c) {
  if (c.size() == 1) return (c[0] >= '0' && c[0] <= '9') || c[0] == '.' ? std::string(c) : "";
  const auto trail = static_cast<unsigned char>(c[1]);
  if (c[0] == '\x82' && trail >= 0x4F && trail <= 0x58) {
    return std::string(1, static_cast<char>('0' + (trail - 0x4F)));
  }
  if (c[0] == '\x81' && (trail == 0x44 || trail == 0x42)) return ".";
  return "";
}

// --- Events -----------------------------------------------------------------------------------

enum class Kind {
  Click,
  Focus,
  FocusNothing,
  Type,
  Paste,
  ReplaceTyped,
  ReplacePasted,
  Press,
  DoubleClick,
  Expose
};

struct Event {
  Kind kind = Kind::Expose;
  int id = 0;
  int x = 0, y = 0;
  std::string text;
};

std::string Shown(std::string_view text) {
  std::string out = "\"";
  const std::size_t shown = std::min<std::size_t>(text.size(), 48);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  out += "\"";
  if (shown < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string Describe(const Event& e) {
  switch (e.kind) {
    case Kind::Click:
      return "ClickButton(" + std::to_string(e.id) + ")";
    case Kind::Focus:
      return "FocusField(" + std::to_string(e.id) + ")";
    case Kind::FocusNothing:
      return "FocusNothing()";
    case Kind::Type:
      return "TypeText(" + std::to_string(e.id) + ", " + Shown(e.text) + ")";
    case Kind::Paste:
      return "PasteText(" + std::to_string(e.id) + ", " + Shown(e.text) + ")";
    case Kind::ReplaceTyped:
      return "ReplaceText(" + std::to_string(e.id) + ", " + Shown(e.text) + ", typed)";
    case Kind::ReplacePasted:
      return "ReplaceText(" + std::to_string(e.id) + ", " + Shown(e.text) + ", pasted)";
    case Kind::Press:
      return "PressAt(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
    case Kind::DoubleClick:
      return "DoubleClickAt(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
    case Kind::Expose:
      return "Expose()";
  }
  return "?";
}

void Deliver(headless::HeadlessBackend& ui, const Event& e) {
  switch (e.kind) {
    case Kind::Click:
      ui.ClickButton(e.id);
      return;
    case Kind::Focus:
      ui.FocusField(e.id);
      return;
    case Kind::FocusNothing:
      ui.FocusNothing();
      return;
    case Kind::Type:
      ui.TypeText(e.id, e.text);
      return;
    case Kind::Paste:
      ui.PasteText(e.id, e.text);
      return;
    case Kind::ReplaceTyped:
      ui.ReplaceText(e.id, e.text, true);
      return;
    case Kind::ReplacePasted:
      ui.ReplaceText(e.id, e.text, false);
      return;
    case Kind::Press:
      ui.PressAt(e.x, e.y);
      return;
    case Kind::DoubleClick:
      ui.DoubleClickAt(e.x, e.y);
      return;
    case Kind::Expose:
      ui.Expose();
      return;
  }
}

// --- Random texts and events --------------------------------------------------------------------

class Dice {
 public:
  explicit Dice(std::uint32_t seed) : rng_(seed) {
    constexpr std::array<int, 4> kTidiness = {20, 60, 85, 95};
    tidiness = Pick(kTidiness);
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
  }

  // The share of texts, in percent, that hold a value their field accepts; the rest are odd.
  int tidiness = 50;

 private:
  std::mt19937 rng_;
};

std::string Digits(Dice& dice, int count, bool leadingNonZero) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += static_cast<char>('0' + dice.Between(i == 0 && leadingNonZero ? 1 : 0, 9));
  }
  return out;
}

// A value that its field accepts, sometimes with a decimal.
std::string GoodValue(Dice& dice, int field) {
  const Range range = kRanges[static_cast<std::size_t>(field)];
  std::string text =
      std::to_string(dice.Between(static_cast<int>(range.low), static_cast<int>(range.high)));
  if (dice.Chance(25)) text += "." + Digits(dice, dice.Between(1, 2), false);
  return text;
}

const std::array<std::string_view, 26> kEdgeValues = {
    "16",    "17",     "95",      "96",    "99",    "100",   "272",       "273",    "999",
    "1000",  "15000",  "15001",   "0",     "1",     "0.5",   "0.99",      "95.5",   "94.99",
    "16.99", "272.01", "170.5.2", "1.2.3", "00045", "045.0", "1000.0001", "14999.9"};
const std::array<std::string_view, 20> kShapes = {
    "-45",   "+170", "4.5.6", ".",   "..",  "4.",  ".5",   "*.",   "*.5",   "5*.5",
    "12*.5", "**",   "***",   "1e3", "1E3", "45 ", "\t45", " 170", "1,000", "3000cc"};
const std::array<std::string_view, 8> kHexForms = {
    "&H1F", "&h1f", "&HFF", "&O17", "&H", "&H-1", "&HFFFFFFFFFFFFFFFF", "&HZ"};
const std::array<std::string_view, 14> kOddBytes = {"\x82",  // a lead byte alone
                                                    "\xFF",     "\x80", "\xA0", "\xFD",
                                                    "\xB1\xB2",  // half-width katakana
                                                    "\x8D\xCB",  // 才
                                                    "\x81\x40",  // ideographic space
                                                    "\x81\x7C",  // －
                                                    "\x81\x7B",  // ＋
                                                    "\x81\x44",  // ．
                                                    "\x82\x35",  // a lead byte before a digit
                                                    "\xFC\xFC", "\xE0"};

std::string FullWidthDigits(Dice& dice, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += '\x82';
    out += static_cast<char>(0x4F + dice.Between(0, 9));  // ０..９
  }
  return out;
}

std::string OneToken(Dice& dice, int field) {
  if (dice.Chance(dice.tidiness)) return GoodValue(dice, field);
  const int roll = dice.Between(35, 100);
  if (roll <= 48) return std::string(dice.Pick(kEdgeValues));
  if (roll <= 56) return Digits(dice, dice.Between(0, 8), false);
  if (roll <= 62) return FullWidthDigits(dice, dice.Between(1, 4));
  if (roll <= 70) return std::string(dice.Pick(kShapes));
  if (roll <= 74)
    return dice.Chance(50) ? std::string(dice.Pick(kHexForms)) : "&H" + Digits(dice, 30, true);
  if (roll <= 77) return Digits(dice, 400, true);
  if (roll <= 80) {
    const std::string zeros(310, '0');
    switch (dice.Between(0, 3)) {
      case 0:
        return zeros;
      case 1:
        return "1" + zeros;
      case 2:
        return "0." + zeros + "1";
      default:
        return zeros + GoodValue(dice, field);
    }
  }
  if (roll <= 86) return "";
  return std::string(dice.Pick(kOddBytes));
}

std::string RandomText(Dice& dice, int field) {
  std::string text = OneToken(dice, field);
  if (dice.Chance(12)) text += OneToken(dice, field);
  return text;
}

std::string RandomCommandLine(Dice& dice) {
  std::vector<std::string> keys;
  if (dice.Chance(60)) {
    constexpr std::array<std::string_view, 6> kSexes = {"M", "F", "m", "Male", "", "1"};
    keys.push_back("/Sex=" + std::string(dice.Pick(kSexes)));
  }
  constexpr std::array<std::string_view, 3> kKeys = {"/Age=", "/Setake=", "/VC="};
  for (int field = 0; field < 3; ++field) {
    if (dice.Chance(70))
      keys.push_back(std::string(kKeys[static_cast<std::size_t>(field)]) + RandomText(dice, field));
  }
  for (std::size_t i = keys.size(); i > 1; --i) {
    const int other = dice.Between(0, static_cast<int>(i) - 1);
    std::swap(keys[i - 1], keys[static_cast<std::size_t>(other)]);
  }
  std::string line = "/usr/bin/quindo";
  if (dice.Chance(15)) line += " " + std::string(300, 'x');  // the keys start past the 255th byte
  for (const std::string& key : keys) line += " " + key;
  return line;
}

int PressY(Dice& dice) {
  const int roll = dice.Between(1, 100);
  if (roll <= 45) return dice.Between(0, 519);
  if (roll <= 92) {
    // The edges of the factor bands, and of the score box and result lines below them.
    const int n = dice.Between(1, 8);
    constexpr std::array<int, 4> kOffsets = {-1, 0, 19, 20};
    if (n == 8) {
      constexpr std::array<int, 8> kBelow = {300, 319, 320, 339, 340, 380, 410, 440};
      return dice.Pick(kBelow);
    }
    return 40 * n + dice.Pick(kOffsets);
  }
  constexpr std::array<int, 7> kOutside = {-1, -20, -41, 65535, 65536 + 40, 32767, 40000};
  return dice.Pick(kOutside);
}

// One event as a user (or, while a box is open, the window system) might deliver it; texts go
// mostly to the field that has the focus.
Event RandomEvent(Dice& dice, int focus, bool insideBox) {
  Event e;
  const int roll = dice.Between(1, 100);
  const int field = dice.Between(0, 2);
  const int textTarget =
      IsField(focus) && dice.Chance(75) ? focus : kFieldIds[static_cast<std::size_t>(field)];
  const int exposeShare = insideBox ? 25 : 8;
  if (roll <= exposeShare) {
    e.kind = Kind::Expose;
  } else if (roll <= exposeShare + 18) {
    e.kind = Kind::Click;
    e.id = dice.Between(IDC_AGE_EDIT, kLastFactorButtonId);
  } else if (roll <= exposeShare + 31) {
    e.kind = Kind::Focus;
    e.id = dice.Chance(92) ? kFieldIds[static_cast<std::size_t>(field)]
                           : dice.Between(IDC_AGE_LABEL, IDC_HEIGHT_LABEL);
  } else if (roll <= exposeShare + 35) {
    e.kind = Kind::FocusNothing;
  } else if (roll <= exposeShare + 45) {
    e.kind = Kind::Type;
  } else if (roll <= exposeShare + 52) {
    e.kind = Kind::Paste;
  } else if (roll <= exposeShare + 63) {
    e.kind = Kind::ReplaceTyped;
  } else if (roll <= exposeShare + 74) {
    e.kind = Kind::ReplacePasted;
  } else if (roll <= exposeShare + 88) {
    e.kind = Kind::Press;
  } else {
    e.kind = Kind::DoubleClick;
  }
  switch (e.kind) {
    case Kind::Type:
    case Kind::Paste:
    case Kind::ReplaceTyped:
    case Kind::ReplacePasted:
      e.id = textTarget;
      if (dice.Chance(dice.tidiness / 2)) {
        // A user entering a value over the old one; a typed decimal point is refused.
        e.kind = dice.Chance(50) ? Kind::ReplaceTyped : Kind::ReplacePasted;
        const Range range = kRanges[Slot(textTarget)];
        e.text = e.kind == Kind::ReplacePasted
                     ? GoodValue(dice, FieldIndex(textTarget))
                     : std::to_string(
                           dice.Between(static_cast<int>(range.low), static_cast<int>(range.high)));
      } else {
        e.text = RandomText(dice, FieldIndex(textTarget));
      }
      break;
    case Kind::Press:
    case Kind::DoubleClick:
      e.x = dice.Between(-10, 400);
      e.y = PressY(dice);
      break;
    default:
      break;
  }
  return e;
}

// --- The model ----------------------------------------------------------------------------------

enum class FieldState { Unchecked, Checked, Rejecting };

struct Box {
  std::string text, caption;
};

struct ExpectedLines {
  bool cleared = true;
  VcResultLineTexts lines;
};

struct Snapshot {
  std::array<std::string, 3> texts;
  std::array<double, 3> measurements{};
  std::array<int, kFactorCount> choices{};
  std::array<FieldState, 3> states{};
  int focus = 0;
  int openBoxes = 0;
  std::size_t boxCount = 0;
  ExpectedLines lines;
};

// What the program is told to do while one box is open, and what it must hold then.
struct BoxScript {
  Box box;
  Snapshot atOpen;
  std::vector<std::pair<Event, Snapshot>> events;
};

const RiskFactorTable& Factors() {
  static const RiskFactorTable table = MakeRiskFactorTable();
  return table;
}

// The handlers as the window is meant to behave, on plain values, with the backend's focus
// rules. Message boxes draw their events from the dice and leave them on the tape for the run
// of the program.
class Model {
 public:
  Model(Dice& dice, std::vector<std::string>& trace) : dice_(dice), trace_(trace) {}

  void Start(const std::string& commandLine) {
    texts_ = {"**", "***", "***"};
    measurements_ = {0, 0, 0};
    states_.fill(FieldState::Unchecked);
    for (std::size_t i = 0; i < choices_.size(); ++i) choices_[i] = Factors().factors[i].choice;
    const CommandLinePrefill prefill = ParseCommandLine(commandLine + ' ');
    if (prefill.sexChoice) choices_[0] = *prefill.sexChoice;
    const std::array<const std::optional<PrefillValue>*, 3> values = {&prefill.age, &prefill.height,
                                                                      &prefill.vc};
    accepted_.fill(std::nullopt);
    for (std::size_t i = 0; i < 3; ++i) {
      if (!*values[i]) continue;
      measurements_[i] = (*values[i])->value;
      texts_[i] = AsAFieldHoldsIt((*values[i])->text);
      // A prefilled value feeds a result only when the field's check reads the same from it.
      const double checked = TextToNumber(KeepDigitsAndPoints(texts_[i]));
      if (checked == measurements_[i] && InRange(i, checked))
        accepted_[i] = Accepted{checked, texts_[i]};
    }
    Refresh();  // the first repaint
  }

  void Run(const Event& e, int depth) {
    trace_.push_back(std::string(static_cast<std::size_t>(2 * depth), ' ') + Describe(e));
    switch (e.kind) {
      case Kind::Click:
        if (!IsButton(e.id)) return;
        MoveFocus(e.id);
        if (e.id == IDC_VC_CALC_BUTTON) {
          for (int field = 0; field < 3; ++field) Check(field);
          Refresh();
        } else {
          FactorSwitched(FactorForButton(e.id));
        }
        return;
      case Kind::Focus:
        if (IsField(e.id)) MoveFocus(e.id);
        return;
      case Kind::FocusNothing:
        MoveFocus(0);
        return;
      case Kind::Type:
        if (!FocusForInput(e.id)) return;
        for (const std::string_view c : Characters(e.text)) {
          if (TypedDigit(c).empty()) continue;
          Text(e.id) += TypedDigit(c);
          Edited(e.id);
        }
        return;
      case Kind::Paste:
        if (FocusForInput(e.id) && !e.text.empty()) {
          Text(e.id) += e.text;
          Edited(e.id);
        }
        return;
      case Kind::ReplaceTyped: {
        if (!FocusForInput(e.id)) return;
        std::string kept;
        for (const std::string_view c : Characters(e.text)) {
          kept += TypedDigit(c);
        }
        if (kept.empty() && !e.text.empty()) return;  // every key refused: the text stays
        Text(e.id) = kept;
        Edited(e.id);
        return;
      }
      case Kind::ReplacePasted:
        if (FocusForInput(e.id)) {
          Text(e.id) = e.text;
          Edited(e.id);
        }
        return;
      case Kind::Press:
      case Kind::DoubleClick:  // the second press is a double-click message, not handled
        if (const int n = RowOfPress(e.y); n != 0) FactorSwitched(n);
        return;
      case Kind::Expose:
        Refresh();
        return;
    }
  }

  Snapshot Snap() const {
    Snapshot s;
    s.texts = texts_;
    s.measurements = measurements_;
    s.choices = choices_;
    s.states = states_;
    s.focus = focus_;
    s.openBoxes = openBoxes_;
    s.boxCount = boxes_.size();
    s.lines = lines_;
    return s;
  }

  std::vector<BoxScript>& Tape() { return tape_; }
  int EventsRun() const { return eventsRun_; }
  void CountEvent() { ++eventsRun_; }

 private:
  std::string& Text(int id) { return texts_[Slot(id)]; }

  struct Accepted {
    double value;
    std::string text;
  };

  static bool InRange(std::size_t i, double value) {
    return value >= kRanges[i].low && value <= kRanges[i].high;
  }

  // The user's edit: the field's value feeds no result until it is checked again.
  void Edited(int id) {
    accepted_[Slot(id)] = std::nullopt;
    lines_ = ExpectedLines{};
  }

  void FactorSwitched(int n) {
    if (n < 1 || n > kFactorCount) return;
    int& choice = choices_[static_cast<std::size_t>(n - 1)];
    choice = choice == 1 ? 0 : 1;
    if (n == 1) Refresh();
  }

  bool FocusForInput(int id) {
    if (!IsField(id)) return false;
    if (focus_ != id) MoveFocus(id);
    return focus_ == id;
  }

  // The backend's focus move: the field that loses the focus is left (its check may open a box
  // whose events move the focus again), then the target gains it.
  void MoveFocus(int target) {
    for (int round = 0; round < 32; ++round) {
      if (focus_ == target) return;
      const int old = focus_;
      focus_ = 0;
      if (IsField(old)) {
        Check(FieldIndex(old));
        Refresh();
        continue;
      }
      if (!IsControl(target)) return;
      focus_ = target;
      if (IsField(target)) Read(FieldIndex(target));
      return;
    }
  }

  void Read(int field) {
    std::string& text = texts_[static_cast<std::size_t>(field)];
    const std::string clean = NormaliseFieldText(text);
    if (clean != text) text = AsAFieldHoldsIt(clean);  // the shell sets the field only then
    const auto i = static_cast<std::size_t>(field);
    measurements_[i] = text.empty() ? 0 : TextToNumber(text);
    states_[i] = FieldState::Unchecked;
    // A rewrite of an accepted text takes its value out of the results at once.
    if (accepted_[i] && (accepted_[i]->text != text || accepted_[i]->value != measurements_[i])) {
      accepted_[i] = std::nullopt;
      lines_ = ExpectedLines{};
    }
  }

  void Check(int field) {
    const auto i = static_cast<std::size_t>(field);
    accepted_[i] = std::nullopt;
    texts_[i] = KeepDigitsAndPoints(texts_[i]);
    const double value = TextToNumber(texts_[i]);
    measurements_[i] = value;
    if (value < 1) {
      measurements_[i] = 0;
    } else if (!InRange(i, value)) {
      states_[i] = FieldState::Rejecting;
      lines_ = ExpectedLines{};  // no line stays beside a rejected value while its box is open
      OpenBox(field);
      measurements_[i] = 0;
    } else {
      accepted_[i] = Accepted{value, texts_[i]};
    }
    states_[i] = FieldState::Checked;
  }

  void OpenBox(int field) {
    boxes_.push_back(
        {kMessages[static_cast<std::size_t>(field)], kCaptions[static_cast<std::size_t>(field)]});
    ++openBoxes_;
    const int focusBefore = focus_;
    MoveFocus(0);
    const std::size_t script = tape_.size();
    tape_.push_back(BoxScript{boxes_.back(), Snap(), {}});
    trace_.push_back(std::string(static_cast<std::size_t>(2 * openBoxes_ - 2), ' ') + "  box " +
                     std::to_string(script) + " open (" + Shown(boxes_.back().caption) + ")");
    if (openBoxes_ <= kDeepestBox) {
      const int count = dice_.Between(0, kMostBoxEvents);
      for (int k = 0; k < count; ++k) {
        const Event e = RandomEvent(dice_, focus_, /*insideBox=*/true);
        Run(e, openBoxes_);
        CountEvent();
        tape_[script].events.emplace_back(e, Snap());
      }
    }
    --openBoxes_;
    if (IsControl(focusBefore)) MoveFocus(focusBefore);
  }

  // Lines only from values the checks accepted, while the fields show the texts they came from.
  void Refresh() {
    for (std::size_t i = 0; i < 3; ++i) {
      if (!accepted_[i] || accepted_[i]->text != texts_[i] ||
          accepted_[i]->value != measurements_[i]) {
        lines_ = ExpectedLines{};
        return;
      }
    }
    const double product = (measurements_[0] * measurements_[1]) * measurements_[2];
    if (product == 0 || std::isnan(product)) {  // NaN: an infinite value times a missing one
      lines_ = ExpectedLines{};
      return;
    }
    Measurements m;
    m.age = measurements_[0];
    m.height = measurements_[1];
    m.vc = measurements_[2];
    lines_.cleared = false;
    lines_.lines = VcResultLines(m, ComputeVcPredictions(m, choices_[0], BuiltInSplineTable()));
  }

 private:
  Dice& dice_;
  std::vector<std::string>& trace_;
  std::array<std::string, 3> texts_;
  std::array<double, 3> measurements_{};
  std::array<int, kFactorCount> choices_{};
  std::array<FieldState, 3> states_{};
  std::array<std::optional<Accepted>, 3> accepted_;
  int focus_ = 0;
  int openBoxes_ = 0;
  std::vector<Box> boxes_;
  ExpectedLines lines_;
  std::vector<BoxScript> tape_;
  int eventsRun_ = 0;
};

// --- What the program holds and shows, against the model ----------------------------------------

std::string ColourName(COLORREF colour) {
  switch (colour) {
    case kRed:
      return "red";
    case kBlue:
      return "blue";
    case kBlack:
      return "black";
    case kWhite:
      return "white";
    case kCyan:
      return "cyan";
    case kYellow:
      return "yellow";
    default:
      return "colour " + std::to_string(colour);
  }
}

std::string Quoted(const std::optional<headless::VisibleText>& t) {
  return t ? Shown(t->text) + " in " + ColourName(t->colour) : "nothing";
}

void ExpectText(const headless::HeadlessBackend& ui, int x, int y, const std::string& text,
                COLORREF colour, int bkMode, std::string& faults) {
  const auto shown = ui.TextAt(x, y);
  if (shown && shown->text == text && shown->colour == colour && shown->bkMode == bkMode) return;
  faults += "  at (" + std::to_string(x) + ", " + std::to_string(y) + ") want " + Shown(text) +
            " in " + ColourName(colour) + ", shown " + Quoted(shown) + "\n";
}

void ExpectNoText(const headless::HeadlessBackend& ui, int x, int y, std::string& faults) {
  const auto shown = ui.TextAt(x, y);
  if (!shown) return;
  faults += "  at (" + std::to_string(x) + ", " + std::to_string(y) + ") want nothing, shown " +
            Quoted(shown) + "\n";
}

std::string Faults(const headless::HeadlessBackend& ui, const Snapshot& want) {
  std::string faults;
  const std::array<double, 3> held = {appState.measurements.age, appState.measurements.height,
                                      appState.measurements.vc};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!SameDouble(held[i], want.measurements[i])) {
      faults += "  measurement " + std::to_string(i) + " is " + NumberToText(held[i]) +
                ", the model has " + NumberToText(want.measurements[i]) + "\n";
    }
    if (want.states[i] == FieldState::Checked && held[i] != 0 &&
        !(held[i] >= kRanges[i].low && held[i] <= kRanges[i].high)) {
      faults += "  measurement " + std::to_string(i) + " is " + NumberToText(held[i]) +
                " after its check: neither 0 nor inside its range\n";
    }
    const headless::ControlRecord* field = ui.Control(kFieldIds[i]);
    const std::string text = field ? field->text : std::string("<no field>");
    if (text != want.texts[i]) {
      faults += "  field " + std::to_string(kFieldIds[i]) + " shows " + Shown(text) +
                ", the model has " + Shown(want.texts[i]) + "\n";
    }
  }
  for (int n = 1; n <= kFactorCount; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    const int choice = appState.riskFactors.factors[i].choice;
    if (choice != want.choices[i]) {
      faults += "  factor " + std::to_string(n) + " has choice " + std::to_string(choice) +
                ", the model has " + std::to_string(want.choices[i]) + "\n";
    }
    const std::string label(Factors().factors[i].optionLabel[choice == 1 ? 1 : 0]);
    ExpectText(ui, 250, 40 * n, label + "           ", choice == 1 ? kRed : kBlue, OPAQUE, faults);
  }
  if (ui.FocusedControl() != want.focus) {
    faults += "  the focus is on " + std::to_string(ui.FocusedControl()) + ", the model has " +
              std::to_string(want.focus) + "\n";
  }
  if (ui.MessageBoxOpen() != (want.openBoxes > 0)) {
    faults += std::string("  a message box is ") + (ui.MessageBoxOpen() ? "open" : "closed") +
              ", the model has " + std::to_string(want.openBoxes) + " open\n";
  }
  if (ui.MessageBoxes().size() != want.boxCount) {
    faults += "  " + std::to_string(ui.MessageBoxes().size()) +
              " message boxes shown, the model has " + std::to_string(want.boxCount) + "\n";
  }
  if (!ui.MainWindowExists() || ui.QuitCode().has_value()) faults += "  the window has gone\n";
  if (ui.PaintPending()) faults += "  a paint is pending\n";

  // The total in its band's colours, from the program's own score and from the model's choices.
  const int total = TotalScore(appState.riskFactors);
  int modelTotal = 0;
  for (std::size_t i = 0; i < want.choices.size(); ++i) {
    if (want.choices[i] == 1) modelTotal += static_cast<int>(Factors().factors[i].points);
  }
  if (total != modelTotal) {
    faults += "  TotalScore is " + std::to_string(total) + ", the choices give " +
              std::to_string(modelTotal) + "\n";
  }
  // The band is the risk table's (its thresholds are checked in risk_model_test.cpp); what the
  // window must show for each band is the model's.
  const ScoreBand band = ClassifyScore(modelTotal);
  const COLORREF box = band == ScoreBand::High ? kRed : band == ScoreBand::Mid ? kYellow : kCyan;
  const COLORREF digits = band == ScoreBand::High  ? kWhite
                          : band == ScoreBand::Mid ? kBlue
                                                   : kBlack;
  if (const auto shownBox = ui.FillColourAt(250, 327); shownBox != box) {
    faults += "  the score box is " + (shownBox ? ColourName(*shownBox) : "unfilled") +
              ", the total " + std::to_string(total) + " wants " + ColourName(box) + "\n";
  }
  ExpectText(ui, 250, 320, std::to_string(total), digits, TRANSPARENT, faults);

  // The result lines: exactly those of the measurements and sex of the last refresh.
  for (std::size_t i = 0; i < kVcLineY.size(); ++i) {
    const int y = kVcLineY[i];
    if (want.lines.cleared) {
      ExpectNoText(ui, 220, y, faults);
      ExpectNoText(ui, 280, y, faults);
      continue;
    }
    const VcLineText& line = want.lines.lines[i];
    if (line.computed) {
      ExpectText(ui, 220, y, line.percentText, line.percentColour, OPAQUE, faults);
      ExpectText(ui, 280, y, line.volumeText, kBlack, OPAQUE, faults);
    } else {
      ExpectText(ui, 220, y, line.markText, kBlack, OPAQUE, faults);
      ExpectNoText(ui, 280, y, faults);
    }
  }
  // Independently of the model: a drawn line is the line of the texts the fields show now, read
  // the way their checks read them; when a text does not read as an accepted value, no line.
  {
    Measurements shownValues;
    bool allAccepted = true;
    std::array<double*, 3> slots = {&shownValues.age, &shownValues.height, &shownValues.vc};
    for (std::size_t i = 0; i < 3; ++i) {
      const headless::ControlRecord* field = ui.Control(kFieldIds[i]);
      const CheckedReading reading =
          ReadAsChecked(static_cast<MeasurementField>(i), field ? field->text : std::string());
      allAccepted = allAccepted && reading.verdict == RangeVerdict::Accept;
      *slots[i] = reading.value;
    }
    const auto shownLines = VcResultLines(
        shownValues, ComputeVcPredictions(shownValues, appState.riskFactors.factors[0].choice,
                                          BuiltInSplineTable()));
    for (std::size_t i = 0; i < kVcLineY.size(); ++i) {
      const auto drawn = ui.TextAt(220, kVcLineY[i]);
      if (!drawn) continue;
      const VcLineText& line = shownLines[i];
      const std::string& expected = line.computed ? line.percentText : line.markText;
      if (!allAccepted || drawn->text != expected) {
        faults += "  the line at y " + std::to_string(kVcLineY[i]) + " shows " +
                  Shown(drawn->text) +
                  (allAccepted ? ", the fields' texts give " + Shown(expected)
                               : ", but a field's text is not an accepted value") +
                  "\n";
      }
    }
  }
  // Nothing else is drawn anywhere.
  for (const headless::VisibleText& t : ui.VisibleTexts()) {
    const bool row = t.x == 250 && t.y % 40 == 0 && t.y >= 40 && t.y <= 280;
    const bool totalText = t.x == 250 && t.y == 320;
    const bool line = (t.x == 220 || t.x == 280) &&
                      std::find(kVcLineY.begin(), kVcLineY.end(), t.y) != kVcLineY.end();
    if (!row && !totalText && !line) {
      faults += "  a stray text " + Shown(t.text) + " at (" + std::to_string(t.x) + ", " +
                std::to_string(t.y) + ")\n";
    }
  }
  return faults;
}

std::string BoxFaults(const headless::MessageBoxRecord& shown, const Box& want) {
  std::string faults;
  if (shown.text != want.text || shown.caption != want.caption) {
    faults += "  the box says " + Shown(shown.text) + " / " + Shown(shown.caption) +
              ", the model has " + Shown(want.text) + " / " + Shown(want.caption) + "\n";
  }
  if (shown.owner != appState.mainWindow) faults += "  the box is not owned by the main window\n";
  if (shown.style != MB_OK) faults += "  the box style is " + std::to_string(shown.style) + "\n";
  return faults;
}

// --- The run -----------------------------------------------------------------------------------

struct Totals {
  int sequences = 0;
  long events = 0;
  long boxes = 0;
  long boxEvents = 0;
  int failing = 0;
};

class PropertyTest : public ShellTest {
 protected:
  // One seeded sequence; an empty text when the program did everything the model did.
  std::string RunSequence(std::uint32_t seed, Totals& totals) {
    Dice dice(seed);
    std::vector<std::string> trace;
    Model model(dice, trace);

    headless::Options options;
    if (dice.Chance(25)) options.commandLine = RandomCommandLine(dice);
    trace.push_back("start with " + Shown(options.commandLine));
    if (Start(options) != StartOutcome::Running) return "the window did not start\n";
    model.Start(options.commandLine);

    std::string fault;
    const auto failed = [&](const std::string& where, const std::string& faults) {
      if (fault.empty()) {
        fault = "seed " + std::to_string(seed) + ", " + where + ":\n" + faults + "events:\n";
        for (const std::string& line : trace) fault += "  " + line + "\n";
      }
    };
    if (const std::string f = Faults(ui(), model.Snap()); !f.empty()) failed("after start-up", f);

    std::size_t nextScript = 0;
    ui().SetMessageBoxHandler([&](const headless::MessageBoxRecord& record) {
      ++totals.boxes;
      if (!fault.empty()) return;
      if (nextScript >= model.Tape().size()) {
        failed("a message box the model did not open", "  " + Shown(record.text) + "\n");
        return;
      }
      const std::size_t index = nextScript++;
      const BoxScript script = model.Tape()[index];
      const std::string where = "box " + std::to_string(index);
      if (std::string f = BoxFaults(record, script.box) + Faults(ui(), script.atOpen); !f.empty()) {
        failed(where + " just opened", f);
        return;
      }
      for (std::size_t k = 0; k < script.events.size() && fault.empty(); ++k) {
        Deliver(ui(), script.events[k].first);
        ++totals.boxEvents;
        if (const std::string f = Faults(ui(), script.events[k].second); !f.empty()) {
          failed("after " + Describe(script.events[k].first) + " inside " + where, f);
        }
      }
    });

    const int length = dice.Between(kShortestSequence, kLongestSequence);
    for (int step = 0; step < length && fault.empty(); ++step) {
      const Event e = RandomEvent(dice, model.Snap().focus, /*insideBox=*/false);
      const std::size_t scriptsBefore = model.Tape().size();
      model.Run(e, 0);
      model.CountEvent();
      nextScript = scriptsBefore;
      Deliver(ui(), e);
      if (!fault.empty()) break;
      if (nextScript != model.Tape().size()) {
        failed("after " + Describe(e), "  the model opened " +
                                           std::to_string(model.Tape().size() - scriptsBefore) +
                                           " message boxes, the program " +
                                           std::to_string(nextScript - scriptsBefore) + "\n");
        break;
      }
      if (const std::string f = Faults(ui(), model.Snap()); !f.empty()) {
        failed("after " + Describe(e), f);
      }
    }
    totals.events += model.EventsRun();

    ui().SetMessageBoxHandler(nullptr);
    ui().RequestClose();
    if (fault.empty()) {
      std::string f;
      if (ui().MainWindowExists()) f += "  the window is still there\n";
      if (ui().QuitCode() != 0) f += "  the quit code is not 0\n";
      if (RunMessageLoop() != 0) f += "  the message loop did not end with 0\n";
      if (!f.empty()) failed("after closing", f);
    }
    return fault;
  }
};

TEST_F(PropertyTest, RandomEventSequencesKeepTheWindowTrueToItsState) {
  const auto began = std::chrono::steady_clock::now();
  Totals totals;
  for (int i = 0; i < kSequences; ++i) {
    const std::uint32_t seed = kFirstSeed + static_cast<std::uint32_t>(i);
    ++totals.sequences;
    const std::string fault = RunSequence(seed, totals);
    if (fault.empty()) continue;
    ADD_FAILURE() << fault;
    if (++totals.failing >= kFailingSequencesShown) break;
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  RecordProperty("sequences", totals.sequences);
  RecordProperty("events", static_cast<int>(totals.events));
  std::cout << "[ property ] " << totals.sequences << " sequences from seed " << kFirstSeed << ", "
            << totals.events << " events (" << totals.boxEvents << " of them while one of "
            << totals.boxes << " message boxes was open), " << totals.failing << " failing, in "
            << seconds << " s\n";
}

}  // namespace
}  // namespace quindo::testing
