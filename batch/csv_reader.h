// RFC 4180 comma-separated (or tab- or semicolon-separated) records read one at a time from a
// byte source, and the field quoting of the writer. Bytes only: it neither decodes text nor knows
// what a column means (batch/header.h does).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quindo {

// Fills `out` with up to `size` bytes; returns how many (0 at the end), or -1 on a read error.
using CsvSource = long (*)(void* context, char* out, std::size_t size);

enum class CsvProblem {
  None,
  UnclosedQuote,   // a quoted field ran to the end of the input or past kCsvMaxRecordBytes
  TextAfterQuote,  // a closing quote followed by something other than ',' or a line end
  TooLong,         // a record of more than kCsvMaxRecordBytes bytes
};

inline constexpr std::size_t kCsvMaxRecordBytes = std::size_t{1} << 20;

struct CsvRecord {
  std::vector<std::string> fields;  // the bytes of each field, quotes removed, "" made "
  CsvProblem problem = CsvProblem::None;
  bool blank = false;  // an empty line: no bytes between two line ends (fields holds one "")
  long long line = 0;  // the physical line the record starts on, from 1
};

// The state of one pass over a source. The buffer holds the current record and what was read
// beyond it, never more than kCsvMaxRecordBytes plus one read, however long the input is.
struct CsvReader {
  CsvSource source = nullptr;
  void* context = nullptr;
  std::string buffer;
  std::size_t pos = 0;            // the next byte to parse
  std::size_t recordStart = 0;    // where the current record starts in the buffer
  bool started = false;           // the byte-order mark has been looked for
  bool atEnd = false;             // the source has nothing more
  bool readFailed = false;        // the source reported an error (the input stops there)
  bool hadByteOrderMark = false;  // the input began with the UTF-8 byte-order mark (skipped)
  long long line = 1;
  char separator = ',';  // between fields: a comma, or a tab or semicolon where the header says so
};

CsvReader MakeCsvReader(CsvSource source, void* context, char separator = ',');

// Reads the next record. A field is quoted when it starts with '"'; inside it, "" is a quote and
// separators and line breaks are data. Records end at CRLF, LF or a lone CR outside quotes; the end
// of the input after the last line end is no record. A record with a problem still comes back
// with the fields read: after an unclosed quote those of its first physical line (the quoted field
// up to that line's end), and reading goes on with the next line. Returns false when nothing is
// left.
bool ReadCsvRecord(CsvReader& reader, CsvRecord& record);

// Reads the next record as ReadCsvRecord does, but a record without a problem (and not blank) is
// only located: `bytes` views its bytes, line end included, in the reader's buffer (valid until
// the next read), and `record` holds its line with no fields; ReadCsvRecordBytes reads them. A
// blank record or one with a problem comes back read, with `bytes` empty. Finding where a record
// ends is much less work than taking its fields, so one thread can locate the records and others
// read them.
bool LocateCsvRecord(CsvReader& reader, CsvRecord& record, std::string_view& bytes);

// The fields of a record located by LocateCsvRecord, from its bytes: the same record that
// ReadCsvRecord reads there (no decision of the reader on such a record looks past its own
// bytes). `record.line` is the caller's, kept. `scratch` is a reader made with the input's
// separator, kept between calls for its buffer.
void ReadCsvRecordBytes(CsvReader& scratch, std::string_view bytes, CsvRecord& record);

// Appends the field to `out`, in quotes (with "" for ") when it holds the separator, a quote, CR
// or LF: with ';' between the fields, a comma alone needs no quotes.
void AppendCsvField(std::string& out, std::string_view field, char separator = ',');

}  // namespace quindo
