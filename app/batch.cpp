#include "app/batch.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "shell/texts.h"
#include "input/field_rules.h"
#include "numtext/numtext.h"
#include "platform/text_encoding.h"
#include "risk/risk_model.h"
#include "vc/lln.h"
#include "vc/spline_table.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

constexpr std::size_t kMaxWorkers = 16;

constexpr int kMeasurementCount = 3;

struct ColumnName {
  std::string_view name;     // lower case ASCII
  std::string_view caption;  // cp932, the window's caption (factor captions come from the model)
};

// Index 0..2: age, height, VC; 3..9: factors 1..7.
constexpr std::array<ColumnName, kMeasurementCount + kFactorCount> kColumnNames = {{
    {"age", kAgeLabelText},
    {"height", kHeightLabelText},
    {"vc", kVcLabelText},
    {"sex", {}},
    {"steroid", {}},
    {"ae_history", {}},
    {"vc_le_80", {}},
    {"uip_ipf", {}},
    {"kl6_gt_1000", {}},
    {"surgery", {}},
}};

constexpr std::array<std::string_view, 14> kResultColumns = {
    "score",           "band",           "jrs2014_pred_ml", "jrs2014_pct",      "jrs2014_above_80",
    "jrs2001_pred_ml", "jrs2001_pct",    "jrs2001_above_80", "baldwin_pred_ml", "baldwin_pct",
    "baldwin_above_80", "jrs2014_lln_ml", "jrs2014_z",       "error"};

enum class Encoding { Undecided, Utf8, Cp932 };

// What a run needs besides its rows; read-only while the workers compute, except `encoding`
// (handed to each block as it is read) and the output state of the reading thread.
struct Batch {
  RiskFactorTable startTable = MakeRiskFactorTable();
  SplineTable splineTable;
  std::size_t width = 0;  // the header's number of columns
  std::array<int, kMeasurementCount + kFactorCount> columnOf{};  // input column, -1 when absent
  Encoding encoding = Encoding::Undecided;
  std::array<std::string, kMeasurementCount> rangeMessages;  // UTF-8
  std::vector<std::string> scoreTexts;  // NumberToText of 0 up to every factor on option 1, made once
  std::string out;
  BatchSink sink = nullptr;
  void* sinkContext = nullptr;
  bool writeFailed = false;
};

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::size_t CountQuestionMarks(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?'));
}

// CP932 text converts to UTF-8 with no character lost: every "?" of the result was in the text.
bool ConvertCp932(std::string_view cp932, std::string& utf8) {
  utf8 = Cp932ToUtf8(cp932);
  return CountQuestionMarks(utf8) == CountQuestionMarks(cp932);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// A cell in both forms: cp932 for the checks (the window's own text), UTF-8 for the output.
// The views point into the record's field, or into the converted copies when it is not ASCII.
struct Cell {
  std::string_view cp932;
  std::string_view utf8;
  bool valid = true;  // the bytes are text in the file's encoding
  std::string cp932Copy;
  std::string utf8Copy;
};

// The encoding is chosen for the whole input at the first record with text that is not ASCII,
// from that record alone (so that how the input arrives cannot change the choice): UTF-8 when
// every field is well-formed UTF-8, else CP932 when every field is CP932 text. A record that is
// neither leaves the choice to the next one.
void DecideEncodingAt(Batch& b, const CsvRecord& record) {
  if (b.encoding != Encoding::Undecided) return;
  const auto all = [&](auto isText) { return std::all_of(record.fields.begin(), record.fields.end(), isText); };
  if (all([](const std::string& f) { return IsAscii(f); })) return;
  if (all([](const std::string& f) { return IsValidUtf8(f); })) {
    b.encoding = Encoding::Utf8;
  } else if (all([](const std::string& f) {
               std::string ignored;
               return IsAscii(f) || ConvertCp932(f, ignored);
             })) {
    b.encoding = Encoding::Cp932;
  }
}

void Decode(Encoding encoding, std::string_view raw, Cell& cell) {
  cell.valid = true;
  cell.cp932 = raw;
  cell.utf8 = raw;
  if (IsAscii(raw)) return;
  if (encoding == Encoding::Cp932) {
    cell.valid = ConvertCp932(raw, cell.utf8Copy);
    cell.utf8 = cell.utf8Copy;
    return;
  }
  cell.cp932Copy = Utf8ToCp932(raw);
  cell.cp932 = cell.cp932Copy;
  cell.valid = IsValidUtf8(raw);
  if (!cell.valid) {
    cell.utf8Copy = Cp932ToUtf8(cell.cp932Copy);  // the bytes that are not UTF-8 as "?"
    cell.utf8 = cell.utf8Copy;
  }
}

void Flush(Batch& b) {
  if (!b.out.empty() && !b.writeFailed && !b.sink(b.sinkContext, b.out.data(), b.out.size())) {
    b.writeFailed = true;
  }
  b.out.clear();
}


// The column a header cell names, or -1.
int NamedColumn(const Batch& b, const Cell& cell) {
  const std::string_view trimmed = TrimBlanks(cell.cp932);
  const std::string lower = LowerAscii(trimmed);
  for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
    std::string_view caption = kColumnNames[i].caption;
    if (i >= kMeasurementCount) caption = b.startTable.factors[i - kMeasurementCount].caption;
    if (lower == kColumnNames[i].name || trimmed == caption) return static_cast<int>(i);
  }
  return -1;
}

