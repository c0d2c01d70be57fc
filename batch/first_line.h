// The batch's input watched over its first line as it is read, so that input that is no text
// (/dev/zero, /dev/urandom, a disk image) ends the run at once instead of being scanned for ever.
// Bytes only: it neither decodes nor reads the CSV.
#pragma once

#include <cstddef>
#include <string>

#include "batch/csv_reader.h"
#include "batch/input_encoding.h"

namespace quindo {

// A CsvSource (ReadCheckingFirstLine) over another. Text has no NUL byte on its first line and
// ends that line within kCsvMaxRecordBytes bytes (after a UTF-8 byte-order mark); input that
// does not reports a read error, with `failure` saying why. UTF-16 (after its byte-order mark)
// is passed as it is: its NUL bytes are text.
struct FirstLineCheck {
  CsvSource source = nullptr;
  void* context = nullptr;
  CsvRewind rewind = nullptr;  // the source's own, called by RewindCheckingFirstLine
  std::size_t seen = 0;        // bytes of the input looked at
  std::size_t lineStart = 0;   // where the first line starts: after a UTF-8 byte-order mark
  unsigned char first[3] = {};
  bool passed = false;  // the first line is text (or the input is UTF-16): nothing more to do
  std::string failure;  // for the one line on standard error
};

long ReadCheckingFirstLine(void* context, char* out, std::size_t size);
// Puts the source back at its start; the first line, once passed, is not looked at again.
bool RewindCheckingFirstLine(void* context);

}  // namespace quindo
