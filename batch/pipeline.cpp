// RunBatch, step by step: the input's encoding, the separator and the header row, the output's
// encoding and header, then the rows in blocks through the workers and the writer, and the summary.
// Preparing the run is prepare.cpp's, a row's cells rows.cpp's; this file reads no file by name.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "batch/batch.h"
#include "batch/cell.h"
#include "batch/columns.h"
#include "batch/first_line.h"
#include "batch/header.h"
#include "batch/rows.h"
#include "batch/run.h"
#include "numtext/numtext.h"
#include "platform/text_encoding.h"

namespace quindo {
namespace {

constexpr std::size_t kMaxWorkers = 16;

// The writing side of a run: the header on the reading thread, then the rows on one thread (the
// writer, or the reading thread itself when there are no workers).
struct Output {
  std::string out;
  BatchSink sink = nullptr;
  void* sinkContext = nullptr;
  bool writeFailed = false;
};

struct MemorySource {
  std::string_view text;
  std::size_t pos = 0;
};

long ReadMemory(void* context, char* out, std::size_t size) {
  auto* m = static_cast<MemorySource*>(context);
  const std::size_t n = std::min(size, m->text.size() - m->pos);
  std::copy_n(m->text.data() + m->pos, n, out);
  m->pos += n;
  return static_cast<long>(n);
}

constexpr std::array<char, 3> kSeparators = {',', '\t', ';'};

// Row `row` (from 1) of the input's first bytes read with the separator; false when they end
// before it.
bool HeadRow(std::string_view head, char separator, long long row, CsvRecord& record) {
  MemorySource memory{head};
  CsvReader reader = MakeCsvReader(ReadMemory, &memory, separator);
  for (long long i = 0; i < row; ++i) {
    if (!ReadCsvRecord(reader, record)) return false;
  }
  return true;
}

// The separator of the header row: a comma, or else a tab or a semicolon where that one (and
// not a comma) gives the header a sex column, as in Excel's "Unicode text" (tabs) or a CSV of a
// system whose list separator is ';'.
// A comma too when none gives a usable header; `usable` says whether one did.
char ChooseSeparator(BatchRun& run, std::string_view head, bool& usable) {
  CsvRecord record;
  usable = true;
  for (const char candidate : kSeparators) {
    if (HeadRow(head, candidate, run.headerRow, record) && ReadHeader(run, record).empty()) {
      return candidate;
    }
  }
  usable = false;
  return ',';
}

// A header not found in its row may be in another, under a title: the first of the first rows
// that reads as one, with any of the separators, or 0.
long long RowThatReadsAsHeader(BatchRun& run, std::string_view head) {
  constexpr long long kRowsLookedAt = 10;
  long long found = 0;
  for (const char candidate : kSeparators) {
    MemorySource memory{head};
    CsvReader reader = MakeCsvReader(ReadMemory, &memory, candidate);
    CsvRecord record;
    for (long long row = 1; row <= kRowsLookedAt && (found == 0 || row < found); ++row) {
      if (!ReadCsvRecord(reader, record)) break;
      if (row != run.headerRow && NamesTheSex(run, record) && ReadHeader(run, record).empty()) {
        found = row;
      }
    }
  }
  return found;
}

// The output's encoding and why, for the summary.
std::string OutputEncodingText(OutputEncoding asked, bool cp932, bool mark, bool utf16,
                               bool ascii) {
  const std::string name = cp932  ? "CP932"
                           : mark ? "UTF-8 with a byte-order mark"
                                  : "UTF-8 without a byte-order mark";
  if (asked != OutputEncoding::AsInput) return name + ", as asked";
  if (utf16) return name + ", for the UTF-16 input";
  if (ascii) {
    return name +
           ": the input is ASCII, and Excel reads a CSV without the mark in the PC's code page "
           "(CP932 on a Japanese one)";
  }
  return name + ", as the input";
}

void Flush(Output& b) {
  if (!b.out.empty() && !b.writeFailed && !b.sink(b.sinkContext, b.out.data(), b.out.size())) {
    b.writeFailed = true;
  }
  b.out.clear();
}

// One row of a block: its bytes in the block's `bytes`, or (a blank row or one with a problem,
// which the reading thread reads whole) its record in `parsed`.
struct BlockRow {
  std::size_t offset = 0;
  std::size_t size = 0;  // 0: the row is parsed[index]
  std::size_t index = 0;
  long long line = 0;
};

// A run of rows located together and read and computed by one worker; the rows are written in
// block order.
struct Block {
  std::string bytes;
  std::vector<BlockRow> rows;
  std::vector<CsvRecord> parsed;
  Encoding encoding = Encoding::Undecided;
  std::string out;  // the rows' output, once done
  long long rowsWithError = 0;
  long long rowsInFull = 0;
  long long rowsBlank = 0;
  ReasonCounts reasons;
  CellRewrites rewrites;
  BandCounts bands{};
  bool done = false;  // computed, not yet written
  bool free = true;   // written (or never filled): the reading thread may fill it
};

// A block ends at this many rows or once the bytes of its rows (a located row's bytes, the fields
// of one read whole) pass this many, so that the blocks in flight hold little whatever the rows
// are like: even rows each near the 1 MiB limit. Held as their bytes, rows of a dozen short cells
// cost a block some 40 bytes each, and their output three times that. Measured on 1 000 000 such
// rows with a worker for each of 13 cores: 256 rows a block took 0.34 s, 512 0.26 s, 1024 0.24 s,
// and the peak memory from a pipe (its 8 MiB read-ahead included) 14.8, 16.6 and 17.9 MB.
constexpr std::size_t kBlockRows = 512;
constexpr std::size_t kBlockBytes = 256 * 1024;

// A worker's own space, kept between rows: the reader of a row's bytes, its record, its cells.
struct Scratch {
  CsvReader reader;
  CsvRecord record;
  std::vector<Cell> cells;
};

// The workers, the writer and the blocks in flight, all guarded by one mutex.
struct Pipeline {
  const BatchRun* batch = nullptr;
  std::mutex mutex;
  std::condition_variable work;      // a block was queued, or the run ends
  std::condition_variable finished;  // a block is done, or the reading ended
  std::condition_variable freed;     // a block was written
  std::deque<Block*> queue;
  std::size_t filled = 0;     // blocks handed to the workers
  bool readingEnded = false;  // no block comes after the filled ones
  bool ending = false;
};

// The writing side of the blocks: each block's rows go out in order, and its counts join the
// run's.
struct BlockWriter {
  Output* b = nullptr;
  BatchSummary* summary = nullptr;
  const BatchOptions* options = nullptr;
  ReasonCounts reasons;  // of the rows written so far
  CellRewrites rewrites;
  long long written = 0;