// The header: what each column means. Empty text when it can be used, else why not.
std::string ReadHeader(Batch& b, const CsvRecord& record) {
  if (record.blank) return "the first line (the header) is empty";
  if (record.problem != CsvProblem::None) return "the header row is not well-formed CSV";
  DecideEncodingAt(b, record);
  b.columnOf.fill(-1);
  b.width = record.fields.size();
  Cell cell;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    Decode(b.encoding, record.fields[i], cell);
    const int named = NamedColumn(b, cell);
    if (named < 0) continue;
    int& column = b.columnOf[static_cast<std::size_t>(named)];
    if (column >= 0) {
      return "the column '" + std::string(kColumnNames[static_cast<std::size_t>(named)].name) +
             "' is given twice (columns " + NumberToText(column + 1) + " and " +
             NumberToText(static_cast<double>(i) + 1) + ")";
    }
    column = static_cast<int>(i);
  }
  if (b.columnOf[kMeasurementCount] < 0) {
    return "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex";  // 性別
  }
  return {};
}

void AddError(std::string& errors, std::string_view error) {
  if (!errors.empty()) errors += "; ";
  errors += error;
}

// The value of a measurement cell as the field's check takes it, or nothing (with the reason).
std::optional<double> CheckMeasurement(const Batch& b, MeasurementField field, std::size_t index,
                                       const Cell* cell, std::string& errors) {
  const std::string_view name = kColumnNames[index].name;
  const std::string_view text = cell ? TrimBlanks(cell->cp932) : std::string_view();
  if (text.empty()) {
    AddError(errors, std::string(name) + " not given");
    return std::nullopt;
  }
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

// Factor 1's words besides its index and labels: each gives its option (1 is male).
struct SexWord {
  std::string_view word;  // lower case ASCII or cp932
  int option;
};
constexpr std::array<SexWord, 8> kSexWords = {{{"m", 1},
                                               {"f", 0},
                                               {"male", 1},
                                               {"female", 0},
                                               {"\x92\x6A", 1},           // 男
                                               {"\x8F\x97", 0},           // 女
                                               {"\x92\x6A\x90\xAB", 1},   // 男性
                                               {"\x8F\x97\x90\xAB", 0}}};  // 女性

// The option of factor n from its cell: 0 or 1, a label as the window draws it, or for the sex
// one of its words. An absent column (cell null) takes the start-up choice of factors 2 to 7.
std::optional<int> CheckFactor(const Batch& b, int n, const Cell* cell, std::string& errors) {
  const RiskFactor& factor = b.startTable.factors[static_cast<std::size_t>(n - 1)];
  const std::string_view name = kColumnNames[static_cast<std::size_t>(kMeasurementCount + n - 1)].name;
  if (!cell) return factor.choice;
  const std::string_view text = TrimBlanks(cell->cp932);
  if (text == "0" || text == factor.optionLabel[0]) return 0;
  if (text == "1" || text == factor.optionLabel[1]) return 1;
  if (n == 1) {
    // Only ASCII text is folded: a cp932 trail byte may be a capital letter (谷 is 0x92 'J', and
    // folded it would read as 男, 0x92 'j').
    const std::string folded = IsAscii(text) ? LowerAscii(text) : std::string(text);
    for (const SexWord& word : kSexWords) {
      if (folded == word.word) return word.option;
    }
  }
  if (text.empty()) {
    AddError(errors, std::string(name) + " not given");
  } else {
    AddError(errors, std::string(name) + " '" + std::string(cell->utf8) + "' is not " +
                         (n == 1 ? "M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "  // 男, 女
                                   "\xE7\x94\xB7\xE6\x80\xA7, \xE5\xA5\xB3\xE6\x80\xA7, 1 or 0"  // 男性, 女性
                                 : "0, 1 or one of its labels"));
  }
  return std::nullopt;
}

// The result cells of a row whose cells were read, from "score" to "jrs2014_z"; the reasons for
// what is missing go to `errors`.
void AppendResults(const Batch& b, const std::vector<Cell>& cells, std::string& errors,
                   std::string& out) {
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

  out += ',';
  if (allFactors) {
    const int score = TotalScore(table);
    out += b.scoreTexts[static_cast<std::size_t>(score)];
    out += ',';
    out += ScoreBandName(ClassifyScore(score));
  } else {
    out += ',';
  }

  // The predictions need the sex, the age and the height; the %VC and the z-score the VC too.
  const bool predicted = sexKnown && values[0] && values[1];
  const Measurements m{values[0].value_or(0), values[1].value_or(0), values[2].value_or(0)};
  const int sex = table.factors[0].choice;
  const VcPredictions p = predicted ? ComputeVcPredictions(m, sex, b.splineTable) : VcPredictions{};
  // Each equation as its result line in the window: computed for a prediction above 0, the
  // percent text of FormatPercentField without its padding, the line's colour rule.
  for (const double prediction : {p.jrs2014, p.jrs2001, p.baldwin}) {
    const bool computed = prediction > 0;
    out += ',';
    if (computed) out += FormatFixed(prediction, 1);
    out += ',';
    if (computed && values[2]) out += TrimBlanks(FormatPercentField(m.vc, prediction, 1));
    out += ',';
    if (computed && values[2]) out += AboveEightyPercent(m.vc, prediction) ? '1' : '0';
  }
  const Jrs2014Limits limits =
      predicted ? ComputeJrs2014Limits(m, sex, p.jrs2014) : Jrs2014Limits{};
  out += ',';
  if (limits.lln) out += FormatFixed(*limits.lln, 1);
  out += ',';
  if (limits.z) out += FormatFixed(*limits.z, 2);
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

// One row out for a row in, appended to `out`; true when it has no error.
bool WriteRow(const Batch& b, Encoding encoding, const CsvRecord& record, std::vector<Cell>& cells,
              std::string& out) {
  if (record.blank) {
    out += "\r\n";
    return true;
  }
  const std::size_t width = b.width;
  cells.resize(std::max(width, record.fields.size()));
  std::string errors;
  bool invalidText = false;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    Decode(encoding, record.fields[i], cells[i]);
    invalidText = invalidText || !cells[i].valid;
  }
  for (std::size_t i = 0; i < width; ++i) {
    if (i > 0) out += ',';
    if (i < record.fields.size()) AppendCsvField(out, cells[i].utf8);
  }
  if (invalidText) AddError(errors, "bytes that are neither UTF-8 nor CP932 text");
  if (record.problem != CsvProblem::None) {
    AddError(errors, ProblemText(record));
  } else if (record.fields.size() != width) {
    AddError(errors, NumberToText(static_cast<double>(record.fields.size())) +
                         " fields where the header has " + NumberToText(static_cast<double>(width)));
  }
  if (errors.empty()) {
    AppendResults(b, cells, errors, out);
  } else {
    out.append(kResultColumns.size() - 1, ',');
  }
  out += ',';
  AppendCsvField(out, errors);
  out += "\r\n";
  return errors.empty();
}

// A run of rows read together and computed by one worker; the rows are written in block order.
struct Block {
  std::vector<CsvRecord> records;
  std::size_t count = 0;      // records[0..count) are this block's rows
  Encoding encoding = Encoding::Undecided;
  std::string out;            // the rows' output, once done
  long long rowsWithError = 0;
  bool done = false;
};

// A block ends at this many rows or once its fields pass this many bytes, so that the blocks in
// flight hold little whatever the rows are like.
constexpr std::size_t kBlockRows = 512;
constexpr std::size_t kBlockBytes = 256 * 1024;

// The workers and the blocks in flight, all guarded by one mutex.
struct Pipeline {
  const Batch* batch = nullptr;
  std::mutex mutex;
  std::condition_variable work;      // a block was queued, or the run ends
  std::condition_variable finished;  // a block is done
  std::deque<Block*> queue;
  bool ending = false;
};

void ComputeBlock(const Batch& b, Block& block, std::vector<Cell>& cells) {
  block.out.clear();
  block.rowsWithError = 0;
  for (std::size_t i = 0; i < block.count; ++i) {
    if (!WriteRow(b, block.encoding, block.records[i], cells, block.out)) ++block.rowsWithError;
  }
}

void Work(Pipeline* pipeline) {
  std::vector<Cell> cells;
  for (;;) {
    Block* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(pipeline->mutex);
      pipeline->work.wait(lock, [&] { return pipeline->ending || !pipeline->queue.empty(); });
      if (pipeline->queue.empty()) return;
      block = pipeline->queue.front();
      pipeline->queue.pop_front();
    }
    ComputeBlock(*pipeline->batch, *block, cells);
    {
      const std::lock_guard<std::mutex> lock(pipeline->mutex);
      block->done = true;
    }
    pipeline->finished.notify_all();
  }
}

}  // namespace

