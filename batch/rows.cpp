#include "batch/rows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "batch/columns.h"
#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "platform/text_encoding.h"
#include "risk/risk_model.h"
#include "vc/equations.h"
#include "vc/lln.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

void AddError(std::string& errors, std::string_view error) {
  if (!errors.empty()) errors += "; ";
  errors += error;
}

// A number as spreadsheets write it "as shown": thousands separators in exact groups of three
// before the point (4,000 and 12,345.6; not 4,00 or 40,00), dropped; any other text unchanged.
std::string WithoutThousandsSeparators(const std::string& text) {
  const std::size_t point = std::min(text.find('.'), text.size());
  const std::size_t firstComma = text.find(',');
  if (firstComma == std::string::npos || firstComma == 0 || firstComma > 3 || firstComma > point) {
    return text;
  }
  std::string digits = text.substr(0, firstComma);
  for (std::size_t i = firstComma; i < point; i += 4) {
    if (text[i] != ',' || i + 4 > point) return text;
    digits.append(text, i + 1, 3);
  }
  if (text.find(',', point) != std::string::npos) return text;
  return digits + text.substr(point);
}

// A number written with a decimal comma (62,5), as where ';' separates the fields: its one comma
// made a point; any other text unchanged.
std::string WithDecimalPoint(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find_first_of(",.", comma + 1) != std::string::npos ||
      text.find('.') < comma) {
    return text;
  }
  std::string point = text;
  point[comma] = '.';
  return point;
}

// The option that a number reads as when it is 0 or 1 however written (01, 1.00, 0,0 with a
// decimal comma), or -1.
int ZeroOrOne(const BatchRun& b, std::string_view text) {
  const std::size_t point = std::min(text.find_first_of(b.decimalComma ? ".," : "."), text.size());
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = text.substr(std::min(point + 1, text.size()));
  const std::size_t lead = std::min(whole.find_first_not_of('0'), whole.size());
  if (whole.size() + part.size() == 0 || part.find_first_not_of('0') != std::string_view::npos ||
      (lead < whole.size() && whole.substr(lead) != "1")) {
    return -1;
  }
  return lead < whole.size() ? 1 : 0;
}

// The value of a measurement cell as the field's check takes it, or nothing (with the reason).
// Full-width digits and point count as their ASCII forms, and thousands separators in groups of
// three are dropped (with ';' between the fields, a comma is the decimal mark instead): what is
// left must be digits and one point, as the field's cleaning keeps.
std::optional<double> CheckMeasurement(const BatchRun& b, MeasurementField field, std::size_t index,
                                       const Cell* cell, std::string& errors) {
  const std::string_view name = kColumnNames[index].name;
  const std::string folded = cell ? FoldText(cell->utf8) : std::string();
  if (IsMissingMark(folded)) {
    AddError(errors, std::string(name) + " not given");
    return std::nullopt;
  }
  const std::string text =
      b.decimalComma ? WithDecimalPoint(folded) : WithoutThousandsSeparators(folded);
  const std::string clean = KeepDigitsAndPoints(text);
  // A text that the field's cleaning would change, or that holds a second point, would be read
  // as some other number than the one written: it is not taken.
  if (clean != text || std::count(clean.begin(), clean.end(), '.') > 1) {
    AddError(errors, std::string(name) + " '" + std::string(cell->utf8) + "' is not a number");
    return std::nullopt;
  }
  const double value = TextToNumber(clean);
  switch (CheckRange(field, value)) {
    case RangeVerdict::Accept:
      return value;
    case RangeVerdict::Clear:
      AddError(errors, std::string(name) + " not given (below 1)");
      return std::nullopt;
    case RangeVerdict::Reject:
      break;
  }
  AddError(errors, b.rangeMessages[index]);
  return std::nullopt;
}

// Factor 1's words besides its options' words, and the marks that a column asking a factor's
// question may hold: each gives its option.
struct OptionWord {
  std::string_view word;  // folded UTF-8
  int option;
};

// The sex's own words (1 is male).
constexpr std::array<OptionWord, 8> kSexWords = {{{"m", 1},
                                                  {"f", 0},
                                                  {"male", 1},
                                                  {"female", 0},
                                                  {"\xE7\x94\xB7", 1},                // 男
                                                  {"\xE5\xA5\xB3", 0},                // 女
                                                  {"\xE7\x94\xB7\xE6\x80\xA7", 1},    // 男性
                                                  {"\xE5\xA5\xB3\xE6\x80\xA7", 0}}};  // 女性