  void Write(Block& block) {
    summary->rowsWithError += block.rowsWithError;
    summary->rowsInFull += block.rowsInFull;
    summary->rowsBlank += block.rowsBlank;
    for (std::size_t band = 0; band < block.bands.size(); ++band) {
      summary->rowsInBand[band] += block.bands[band];
    }
    for (const auto& [reason, count] : block.reasons) {
      ReasonCount& total = reasons[reason];
      if (total.rows == 0) {  // the blocks come in order
        total.firstLine = count.firstLine;
        total.value = count.value;
      }
      total.rows += count.rows;
    }
    rewrites.notText.Join(block.rewrites.notText);
    rewrites.notCp932.Join(block.rewrites.notCp932);
    b->out.swap(block.out);
    Flush(*b);
    written += static_cast<long long>(block.rows.size());
    if (options->progress) options->progress(options->progressContext, written);
  }
};

void ComputeBlock(const BatchRun& b, Block& block, Scratch& scratch) {
  block.out.clear();
  block.rowsWithError = 0;
  block.rowsInFull = 0;
  block.rowsBlank = 0;
  block.reasons.clear();
  block.rewrites = {};
  block.bands = {};
  scratch.reader.separator = b.separator;
  for (const BlockRow& row : block.rows) {
    const CsvRecord* record = &scratch.record;
    if (row.size == 0) {
      record = &block.parsed[row.index];
    } else {
      scratch.record.line = row.line;
      ReadCsvRecordBytes(scratch.reader, std::string_view(block.bytes).substr(row.offset, row.size),
                         scratch.record);
    }
    const RowOutcome outcome = WriteRow(b, block.encoding, *record, scratch.cells, block.out,
                                        block.reasons, block.rewrites, block.bands);
    if (outcome == RowOutcome::WithError) ++block.rowsWithError;
    if (outcome == RowOutcome::Full) ++block.rowsInFull;
    if (outcome == RowOutcome::Blank) ++block.rowsBlank;
  }
  if (b.cp932Output) block.out = Utf8ToCp932(block.out);
}

void Work(Pipeline* pipeline) {
  Scratch scratch;
  for (;;) {
    Block* block = nullptr;
    {
      std::unique_lock<std::mutex> lock(pipeline->mutex);
      pipeline->work.wait(lock, [&] { return pipeline->ending || !pipeline->queue.empty(); });
      if (pipeline->queue.empty()) return;
      block = pipeline->queue.front();
      pipeline->queue.pop_front();
    }
    ComputeBlock(*pipeline->batch, *block, scratch);
    {
      const std::lock_guard<std::mutex> lock(pipeline->mutex);
      block->done = true;
    }
    pipeline->finished.notify_one();
  }
}

// Writes the blocks in the order they were filled, each once it is done, and frees it; returns
// once the reading has ended and every filled block is written.
void WriteInOrder(Pipeline* pipeline, std::vector<Block>* ring, BlockWriter* writer) {
  for (std::size_t n = 0;; ++n) {
    Block& block = (*ring)[n % ring->size()];
    {
      std::unique_lock<std::mutex> lock(pipeline->mutex);
      pipeline->finished.wait(
          lock, [&] { return block.done || (pipeline->readingEnded && n == pipeline->filled); });
      if (!block.done) return;
      block.done = false;
    }
    writer->Write(block);
    {
      const std::lock_guard<std::mutex> lock(pipeline->mutex);
      block.free = true;
    }
    pipeline->freed.notify_one();
  }
}

// The options' columns: a factor that every row has at option 0 or 1, or the header cell that
// holds a value; and the header's row.
void TakeColumnOptions(const BatchOptions& options, BatchRun& run) {
  for (std::size_t v = 0; v < kValueCount; ++v) {
    const std::string& given = options.columns[v];
    if (v >= kSexValue && (given == "0" || given == "1")) {
      run.constant[v] = given == "1" ? 1 : 0;
    } else {
      run.namedColumn[v] = given;
    }
  }
  run.headerRow = options.headerRow;
}

// The reader of the rows, with the separator the input's first bytes give the header row (and
// the decimal mark it brings). `headerBelow`: where no separator gives a usable header in its
// row, the row below a title that reads as one, or 0.
CsvReader OpenRows(BatchRun& run, LookaheadSource& input, long long& headerBelow) {
  bool usable = false;
  run.separator = ChooseSeparator(run, InputHead(input), usable);
  headerBelow = usable ? 0 : RowThatReadsAsHeader(run, InputHead(input));
  std::string().swap(input.head);  // a file's first bytes, wanted for the header row alone
  run.decimalComma = run.separator == ';';
  run.outputSeparator = run.decimalComma ? ';' : ',';
  return MakeCsvReader(ReadLookahead, &input, run.separator);
}

// Reads the rows up to the header's into `record`, and the header from it; what keeps the run
// from going on, or empty.
std::string ReadHeaderRow(BatchRun& run, CsvReader& reader, const FirstLineCheck& check,
                          long long headerBelow, CsvRecord& record) {
  for (long long row = 1; row <= run.headerRow; ++row) {
    if (ReadCsvRecord(reader, record)) continue;
    return reader.readFailed ? (check.failure.empty() ? "cannot read the input" : check.failure)
           : row == 1
               ? "the input is empty: no header row"
               : "the input ends before row " + NumberToText(static_cast<double>(run.headerRow)) +
                     ", the header's (--header-row)";
  }
  std::string headerError = ReadHeader(run, record);
  if (!headerError.empty() && run.headerNotFound && headerBelow > 0) {
    const std::string row = NumberToText(static_cast<double>(headerBelow));
    headerError += "; row " + row + " reads as a header: --header-row " + row + " reads it there";
  }
  return headerError;
}

// The lines that say how the header was read, handed on as soon as they are known.
void DescribeHeader(const BatchRun& run, const CsvRecord& record, const BatchOptions& options,
                    BatchSummary& summary) {
  summary.columns = DescribeColumns(run, record);
  if (run.ownWidth < run.width) {
    summary.earlierResults =
        "the last " + NumberToText(static_cast<double>(kResultColumns.size())) +
        " columns are the results of an earlier run (" + std::string(kResultColumns.front()) +
        " to " + std::string(kResultColumns.back()) + "): this run's results replace them";
  }
  summary.warning = MissingColumns(run, record);
  if (options.headerRead) options.headerRead(options.headerReadContext, summary);
}

// The output's encoding, and whether it starts with a byte-order mark.
bool ChooseOutputEncoding(BatchRun& run, const BatchOptions& options, const CsvReader& reader,
                          const LookaheadSource& input, const EncodingChoice& choice,
                          BatchSummary& summary) {
  run.cp932Output = options.output == OutputEncoding::Cp932 ||
                    (options.output == OutputEncoding::AsInput && run.encoding == Encoding::Cp932);
  // An ASCII input's output has the mark: its error texts are Japanese, and Excel on a Japanese PC
  // reads a CSV without it as CP932; pandas, R and data.table read it as UTF-8 either way.
  const bool mark =
      !run.cp932Output && (options.output == OutputEncoding::Utf8WithMark ||
                           (options.output == OutputEncoding::AsInput &&
                            (reader.hadByteOrderMark || input.isUtf16 || choice.ascii)));
  summary.output =
      OutputEncodingText(options.output, run.cp932Output, mark, input.isUtf16, choice.ascii);
  summary.cp932Output = run.cp932Output;
  summary.inputEncoding = run.encoding;
  return mark;
}

// The output's header: the mark, the input's own columns as read, then the result columns.
void WriteHeaderRow(const BatchRun& run, const CsvRecord& record, bool mark, Output& b,
                    CellRewrites& rewrites) {
  if (mark) b.out += "\xEF\xBB\xBF";
  Cell cell;
  for (std::size_t i = 0; i < run.ownWidth; ++i) {
    Decode(run.encoding, record.fields[i], cell);
    CountRewrites(run, run.encoding, cell, record.line, i + 1, rewrites);
    if (i > 0) b.out += run.outputSeparator;
    AppendCsvField(b.out, cell.utf8, run.outputSeparator);
  }
  for (const std::string_view name : kResultColumns) {
    b.out += run.outputSeparator;
    b.out += name;
  }
  b.out += "\r\n";
  if (run.cp932Output) b.out = Utf8ToCp932(b.out);  // the mark is never written with CP932
  Flush(b);
}

// Locates the next rows into the block, up to its limits; false when none is left.
bool FillBlock(CsvReader& reader, Block& block) {
  block.bytes.clear();
  block.rows.clear();
  block.parsed.clear();
  CsvRecord located;
  std::string_view bytes;
  std::size_t held = 0;  // the bytes of the block's rows, located or read whole
  while (block.rows.size() < kBlockRows && held < kBlockBytes &&
         LocateCsvRecord(reader, located, bytes)) {
    BlockRow& row = block.rows.emplace_back();
    row.line = located.line;
    if (bytes.empty()) {
      for (const std::string& field : located.fields) held += field.size() + 1;
      row.index = block.parsed.size();
      block.parsed.push_back(std::move(located));
    } else {
      held += bytes.size();
      row.offset = block.bytes.size();
      row.size = bytes.size();
      block.bytes += bytes;
    }
  }
  return !block.rows.empty();
}

// Every row after the header, computed and written in order. Finding where each row ends stays
// on this thread; the rows of each block are read from their bytes and computed by a worker, and
// a writer thread writes the blocks in order. A bounded ring of blocks keeps the memory flat.
// Without workers, everything is done here, a block at a time.
void ComputeRows(const BatchRun& run, CsvReader& reader, std::size_t threads, BlockWriter& writer,
                 BatchSummary& summary) {
  Pipeline pipeline;
  pipeline.batch = &run;
  const std::size_t workerCount = std::min<std::size_t>(threads, kMaxWorkers);
  std::vector<Block> ring(workerCount + 2);
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < workerCount; ++i) workers.emplace_back(Work, &pipeline);
  std::thread writing;
  if (!workers.empty()) writing = std::thread(WriteInOrder, &pipeline, &ring, &writer);
  Scratch scratch;