long ReadFromStdioFile(void* file, char* out, std::size_t size) {
  std::FILE* f = static_cast<std::FILE*>(file);
  const std::size_t n = std::fread(out, 1, size, f);
  if (n == 0 && std::ferror(f)) return -1;
  return static_cast<long>(n);
}

BatchSummary RunBatch(CsvSource source, void* sourceContext, BatchSink sink, void* sinkContext,
                      std::size_t threads) {
  Batch b;
  LoadSplineTable(b.splineTable);
  for (std::size_t i = 0; i < b.rangeMessages.size(); ++i) {
    b.rangeMessages[i] = Cp932ToUtf8(RuleFor(static_cast<MeasurementField>(i)).message);
  }
  RiskFactorTable everyFactor = b.startTable;
  for (int n = 1; n <= kFactorCount; ++n) SetChoice(everyFactor, n, 1);
  for (int score = 0; score <= TotalScore(everyFactor); ++score) b.scoreTexts.push_back(NumberToText(score));
  b.sink = sink;
  b.sinkContext = sinkContext;

  BatchSummary summary;
  CsvReader reader = MakeCsvReader(source, sourceContext);
  CsvRecord record;
  if (!ReadCsvRecord(reader, record)) {
    summary.exitCode = 2;
    summary.message = reader.readFailed ? "cannot read the input" : "the input is empty: no header row";
    return summary;
  }
  if (reader.hadByteOrderMark) b.encoding = Encoding::Utf8;
  const std::string headerError = ReadHeader(b, record);
  if (!headerError.empty()) {
    summary.exitCode = 2;
    summary.message = headerError;
    return summary;
  }
  if (reader.hadByteOrderMark) b.out += "\xEF\xBB\xBF";
  Cell cell;
  for (std::size_t i = 0; i < record.fields.size(); ++i) {
    Decode(b.encoding, record.fields[i], cell);
    if (i > 0) b.out += ',';
    AppendCsvField(b.out, cell.utf8);
  }
  for (const std::string_view name : kResultColumns) {
    b.out += ',';
    b.out += name;
  }
  b.out += "\r\n";
  Flush(b);

  // The reading, the encoding's choice and the writing stay on this thread, in order; the rows
  // of each block are computed by a worker. A bounded ring of blocks keeps the memory flat.
  Pipeline pipeline;
  pipeline.batch = &b;
  const std::size_t workerCount = std::min<std::size_t>(threads, kMaxWorkers);
  std::vector<Block> ring(workerCount + 2);
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < workerCount; ++i) workers.emplace_back(Work, &pipeline);
  std::vector<Cell> cells;

  std::size_t next = 0;        // the ring slot to fill
  std::size_t inFlight = 0;    // slots filled and not yet written, the oldest at next - inFlight
  const auto writeOldest = [&] {
    Block& oldest = ring[(next + ring.size() - inFlight) % ring.size()];
    {
      std::unique_lock<std::mutex> lock(pipeline.mutex);
      pipeline.finished.wait(lock, [&] { return oldest.done; });
    }
    summary.rowsWithError += oldest.rowsWithError;
    b.out.swap(oldest.out);
    Flush(b);
    --inFlight;
  };
  bool more = true;
  while (more) {
    if (inFlight == ring.size()) writeOldest();
    Block& block = ring[next];
    block.count = 0;
    block.done = false;
    if (block.records.size() < kBlockRows) block.records.resize(kBlockRows);
    std::size_t bytes = 0;
    while (block.count < kBlockRows && bytes < kBlockBytes &&
           (more = ReadCsvRecord(reader, block.records[block.count]))) {
      const CsvRecord& read = block.records[block.count];
      DecideEncodingAt(b, read);
      for (const std::string& field : read.fields) bytes += field.size() + 1;
      ++block.count;
    }
    if (block.count == 0) break;
    summary.rows += static_cast<long long>(block.count);
    block.encoding = b.encoding;
    next = (next + 1) % ring.size();
    ++inFlight;
    if (workers.empty()) {
      ComputeBlock(b, block, cells);
      block.done = true;
    } else {
      {
        const std::lock_guard<std::mutex> lock(pipeline.mutex);
        pipeline.queue.push_back(&block);
      }
      pipeline.work.notify_one();
    }
  }
  while (inFlight > 0) writeOldest();
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    pipeline.ending = true;
  }
  pipeline.work.notify_all();
  for (std::thread& worker : workers) worker.join();
  Flush(b);
  if (reader.readFailed) {
    summary.exitCode = 2;
    summary.message = "cannot read the input to its end";
  } else if (b.writeFailed) {
    summary.exitCode = 2;
    summary.message = "cannot write the output";
  } else {
    summary.exitCode = summary.rowsWithError > 0 ? 1 : 0;
  }
  return summary;
}

