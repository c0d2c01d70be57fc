// Absurd command lines: each one starts a window that survives its first repaint and a few
// events and closes with 0, and gives a text and a JSON report; every %VC text drawn is the one
// the measurements then held give, and the measurements are the ones the line asks for.
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/built_in_spline_table.h"
#include "app/report.h"
#include "input/command_line.h"
#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "platform/process_command_line.h"
#include "platform/text_encoding.h"
#include "shell_fixture.h"
#include "vc/spline_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo::testing {
namespace {

constexpr char kPath[] = "/usr/bin/quindo";

struct AbsurdLine {
  std::string name;
  std::string line;  // cp932, as GetCommandLineA gives it
};

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string ManyDigits(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char>('1' + i % 9);
  return out;
}

// The female, 70 years, 150 cm, 1500 mL patient whose three lines are known.
constexpr char kKnownKeys[] = "/Sex=F /Age=70 /Setake=150 /VC=1500";

std::vector<AbsurdLine> AbsurdLines() {
  const std::string path = kPath;
  std::vector<AbsurdLine> lines = {
      {"100000 characters without a key", path + " " + std::string(100000 - path.size() - 1, 'x')},
      {"100000 blanks, then the keys", path + std::string(100000, ' ') + kKnownKeys},
      {"100000 characters of one token, then the keys",
       path + " " + Repeat("/Age", 25000) + " " + kKnownKeys},
      {"an age of 100000 digits", path + " /Age=" + ManyDigits(100000) + " /Setake=170 /VC=4000"},
      {"a VC of 100000 characters that starts with 3000",
       path + " /Sex=M /Age=45 /Setake=170 /VC=3000" + std::string(99996, 'x')},
      {"an age of 400 digits", path + " /Sex=M /Age=" + ManyDigits(400) + " /Setake=170 /VC=4000"},
      {"a height of 400 digits", path + " /Sex=M /Age=45 /Setake=" + ManyDigits(400) + " /VC=4000"},
      {"a VC of 400 digits", path + " /Sex=M /Age=45 /Setake=170 /VC=" + ManyDigits(400)},
      {"all three of 400 digits", path + " /Age=" + ManyDigits(400) +
                                      " /Setake=" + ManyDigits(400) + " /VC=" + ManyDigits(400)},
      {"a negative VC of 400 digits", path + " /Age=45 /Setake=170 /VC=-" + ManyDigits(400)},
      {"an age of &H with 30 digits",
       path + " /Age=&H" + std::string(30, 'F') + " /Setake=170 /VC=4000"},
      {"a height of &H with 30 digits",
       path + " /Age=45 /Setake=&H123456789ABCDEF0123456789ABCDE /VC=4000"},
      {"a VC of &O with 30 digits", path + " /Age=45 /Setake=170 /VC=&O" + std::string(30, '7')},
      {"a height of twenty digits", path + " /Sex=M /Age=45 /Setake=12345678901234567890 /VC=4000"},
      {"a height of twenty nines", path + " /Age=30 /Setake=99999999999999999999 /VC=4100"},
      {"a VC of twenty digits", path + " /Age=30 /Setake=180 /VC=12345678901234567890"},
      {"a lone lead byte as each value", path + " /Sex=\x82 /Age=\x82 /Setake=\x82 /VC=\x82"},
      // clang-format off
      {"bytes that are no cp932",
       path + " /Age=\x81\x7F" "45 /Setake=\xFD\xFE\xFF /VC=\xA0\x80" "4000"},
      // clang-format on
      {"a lead byte right before each key",
       path + " \x82/Sex=M \x82/Age=45 \x82/Setake=170 \x82/VC=4000"},
      {"a line that ends in a lead byte", path + " /Age=45 /Setake=170 /VC=4000\x82"},
      // clang-format off
      {"tabs, quotes and control bytes in the values",
       path + " /Age=\t45 /Setake=\"170\" /VC=\x01\x1B" "4000"},
      // clang-format on
  };
  // Keys that begin on each side of the 255th character are all used.
  for (const std::size_t start : {250u, 254u, 255u, 256u, 257u, 300u, 5000u}) {
    const std::size_t filler = start - path.size() - 3;  // "/Sex=" then begins at `start`
    lines.push_back({"the keys starting at character " + std::to_string(start),
                     path + " " + std::string(filler, 'y') + " " + kKnownKeys});
  }
  // Arguments in bytes that are not UTF-8, turned into the command line as the program does.
  const std::vector<std::vector<std::string>> badUtf8 = {
      // clang-format off
      {"/Sex=M", "/Age=\xFF\xFE" "45", "/Setake=170", "/VC=4000"},
      {"/Age=45", "/Setake=\xC3", "/VC=\xED\xA0\x80" "4000"},  // a cut sequence, a surrogate
      {"/Age=\xC0\xAF" "45", "/Setake=\xF8\x88\x80\x80\x80", "/VC=\xE3\x81"},  // overlong, 5 bytes
      // clang-format on
      {"\xFF/Sex=M\xFF", "/Age=45\x80", "/Setake=170\xBF", "/VC=4000\xFE"},
      {"/Age=\xEF\xBC\x94\xEF\xBC\x95", "/Setake=170", "/VC=4000"},  // full-width digits
  };
  for (std::size_t i = 0; i < badUtf8.size(); ++i) {
    lines.push_back({"arguments that are no UTF-8, set " + std::to_string(i + 1),
                     BuildCommandLine("/opt/quindo app/quindo", badUtf8[i])});
  }
  return lines;
}

bool SameDouble(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

bool ValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto lead = static_cast<unsigned char>(s[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > s.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// The lines the measurements and sex that the program holds now give, when each field's text
// (cp932), read the way its check reads it, is an accepted value equal to the held one; none
// otherwise, and none when their product is 0, or NaN (an infinite value times a missing one).
std::optional<VcResultLineTexts> LinesOfHeldValues(const std::array<std::string, 3>& texts) {
  const Measurements& m = appState.measurements;
  const std::array<double, 3> held = {m.age, m.height, m.vc};
  for (std::size_t i = 0; i < 3; ++i) {
    const CheckedReading reading = ReadAsChecked(static_cast<MeasurementField>(i), texts[i]);
    if (reading.verdict != RangeVerdict::Accept || reading.value != held[i]) return std::nullopt;
  }
  const double product = (m.age * m.height) * m.vc;
  if (product == 0 || std::isnan(product)) return std::nullopt;
  return VcResultLines(
      m, ComputeVcPredictions(m, appState.riskFactors.factors[0].choice, BuiltInSplineTable()));
}

constexpr std::array<int, 3> kFieldIdsOfLines = {IDC_AGE_EDIT, IDC_HEIGHT_EDIT, IDC_VC_EDIT};

// Every text in the three result bands against what the core gives for the held values.
void ExpectLinesOfHeldValues(const headless::HeadlessBackend& ui, const std::string& when) {
  SCOPED_TRACE(when);
  std::array<std::string, 3> texts;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const headless::ControlRecord* field = ui.Control(kFieldIdsOfLines[i]);
    texts[i] = field != nullptr ? field->text : std::string();
  }
  const auto lines = LinesOfHeldValues(texts);
  for (std::size_t i = 0; i < kVcLineY.size(); ++i) {
    const int y = kVcLineY[i];
    const auto percent = ui.TextAt(220, y);
    const auto volume = ui.TextAt(280, y);
    if (!lines) {
      EXPECT_FALSE(percent.has_value()) << "y " << y << ": " << percent->text;
      EXPECT_FALSE(volume.has_value()) << "y " << y << ": " << volume->text;
      continue;
    }
    const VcLineText& line = (*lines)[i];
    ASSERT_TRUE(percent.has_value()) << "y " << y;
    if (line.computed) {
      EXPECT_EQ(percent->text, line.percentText) << "y " << y;
      EXPECT_EQ(percent->colour, line.percentColour) << "y " << y;
      ASSERT_TRUE(volume.has_value()) << "y " << y;
      EXPECT_EQ(volume->text, line.volumeText) << "y " << y;
      EXPECT_EQ(volume->colour, kBlack) << "y " << y;
    } else {
      EXPECT_EQ(percent->text, line.markText) << "y " << y;
      EXPECT_EQ(percent->colour, kBlack) << "y " << y;
      EXPECT_FALSE(volume.has_value()) << "y " << y;
    }
  }
}

// What the line's keys ask for: the values and texts of the three fields and the sex.
struct Asked {
  std::array<double, 3> values{};
  std::array<std::string, 3> texts = {"**", "***", "***"};
  int sex = 1;
};

Asked AskedBy(const std::string& line) {
  Asked asked;
  const CommandLinePrefill prefill = ParseCommandLine(line + ' ');
  if (prefill.sexChoice) asked.sex = *prefill.sexChoice;
  const std::array<const std::optional<PrefillValue>*, 3> keys = {&prefill.age, &prefill.height,
                                                                  &prefill.vc};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!*keys[i]) continue;
    asked.values[i] = (*keys[i])->value;
    asked.texts[i] = (*keys[i])->text;
  }
  return asked;
}

std::array<double, 3> Held() {
  return {appState.measurements.age, appState.measurements.height, appState.measurements.vc};
}

constexpr std::array<int, 3> kFieldIds = {IDC_AGE_EDIT, IDC_HEIGHT_EDIT, IDC_VC_EDIT};
constexpr std::array<double, 3> kLow = {17, 100, 1000};
constexpr std::array<double, 3> kHigh = {95, 272, 15000};

void ExpectZeroOrInRange(std::size_t field) {
  const double value = Held()[field];
  EXPECT_TRUE(value == 0 || (value >= kLow[field] && value <= kHigh[field]))
      << "field " << kFieldIds[field] << " holds " << NumberToText(value) << " after its check";
}

class AbsurdInputTest : public ShellTest {};

TEST_F(AbsurdInputTest, EachLineGivesAWindowThatShowsWhatItsValuesGive) {
  for (const AbsurdLine& absurd : AbsurdLines()) {
    SCOPED_TRACE(absurd.name);
    const auto began = std::chrono::steady_clock::now();
    headless::Options options;
    options.commandLine = absurd.line;
    ASSERT_EQ(Start(options), StartOutcome::Running);

    const Asked asked = AskedBy(absurd.line);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_TRUE(SameDouble(Held()[i], asked.values[i]))
          << "field " << kFieldIds[i] << ": " << NumberToText(Held()[i]) << " against "
          << NumberToText(asked.values[i]);
      EXPECT_EQ(FieldText(kFieldIds[i]), AsAFieldHoldsIt(asked.texts[i]))
          << "field " << kFieldIds[i];
    }
    EXPECT_EQ(appState.riskFactors.factors[0].choice, asked.sex);
    ExpectLinesOfHeldValues(ui(), "the first repaint");

    // Each field is entered and left; then the %VC button, the sex button, a press on the sex
    // row and a repaint. Every message box closes at once.
    for (std::size_t i = 0; i < 3; ++i) {
      ui().FocusField(kFieldIds[i]);
      ui().FocusNothing();
      ExpectZeroOrInRange(i);
      ExpectLinesOfHeldValues(ui(), "leaving field " + std::to_string(kFieldIds[i]));
    }
    ui().ClickButton(IDC_VC_CALC_BUTTON);
    for (std::size_t i = 0; i < 3; ++i) ExpectZeroOrInRange(i);
    ExpectLinesOfHeldValues(ui(), "the %VC button");
    ui().ClickButton(IDC_SEX_BUTTON);
    ExpectLinesOfHeldValues(ui(), "the sex button");
    ui().PressAt(10, 45);
    ExpectLinesOfHeldValues(ui(), "a press on the sex row");
    ui().Expose();
    ExpectLinesOfHeldValues(ui(), "a repaint");
    for (const headless::MessageBoxRecord& box : ui().MessageBoxes()) {
      EXPECT_EQ(box.owner, appState.mainWindow);
      EXPECT_EQ(box.style, MB_OK);
    }

    ui().RequestClose();
    EXPECT_FALSE(ui().MainWindowExists());
    EXPECT_EQ(ui().QuitCode(), 0);
    EXPECT_EQ(RunMessageLoop(), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_LT(seconds, 20.0) << "a line this long must not take this long";
  }
}

// The lines that the known patient's keys give wherever they stand on the line.
TEST_F(AbsurdInputTest, KeysFarOutOnALongLineAreUsed) {
  for (const AbsurdLine& absurd : AbsurdLines()) {
    if (absurd.line.find(kKnownKeys) == std::string::npos) continue;
    SCOPED_TRACE(absurd.name);
    ASSERT_EQ(Start([&] {
                headless::Options options;
                options.commandLine = absurd.line;
                return options;
              }()),
              StartOutcome::Running);
    EXPECT_EQ(appState.riskFactors.factors[0].choice, 0) << "female";
    EXPECT_EQ(Held(), (std::array<double, 3>{70, 150, 1500}));
    EXPECT_EQ(TextAt(220, 380), "  59.7 %  ");
    EXPECT_EQ(ColourOfTextAt(220, 380), kRed);
    EXPECT_EQ(TextAt(280, 380), "2510 : JRS2014");
    EXPECT_EQ(TextAt(220, 410), "  63.5 %  ");
    EXPECT_EQ(TextAt(280, 410), "2362 : JRS2001");
    EXPECT_EQ(TextAt(220, 440), "  68.0 %  ");
    EXPECT_EQ(TextAt(280, 440), "2206 : Baldwin");
  }
}

TEST_F(AbsurdInputTest, HugeValuesAreHeldAsTheyComeAndRejectedWhenChecked) {
  const auto held = [&](const std::string& keys) {
    headless::Options options;
    options.commandLine = std::string(kPath) + " " + keys;
    EXPECT_EQ(Start(options), StartOutcome::Running) << keys;
    return Held();
  };
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  EXPECT_EQ(held("/Age=" + ManyDigits(400))[0], kInfinity);
  EXPECT_EQ(held("/VC=-" + ManyDigits(400))[2], -kInfinity);
  EXPECT_EQ(held("/Setake=" + std::string(310, '0') + "170")[1], 170);
  const double twenty = held("/Setake=12345678901234567890")[1];
  EXPECT_NEAR(twenty / 12345678901234567890.0, 1.0, 1e-15);

  // The %VC button rejects each of them with its message and clears it.
  held("/Age=" + ManyDigits(400) + " /Setake=12345678901234567890 /VC=-" + ManyDigits(400));
  ui().ClickButton(IDC_VC_CALC_BUTTON);
  EXPECT_EQ(Held(), (std::array<double, 3>{0, 0, 0}));
  ASSERT_EQ(ui().MessageBoxes().size(), 3u) << "the check drops the minus: 400 digits remain";
  EXPECT_EQ(ui().MessageBoxes()[0].caption, "\x94\x4E\x97\xEE");  // 年齢
  EXPECT_EQ(ui().MessageBoxes()[1].caption, "\x90\x67\x92\xB7");  // 身長
  EXPECT_EQ(ui().MessageBoxes()[2].caption, "VC");
  for (const int y : kVcLineY) {
    EXPECT_EQ(TextAt(220, y), "") << "cleared at y " << y;
    EXPECT_EQ(TextAt(280, y), "") << "cleared at y " << y;
  }
}

nlohmann::json NumberOrName(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

TEST_F(AbsurdInputTest, EachLineGivesAReportInBothForms) {
  for (const AbsurdLine& absurd : AbsurdLines()) {
    SCOPED_TRACE(absurd.name);
    const std::string json = RunReport(ReportFormat::Json, absurd.line);
    nlohmann::json report = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    ASSERT_FALSE(report.is_discarded()) << json.substr(0, 400);
    ASSERT_TRUE(report.is_object());

    // The report ran start-up and the first repaint: appState holds that run's values.
    const Asked asked = AskedBy(absurd.line);
    const std::array<const char*, 3> names = {"age", "height", "vc"};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(report["measurements"][names[i]], NumberOrName(asked.values[i])) << names[i];
      EXPECT_EQ(report["fields"][names[i]], Cp932ToUtf8(asked.texts[i])) << names[i];
    }
    const auto lines = LinesOfHeldValues(asked.texts);
    nlohmann::json want = nlohmann::json::array();
    if (lines) {
      for (const VcLineText& line : *lines) {
        if (line.computed) {
          want.push_back({{"equation", std::string(line.name)},
                          {"percent", line.percentText},
                          {"colour", line.percentColour == kBlue ? "blue" : "red"},
                          {"volume", line.volumeText}});
        } else {
          want.push_back({{"equation", std::string(line.name)}, {"mark", line.markText}});
        }
      }
    }
    EXPECT_EQ(report["lines"], want);
    ASSERT_TRUE(report["total"].is_object());
    EXPECT_EQ(report["total"]["score"], TotalScore(appState.riskFactors));

    const std::string text = RunReport(ReportFormat::Text, absurd.line);
    EXPECT_FALSE(text.empty());
    EXPECT_TRUE(ValidUtf8(text));
    if (!lines) {
      for (const std::string_view name : {"JRS2014", "JRS2001", "Baldwin"}) {
        EXPECT_EQ(text.find(name), std::string::npos) << "a result line without a result";
      }
    } else {
      for (const VcLineText& line : *lines) {
        if (line.computed) {
          EXPECT_NE(text.find(line.percentText), std::string::npos) << line.name;
          EXPECT_NE(text.find(line.volumeText), std::string::npos) << line.name;
        } else {
          EXPECT_NE(text.find(line.markText), std::string::npos) << line.name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quindo::testing