  for (std::size_t next = 0;; next = (next + 1) % ring.size()) {
    Block& block = ring[next];
    {
      std::unique_lock<std::mutex> lock(pipeline.mutex);
      pipeline.freed.wait(lock, [&] { return block.free; });
    }
    if (!FillBlock(reader, block)) break;
    summary.rows += static_cast<long long>(block.rows.size());
    block.encoding = run.encoding;
    if (workers.empty()) {
      ComputeBlock(run, block, scratch);
      writer.Write(block);
      continue;
    }
    {
      const std::lock_guard<std::mutex> lock(pipeline.mutex);
      block.free = false;
      pipeline.queue.push_back(&block);
      ++pipeline.filled;
    }
    pipeline.work.notify_one();
  }
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    pipeline.readingEnded = true;
  }
  pipeline.finished.notify_one();
  if (writing.joinable()) writing.join();
  {
    const std::lock_guard<std::mutex> lock(pipeline.mutex);
    pipeline.ending = true;
  }
  pipeline.work.notify_all();
  for (std::thread& worker : workers) worker.join();
}

// The three most frequent reasons first; of two as frequent, the one seen first.
void TakeTopReasons(const ReasonCounts& reasons, BatchSummary& summary) {
  constexpr std::size_t kReasonsShown = 3;
  std::vector<std::pair<std::string, ReasonCount>> sorted(reasons.begin(), reasons.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second.rows != b.second.rows ? a.second.rows > b.second.rows
                                          : a.second.firstLine < b.second.firstLine;
  });
  for (std::size_t i = 0; i < sorted.size() && i < kReasonsShown; ++i) {
    summary.topReasons.push_back({sorted[i].first, sorted[i].second.rows,
                                  sorted[i].second.firstLine, sorted[i].second.value});
  }
}