namespace {

bool WriteToFile(void* context, const char* data, std::size_t size) {
  return std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) == size;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "quindo --batch: %s (see quindo --help)\n", message.c_str());
  return 2;
}

// Both names reach one existing file. Where the C library has no inode numbers (0, as on
// Windows) this cannot be told and the answer is no.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {};
  struct stat sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_ino != 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

int RunBatchCommand(const std::vector<std::string>& args) {
  std::optional<std::string> input;
  std::optional<std::string> output;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o") {
      if (i + 1 == args.size()) return UsageError("-o needs a file name");
      if (output) return UsageError("-o is given twice");
      output = args[++i];
    } else if (arg != "-" && arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option '" + arg + "'");
    } else if (input) {
      return UsageError("more than one input file ('" + *input + "' and '" + arg + "')");
    } else {
      input = arg;
    }
  }
  const bool fromStdin = !input || *input == "-";
#ifdef _WIN32
  // The CSV's bytes as they are: no CRLF translation, no end of file at a Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (!fromStdin && output && SameFile(*input, *output)) {
    return UsageError("the output file '" + *output + "' is the input file");
  }
  std::FILE* in = fromStdin ? stdin : std::fopen(input->c_str(), "rb");
  if (!in) return UsageError("cannot open '" + *input + "'");
  std::FILE* out = output ? std::fopen(output->c_str(), "wb") : stdout;
  if (!out) {
    if (in != stdin) std::fclose(in);
    return UsageError("cannot write '" + *output + "'");
  }
  const unsigned cores = std::thread::hardware_concurrency();
  BatchSummary summary = RunBatch(ReadFromStdioFile, in, WriteToFile, out, cores > 1 ? cores - 1 : 0);
  if (in != stdin) std::fclose(in);
  const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
  if (!closed && summary.exitCode != 2) {
    summary.exitCode = 2;
    summary.message = "cannot write the output";
  }
  if (summary.exitCode == 2) {
    std::fprintf(stderr, "quindo --batch: %s\n", summary.message.c_str());
  }
  return summary.exitCode;
}

}  // namespace quindo
