// `quindo --batch`: a cohort in one CSV, each row checked as the window's fields check their text
// and computed by the same score and equations, the results in columns after the row's own.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "batch/csv_reader.h"

namespace quindo {

// Takes `size` bytes; false when they could not be written.
using BatchSink = bool (*)(void* context, const char* data, std::size_t size);

struct BatchSummary {
  int exitCode = 0;     // 0: every row computed; 1: some row has an error; 2: usage or I/O error
  std::string message;  // with exit code 2: the line for standard error (UTF-8)
  long long rows = 0;   // rows after the header, as read and as written
  long long rowsWithError = 0;
};

// Reads the CSV (UTF-8 with or without a byte-order mark, or CP932) and writes the UTF-8 result,
// a row out for every row in, in order. Nothing is written when the header is unusable. The rows
// are computed on `threads` worker threads (at most 16; 0 computes them on the calling thread);
// the output is the same byte for byte whatever their number.
BatchSummary RunBatch(CsvSource source, void* sourceContext, BatchSink sink, void* sinkContext,
                      std::size_t threads);

// A CsvSource over a C stream (`file` is its FILE*), read in binary.
long ReadFromStdioFile(void* file, char* out, std::size_t size);

// The command line after `--batch`: [FILE | -] [-o FILE]. Standard input and output by default.
// Prints the message of a usage or file error to standard error; returns the exit code.
int RunBatchCommand(const std::vector<std::string>& args);

}  // namespace quindo