// The marks of presence and absence, REDCap's checkbox labels among them.
constexpr std::array<OptionWord, 11> kPresenceMarks = {{{"\xE6\x9C\x89\xE3\x82\x8A", 1},  // 有り
                                                        {"\xE7\x84\xA1\xE3\x81\x97", 0},  // 無し
                                                        {"\xE2\x97\x8B", 1},              // ○
                                                        {"\xC3\x97", 0},                  // ×
                                                        {"\xE9\x99\xBD\xE6\x80\xA7", 1},  // 陽性
                                                        {"\xE9\x99\xB0\xE6\x80\xA7", 0},  // 陰性
                                                        {"(+)", 1},
                                                        {"(-)", 0},
                                                        {"(\xE2\x88\x92)", 0},  // (−)
                                                        {"checked", 1},
                                                        {"unchecked", 0}}};

// The option of factor n from its cell (folded: any case, full-width forms as ASCII): 0 or 1 and
// their other spellings, a label as the window draws it or its text, in a column that asks the
// factor's question a mark of presence, or for the sex one of its words. An absent column (cell
// null) takes the option the command line gives for every row, or is an error.
std::optional<int> CheckFactor(const BatchRun& b, int n, const Cell* cell, std::string& errors) {
  const auto f = static_cast<std::size_t>(n - 1);
  const std::size_t value = kMeasurementCount + f;
  const std::string_view name = kColumnNames[value].name;
  if (!cell) {
    if (b.constant[value] >= 0) return b.constant[value];
    AddError(errors, std::string(name) + ": no column");
    return std::nullopt;
  }
  const std::string folded = FoldText(cell->utf8);
  if (folded == "0" || folded == "1") return folded[0] - '0';  // what most files hold
  if (n == 1) {
    for (const OptionWord& word : kSexWords) {
      if (folded == word.word) return word.option;
    }
  }
  for (int option = 0; option < 2; ++option) {
    for (const std::string& word : b.optionWords[f][static_cast<std::size_t>(option)]) {
      if (folded == word) return option;
    }
  }
  if (n > 1 && b.asksQuestion[value]) {
    for (const OptionWord& mark : kPresenceMarks) {
      if (folded == mark.word) return mark.option;
    }
  }
  if (const int option = ZeroOrOne(b, folded); option >= 0) return option;
  if (IsMissingMark(folded)) {
    AddError(errors, std::string(name) + " not given");
  } else {
    AddError(
        errors,
        std::string(name) + " '" + std::string(cell->utf8) + "' is not " +
            (n == 1 ? "M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "            // 男, 女
                      "\xE7\x94\xB7\xE6\x80\xA7, \xE5\xA5\xB3\xE6\x80\xA7, 1 or 0"  // 男性, 女性
                    : "0, 1 or one of its labels"));
  }
  return std::nullopt;
}

// Why an equation with its sex, age and height given has no prediction: an age outside those it
// covers (JRS2014's LLN and z-score go with it), or a prediction that is not above 0.
std::string GapReason(std::size_t e, bool male, double age) {
  const ReferenceEquation& equation = kVcEquations[e];
  const std::string name(equation.name);
  if (CoversAge(equation.coverage, male, age)) return name + ": no prediction above 0";
  const AgeSpan& span = male ? equation.coverage.men : equation.coverage.women;
  return name + (e == kJrs2014 ? " and its LLN and z-score: " : ": ") + std::string(span.words);
}

// The row's number cells, each in its own slot, as the result columns hold them: each equation's
// prediction and %VC, then JRS2014's LLN and z-score (its only cell of two decimals).
constexpr std::size_t kSlotsOfAnEquation = 2;
constexpr std::size_t PredictionSlot(std::size_t e) { return kSlotsOfAnEquation * e; }
constexpr std::size_t PercentSlot(std::size_t e) { return PredictionSlot(e) + 1; }
constexpr std::size_t kLlnSlot = PredictionSlot(kVcEquationCount);
constexpr std::size_t kZSlot = kLlnSlot + 1;
constexpr std::size_t kNumberSlots = kZSlot + 1;
constexpr std::array<int, kNumberSlots> kSlotDecimals = [] {
  std::array<int, kNumberSlots> decimals{};
  decimals.fill(1);
  decimals[kZSlot] = 2;
  return decimals;
}();
// An equation's columns: its two slots and whether its %VC is above 80 %.
static_assert(result_columns::kEachEquation.size() == kSlotsOfAnEquation + 1);

