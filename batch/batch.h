// `quindo --batch`: a cohort in one CSV, each row checked as the window's fields check their text
// and computed by the same score and equations, the results in columns after the row's own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "batch/cell.h"
#include "batch/columns.h"
#include "batch/csv_reader.h"
#include "batch/input_encoding.h"

namespace quindo {

// Takes `size` bytes; false when they could not be written.
using BatchSink = bool (*)(void* context, const char* data, std::size_t size);

struct BatchSummary {
  int exitCode = 0;     // 0: every row computed; 1: some row has an error; 2: usage or I/O error
  std::string message;  // with exit code 2: the line for standard error (UTF-8)
  long long rows = 0;   // rows after the header, as read and as written
  long long rowsWithError = 0;
  long long rowsInFull = 0;  // every result computed, no error, nothing left empty
  struct Reason {
    std::string text;  // a reason of the error column, its quoted value left out
    long long rows = 0;
    long long firstLine = 0;  // the input line its first row starts on
    std::string value;        // the value its first row quotes (cut at 24 bytes), or empty
  };
  std::vector<Reason> topReasons;  // the three most frequent
  std::string encoding;            // the input's encoding and why it was chosen
  std::string output;  // the output's encoding and why: "UTF-8 with a byte-order mark: ..."
  Encoding inputEncoding = Encoding::Utf8;
  bool cp932Output = false;
  char separator = ',';  // between the output's fields: ';' (with decimal commas) for a ';' input
  // The input's cells written otherwise than they came, and the header's name of the column of
  // the first of each (cut at 24 bytes): the sequences that are not text, each as U+FFFD ("?" in
  // CP932), and with a CP932 output of UTF-8 text the characters that CP932 cannot hold, each as
  // "?".
  Rewrites notText;
  std::string notTextColumn;
  Rewrites notCp932;
  std::string notCp932Column;
  // Once the header is read, the lines for standard error: which column feeds each value and
  // which are passed through; the result columns of an earlier run that this run replaces (or
  // empty); the values without a column (or empty).
  std::string columns;
  std::string earlierResults;
  std::string warning;

  long long rowsBlank = 0;                // empty lines and rows of bare separators
  std::array<long long, 3> rowsInBand{};  // the rows with a score, by band (Low, Mid, High)
};

// The output's encoding: the input's own (CP932 in, CP932 out; UTF-8 with or without its mark as
// it came), or the one asked for.
enum class OutputEncoding { AsInput, Utf8, Utf8WithMark, Cp932 };

struct BatchOptions {
  CsvRewind rewind = nullptr;  // puts the source back at its start: the input is scanned whole
  OutputEncoding output = OutputEncoding::AsInput;
  // Called after each block of rows is written, with the rows so far, on the thread that writes.
  void (*progress)(void* context, long long rows) = nullptr;
  void* progressContext = nullptr;
  // For each value (as kColumnNames): the header cell that holds it (compared in any case and
  // width), or for a factor "0" or "1", its option in every row where the file has no column for
  // it. Empty: found by the names the batch knows.
  std::array<std::string, kValueCount> columns;
  long long headerRow = 1;  // the row of the header, from 1; the rows above it are left out
  // Called once the header is read, before any row is written, with the summary's header lines.
  void (*headerRead)(void* context, const BatchSummary& summary) = nullptr;
  void* headerReadContext = nullptr;
};

// Reads the CSV (UTF-8 with or without a byte-order mark, or CP932, decided from all of the input
// that is read ahead: see batch/input_encoding.h) and writes the result, a row out for every row
// in, in order. Nothing is written when the header is unusable. The rows are computed on
// `threads` worker threads (at most 16; 0 computes them on the calling thread); the output is
// the same byte for byte whatever their number. With workers, a thread of its own writes: the sink
// and the progress are called from that one thread, in the rows' order, never two at once.
BatchSummary RunBatch(CsvSource source, void* sourceContext, BatchSink sink, void* sinkContext,
                      std::size_t threads, const BatchOptions& options = {});

// The lines a run ends with on standard error (unless --quiet): rows read, computed in full,
// with input errors and otherwise; the rows in each band; the three most frequent reasons, each
// with the value of its first row; the input's cells written otherwise than they came
// (RewritesText); the input's encoding and why; where the output went (`destination`: "'r.csv'"
// or "standard output"), in which encoding and why.
std::string SummaryText(const BatchSummary& summary, const std::string& destination);

// The lines of the summary that say which of the input's cells are written otherwise than they
// came (empty when none is), each after `lineStart`; --quiet keeps them.
std::string RewritesText(const BatchSummary& summary, std::string_view lineStart);

// The names the batch knows for each column, for --help.
std::string BatchColumnsHelp();

// A CsvSource over a C stream (`file` is its FILE*), read in binary.
long ReadFromStdioFile(void* file, char* out, std::size_t size);

// The command line after `--batch`: [FILE | -] [-o FILE] [--output-encoding utf-8|utf-8-bom|cp932]
// [--column VALUE=NAME|0|1]... [--header-row N] [--quiet], or --help (or -h), which prints `help`
// and the names of the columns.
// Standard input and output by default.
// Prints the message of a usage or file error to standard error; returns the exit code.
int RunBatchCommand(const std::vector<std::string>& args, std::string_view help);

}  // namespace quindo
