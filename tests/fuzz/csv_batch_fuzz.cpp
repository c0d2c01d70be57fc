// The batch on any bytes: it ends with exit code 0, 1 or 2; unless 2, it writes a header and one
// row for every row read, each blank or of the header's width (read with its separator), all of it
// text in the one encoding of the output (no NUL byte either), and the same bytes whether the rows
// are computed on this thread or on workers, read at once or a few bytes at a time. And the records
// located and read again from their bytes, as the batch takes them, are those that reading them one
// by one gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "batch/batch.h"
#include "batch/csv_reader.h"
#include "platform/text_encoding.h"
#include "tests/batch/batch_cases.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/text_source.h"

namespace quindo {
namespace {

// Every factor the input has no column for takes option 0, so that its rows are scored whatever
// factors its header names.
BatchSummary Batch(std::string_view text, std::size_t chunk, std::size_t threads,
                   std::string& out) {
  TextSource source{text, chunk};
  return RunBatch(ReadTextSource, &source, WriteSink, &out, threads, ZeroWhereNoFactorColumn());
}

void CheckLocatedRecords(std::string_view text, const std::string& shown) {
  TextSource readSource{text, 7};
  TextSource locateSource{text, 5};
  CsvReader reader = MakeCsvReader(ReadTextSource, &readSource);
  CsvReader locator = MakeCsvReader(ReadTextSource, &locateSource);
  CsvReader scratch = MakeCsvReader(nullptr, nullptr);
  CsvRecord read;
  CsvRecord located;
  std::string_view bytes;
  for (;;) {
    const bool more = ReadCsvRecord(reader, read);
    QUINDO_FUZZ_CHECK(LocateCsvRecord(locator, located, bytes) == more, shown);
    if (!more) return;
    if (!bytes.empty()) ReadCsvRecordBytes(scratch, bytes, located);
    QUINDO_FUZZ_CHECK(located.fields == read.fields && located.problem == read.problem &&
                          located.line == read.line && located.blank == read.blank,
                      shown);
  }
}

void CheckBatch(std::string_view text) {
  const std::string shown = fuzz::Printable(text.substr(0, 400));
  CheckLocatedRecords(text, shown);
  std::string out;
  const BatchSummary summary = Batch(text, 1 << 16, 0, out);
  QUINDO_FUZZ_CHECK(summary.exitCode >= 0 && summary.exitCode <= 2, shown);
  std::string again;
  const BatchSummary other = Batch(text, 3, 2, again);
  QUINDO_FUZZ_CHECK(other.exitCode == summary.exitCode && again == out, shown);
  if (summary.exitCode == 2) {
    QUINDO_FUZZ_CHECK(out.empty() && !summary.message.empty(), shown);
    return;
  }
  QUINDO_FUZZ_CHECK(summary.exitCode == (summary.rowsWithError > 0 ? 1 : 0), shown);
  QUINDO_FUZZ_CHECK(out.find('\0') == std::string::npos, shown);
  if (summary.cp932Output) {
    // Every byte is CP932 text: a conversion to UTF-8 adds no "?" of its own.
    const std::string utf8 = Cp932ToUtf8(out);
    QUINDO_FUZZ_CHECK(
        std::count(utf8.begin(), utf8.end(), '?') == std::count(out.begin(), out.end(), '?'),
        shown);
  } else {
    QUINDO_FUZZ_CHECK(IsValidUtf8(out), shown);
  }

  // The output has commas, or the ';' of a ';' input.
  QUINDO_FUZZ_CHECK(summary.separator == ',' || summary.separator == ';', shown);
  TextSource source{out, out.size()};
  CsvReader reader = MakeCsvReader(ReadTextSource, &source, summary.separator);
  CsvRecord record;
  QUINDO_FUZZ_CHECK(ReadCsvRecord(reader, record) && record.problem == CsvProblem::None, shown);
  const std::size_t width = record.fields.size();
  long long rows = 0;
  while (ReadCsvRecord(reader, record)) {
    QUINDO_FUZZ_CHECK(record.problem == CsvProblem::None, shown);
    QUINDO_FUZZ_CHECK(record.blank || record.fields.size() == width, shown);
    ++rows;
  }
  QUINDO_FUZZ_CHECK(rows == summary.rows, shown);
}

}  // namespace
}  // namespace quindo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quindo::CheckBatch(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