// The result cells of a row whose cells were read, from "score" to "jrs2014_z"; the reasons for
// what is missing go to `errors`.
void AppendResults(const BatchRun& b, const std::vector<Cell>& cells, std::string& errors,
                   std::string& gaps, std::string& out, BandCounts& bands) {
  const auto cellOf = [&](std::size_t index) -> const Cell* {
    const int column = b.columnOf[index];
    return column < 0 ? nullptr : &cells[static_cast<std::size_t>(column)];
  };
  constexpr std::array<MeasurementField, kMeasurementCount> kFields = {
      MeasurementField::Age, MeasurementField::Height, MeasurementField::Vc};
  std::array<std::optional<double>, kMeasurementCount> values;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    values[i] = CheckMeasurement(b, kFields[i], i, cellOf(i), errors);
  }
  RiskFactorTable table = b.startTable;
  bool allFactors = true;
  bool sexKnown = false;
  for (int n = 1; n <= kFactorCount; ++n) {
    const std::optional<int> option =
        CheckFactor(b, n, cellOf(static_cast<std::size_t>(kMeasurementCount + n - 1)), errors);
    if (option) SetChoice(table, n, *option);
    allFactors = allFactors && option.has_value();
    if (n == 1) sexKnown = option.has_value();
  }

  const char separator = b.outputSeparator;
  out += separator;
  if (allFactors) {
    const int score = TotalScore(table);
    const ScoreBand band = ClassifyScore(score);
    out += b.scoreTexts[static_cast<std::size_t>(score)];
    out += separator;
    out += ScoreBandName(band);
    ++bands[static_cast<std::size_t>(band)];
  } else {
    out += separator;
  }

  // The predictions need the sex, the age and the height; the %VC and the z-score the VC too.
  const bool predicted = sexKnown && values[0] && values[1];
  const Measurements m{values[0].value_or(0), values[1].value_or(0), values[2].value_or(0)};
  const int sex = SexChoice(table);
  const VcPredictions p = predicted ? ComputeVcPredictions(m, sex, b.splineTable) : VcPredictions{};
  // Each equation as its result line in the window: computed for a prediction above 0, the
  // percent text of FormatPercentField without its padding (FormatFixed of PercentOf), the line's
  // colour rule.
  if (predicted) {
    // A gap that no input caused: the value is outside what an equation covers.
    for (std::size_t e = 0; e < kVcEquationCount; ++e) {
      if (!(p.held[e] > 0)) AddError(gaps, GapReason(e, sex == 1, m.age));
    }
  }
  const Jrs2014Limits limits = predicted && p.held[kJrs2014] > 0
                                   ? ComputeJrs2014Limits(m, sex, p.model[kJrs2014])
                                   : Jrs2014Limits{};
  // The number cells are made into text together; a slot not shown is left empty.
  std::array<double, kNumberSlots> numbers{};
  std::array<bool, kNumberSlots> shown{};
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const double prediction = p.held[e];
    shown[PredictionSlot(e)] = prediction > 0;
    shown[PercentSlot(e)] = prediction > 0 && values[2].has_value();
    numbers[PredictionSlot(e)] = prediction;
    if (shown[PercentSlot(e)]) numbers[PercentSlot(e)] = PercentOf(m.vc, prediction);
  }
  shown[kLlnSlot] = limits.lln.has_value();
  shown[kZSlot] = limits.z.has_value();
  numbers[kLlnSlot] = limits.lln.value_or(0);
  numbers[kZSlot] = limits.z.value_or(0);
  std::array<std::string, kNumberSlots> texts;
  FormatFixedTexts(numbers.data(), kSlotDecimals.data(), numbers.size(), texts.data());
  const auto cell = [&](std::size_t slot) {
    out += separator;
    if (!shown[slot]) return;
    const std::size_t start = out.size();
    out += texts[slot];
    // Each text has one decimal point (FormatFixed of 1 or 2 decimals): a comma where the input
    // writes decimal commas.
    if (b.decimalComma)
      std::replace(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), '.', ',');
  };
  // The columns of each equation: prediction, %VC, above 80 %.
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    cell(PredictionSlot(e));
    cell(PercentSlot(e));
    out += separator;
    if (shown[PercentSlot(e)]) out += AboveEightyPercent(m.vc, p.held[e]) ? '1' : '0';
  }
  cell(kLlnSlot);
  cell(kZSlot);
  if (p.held[kJrs2014] > 0 && (!limits.lln || (values[2] && !limits.z))) {
    AddError(gaps, "JRS2014 LLN and z-score: not a finite number");
  }
}

bool AllEmpty(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& f) { return f.empty(); });
}

// "age '45yrs' is not a number" and "age '4x' is not a number" are one reason, "age is not a
// number": the quoted text (from the first quote to the last: a value may hold quotes too) is
// left out of the reason's name, and given as its value.
std::string ReasonName(std::string_view reason, std::string_view& value) {
  const std::size_t open = reason.find(" '");
  const std::size_t close = open == std::string_view::npos ? open : reason.rfind('\'');
  if (close == std::string_view::npos || close < open + 2) return std::string(reason);
  value = reason.substr(open + 2, close - open - 2);
  return std::string(reason.substr(0, open)) + std::string(reason.substr(close + 1));
}