// The rewritten cells, and the header's name of each first one's column, as read.
void TakeRewrites(const BatchRun& run, const CsvRecord& header, const CellRewrites& rewritten,
                  BatchSummary& summary) {
  summary.notText = rewritten.notText;
  summary.notCp932 = rewritten.notCp932;
  Cell cell;
  for (auto [rewrites, name] : {std::pair{&summary.notText, &summary.notTextColumn},
                                std::pair{&summary.notCp932, &summary.notCp932Column}}) {
    if (rewrites->count == 0 || rewrites->firstColumn > header.fields.size()) continue;
    Decode(run.encoding, header.fields[rewrites->firstColumn - 1], cell);
    // Cut at 24 bytes, no character cut in two.
    std::string text(cell.utf8.substr(0, 24));
    while (!text.empty() && !IsValidUtf8(text)) text.pop_back();
    *name = text + (cell.utf8.size() > text.size() ? "..." : "");
  }
}

}  // namespace

BatchSummary RunBatch(CsvSource source, void* sourceContext, BatchSink sink, void* sinkContext,
                      std::size_t threads, const BatchOptions& options) {
  BatchRun run;
  PrepareBatchRun(run);
  TakeColumnOptions(options, run);
  Output b;
  b.sink = sink;
  b.sinkContext = sinkContext;

  BatchSummary summary;
  FirstLineCheck check;
  check.source = source;
  check.context = sourceContext;
  check.rewind = options.rewind;
  LookaheadSource input;
  input.source = ReadCheckingFirstLine;
  input.context = &check;
  bool scanFailed = false;
  const EncodingChoice choice =
      ScanInput(input, options.rewind ? RewindCheckingFirstLine : nullptr, scanFailed);
  summary.encoding = choice.why;
  run.encoding = choice.encoding;
  if (scanFailed) {
    summary.exitCode = 2;
    summary.message = check.failure.empty() ? "cannot read the input" : check.failure;
    return summary;
  }
  long long headerBelow = 0;
  CsvReader reader = OpenRows(run, input, headerBelow);
  summary.separator = run.outputSeparator;
  CsvRecord header;
  summary.message = ReadHeaderRow(run, reader, check, headerBelow, header);
  if (!summary.message.empty()) {
    summary.exitCode = 2;
    return summary;
  }
  DescribeHeader(run, header, options, summary);
  const bool mark = ChooseOutputEncoding(run, options, reader, input, choice, summary);
  BlockWriter writer;
  writer.b = &b;
  writer.summary = &summary;
  writer.options = &options;
  WriteHeaderRow(run, header, mark, b, writer.rewrites);

  ComputeRows(run, reader, threads, writer, summary);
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
  TakeTopReasons(writer.reasons, summary);
  TakeRewrites(run, header, writer.rewrites, summary);
  return summary;
}

}  // namespace quindo