// A value as the summary's line shows it: on one line, cut at 24 bytes (no character cut in two).
std::string ShownValue(std::string_view value) {
  constexpr std::size_t kShownBytes = 24;
  std::string shown(value.substr(0, kShownBytes));
  while (!shown.empty() && !IsValidUtf8(shown)) shown.pop_back();
  std::replace(shown.begin(), shown.end(), '\n', ' ');
  std::replace(shown.begin(), shown.end(), '\r', ' ');
  return value.size() > kShownBytes ? shown + "..." : shown;
}

void CountReasons(std::string_view errors, long long line, ReasonCounts& counts) {
  while (!errors.empty()) {
    const std::size_t end = std::min(errors.find("; "), errors.size());
    std::string_view value;
    ReasonCount& count = counts[ReasonName(errors.substr(0, end), value)];
    if (count.rows++ == 0) {
      count.firstLine = line;
      count.value = ShownValue(value);
    }
    errors.remove_prefix(std::min(end + 2, errors.size()));
  }
}

std::string_view ProblemText(const CsvRecord& record) {
  switch (record.problem) {
    case CsvProblem::UnclosedQuote:
      return "unclosed quote: the row is read to the end of its first line";
    case CsvProblem::TextAfterQuote:
      return "text after a closing quote";
    case CsvProblem::TooLong:
      return "row longer than 1 MiB";
    case CsvProblem::None:
      break;
  }
  return {};
}

}  // namespace

void CountRewrites(const BatchRun& b, Encoding encoding, const Cell& cell, long long line,
                   std::size_t column, CellRewrites& rewrites) {
  rewrites.notText.Add(cell.notText, line, column);
  if (!b.cp932Output || encoding != Encoding::Utf8 || IsAscii(cell.utf8)) return;
  // Every "?" of the cp932 form that is not in the text, nor one of its sequences that are not
  // text, stands for a character that CP932 cannot hold.
  const auto questionMarks = [](std::string_view s) {
    return static_cast<long long>(std::count(s.begin(), s.end(), '?'));
  };
  rewrites.notCp932.Add(questionMarks(cell.cp932) - questionMarks(cell.utf8) - cell.notText, line,
                        column);
}

RowOutcome WriteRow(const BatchRun& b, Encoding encoding, const CsvRecord& record,
                    std::vector<Cell>& cells, std::string& out, ReasonCounts& reasons,
                    CellRewrites& rewrites, BandCounts& bands) {
  const std::size_t width = b.width;
  if (record.blank) {
    out += "\r\n";
    return RowOutcome::Blank;
  }
  if (record.problem == CsvProblem::None && AllEmpty(record)) {
    // A row of bare separators, as a spreadsheet's used range leaves them: the header's cells and
    // the result cells, all empty, so that no reader takes it for the end of the table.
    out.append(b.ownWidth + kResultColumns.size() - 1, b.outputSeparator);
    out += "\r\n";
    return RowOutcome::Blank;
  }
  cells.resize(std::max(width, record.fields.size()));
  std::string errors;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    Decode(encoding, record.fields[i], cells[i]);
    if (i < b.ownWidth) CountRewrites(b, encoding, cells[i], record.line, i + 1, rewrites);
    if (cells[i].valid) continue;
    // A cell that feeds no result is written with U+FFFD in place of what is not text, and the
    // row is computed; one that holds a value the results need makes the row an error row.
    const auto fed = std::find(b.columnOf.begin(), b.columnOf.end(), static_cast<int>(i));
    if (fed == b.columnOf.end()) continue;
    const std::string_view name =
        kColumnNames[static_cast<std::size_t>(fed - b.columnOf.begin())].name;
    AddError(errors, "column " + NumberToText(static_cast<double>(i) + 1) + " (" +
                         std::string(name) + ") holds " +
                         InvalidTextReason(encoding, record.fields[i]));
  }
  const char separator = b.outputSeparator;
  for (std::size_t i = 0; i < b.ownWidth; ++i) {
    if (i > 0) out += separator;
    if (i < record.fields.size()) AppendCsvField(out, cells[i].utf8, separator);
  }
  if (record.problem != CsvProblem::None) {
    AddError(errors, ProblemText(record));
  } else if (record.fields.size() != width) {
    AddError(errors, NumberToText(static_cast<double>(record.fields.size())) +
                         " fields where the header has " +
                         NumberToText(static_cast<double>(width)));
  }
  std::string gaps;
  if (errors.empty()) {
    AppendResults(b, cells, errors, gaps, out, bands);
  } else {
    out.append(kComputedResultColumnCount, separator);
  }
  out += separator;
  AppendCsvField(out, errors, separator);
  out += separator;
  AppendCsvField(out, gaps, separator);
  out += "\r\n";
  CountReasons(errors, record.line, reasons);
  if (!errors.empty()) return RowOutcome::WithError;
  return gaps.empty() ? RowOutcome::Full : RowOutcome::WithGaps;
}

}  // namespace quindo
