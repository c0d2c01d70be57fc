#include "batch/csv_reader.h"

#include <algorithm>
#include <utility>

namespace quindo {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// Makes sure that at least `count` bytes from pos are in the buffer, reading more when needed;
// false when the input ends first. Before the buffer grows, the bytes before the current record
// are dropped, so it never holds more than one record and one read.
bool Ensure(CsvReader& r, std::size_t count) {
  while (r.buffer.size() - r.pos < count) {
    if (r.atEnd) return false;
    if (r.recordStart > 0) {
      r.buffer.erase(0, r.recordStart);
      r.pos -= r.recordStart;
      r.recordStart = 0;
    }
    const std::size_t old = r.buffer.size();
    r.buffer.resize(old + kReadSize);
    const long n = r.source(r.context, r.buffer.data() + old, kReadSize);
    r.buffer.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n <= 0) {
      r.atEnd = true;
      r.readFailed = n < 0;
    }
  }
  return true;
}

// Whether a byte is at pos; asked for nearly every byte, so the answer from the buffer is inline.
inline bool More(CsvReader& r) { return r.pos < r.buffer.size() || Ensure(r, 1); }

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

// Passes the line end at pos (CRLF, LF or CR) and counts the line.
void PassLineEnd(CsvReader& r) {
  const char c = r.buffer[r.pos++];
  if (c == '\r' && More(r) && r.buffer[r.pos] == '\n') ++r.pos;
  ++r.line;
}

std::size_t RecordBytes(const CsvReader& r) { return r.pos - r.recordStart; }

// Skips to the end of the current line without keeping its bytes, so that a line of any length
// costs no memory.
void SkipRestOfLine(CsvReader& r) {
  while (More(r)) {
    if (IsLineEnd(r.buffer[r.pos])) {
      PassLineEnd(r);
      return;
    }
    ++r.pos;
    r.recordStart = r.pos;
  }
}

// Gives the record the fields of its first physical line and reads on from the next line.
void BackToFirstLine(CsvReader& r, CsvRecord& record, std::size_t afterFirstBreak, long long line,
                     std::vector<std::string>& firstLineFields) {
  record.fields = std::move(firstLineFields);
  r.pos = r.recordStart + afterFirstBreak;
  r.line = line;
}

// Where a record's located part ends: at its line end or the input's end (the record is done), at
// a quote that opens a field (the fields from there on are read one by one), or past the limit.
enum class Located { Done, QuotedField, TooLong };

// Locates a record from its start across every field that does not open with a quote: there
// only a line end ends the record (a separator just ends a field, a quote inside a field is
// data), so one pass over the bytes finds it. The same decisions as reading field by field: the
// limit is checked where that checks it last, at the line end or where the bytes run out.
Located LocateUnquoted(CsvReader& r) {
  for (;;) {
    const char* const data = r.buffer.data();
    const std::size_t end = r.buffer.size();
    std::size_t i = r.pos;
    while (i < end && data[i] != '\n' && data[i] != '\r' &&
           !(data[i] == '"' && (i == r.recordStart || data[i - 1] == r.separator))) {
      ++i;
    }
    r.pos = i;
    if (i < end && data[i] == '"') return Located::QuotedField;
    if (RecordBytes(r) > kCsvMaxRecordBytes) return Located::TooLong;
    if (i < end) {
      PassLineEnd(r);
      return Located::Done;
    }
    if (!More(r)) return Located::Done;
  }
}

// What one pass of the record reader came to.
enum class Outcome {
  End,      // nothing is left
  Read,     // a record was read (only located, when the fields are not kept)
  Problem,  // only located: the record has a problem, and nothing of it is taken yet
};

// The record reader. With kKeep it fills `record` as ReadCsvRecord says. Without, it takes no
// field and only finds where a record without a problem ends, by the same steps over the same
// bytes; at the first sign of a problem it stops, with the record still whole in the buffer
// (nothing before recordStart is ever dropped while a record is read).
template <bool kKeep>
Outcome ReadRecord(CsvReader& r, CsvRecord& record) {
  record.fields.clear();
  record.problem = CsvProblem::None;
  record.blank = false;
  r.recordStart = r.pos;
  if (!r.started) {
    r.started = true;
    if (Ensure(r, 3) && r.buffer.compare(r.pos, 3, "\xEF\xBB\xBF") == 0) {
      r.pos += 3;
      r.recordStart = r.pos;
      r.hadByteOrderMark = true;
    }
  }
  if (!More(r)) return Outcome::End;
  record.line = r.line;
  if (IsLineEnd(r.buffer[r.pos])) {
    record.blank = true;
    record.fields.emplace_back();
    PassLineEnd(r);
    return Outcome::Read;
  }

  // Where the record's first physical line ends inside a quoted field, and the fields up to
  // there: the record that an unclosed quote gives back.
  // (An offset from the record's start: reading more may move the record within the buffer.)
  std::size_t afterFirstBreak = 0;
  long long lineAfterFirstBreak = 0;
  std::vector<std::string> firstLineFields;

  if constexpr (!kKeep) {
    switch (LocateUnquoted(r)) {
      case Located::Done:
        return Outcome::Read;
      case Located::TooLong:
        return Outcome::Problem;
      case Located::QuotedField:
        break;
    }
  }

  std::string field;
  for (;;) {
    field.clear();
    if (More(r) && r.buffer[r.pos] == '"') {
      ++r.pos;
      bool closed = false;
      while (More(r) && RecordBytes(r) <= kCsvMaxRecordBytes) {
        const char c = r.buffer[r.pos];
        if (c == '"') {
          ++r.pos;
          if (More(r) && r.buffer[r.pos] == '"') {
            if constexpr (kKeep) field += '"';
            ++r.pos;
            continue;
          }
          closed = true;
          break;
        }
        if (IsLineEnd(c)) {
          // Passing a CRLF may read more and move the record within the buffer: offsets hold.
          const std::size_t breakOffset = RecordBytes(r);
          PassLineEnd(r);
          if constexpr (kKeep) {
            const std::size_t breakLength = RecordBytes(r) - breakOffset;
            field.append(r.buffer, r.recordStart + breakOffset, breakLength);
            if (afterFirstBreak == 0) {
              afterFirstBreak = RecordBytes(r);
              lineAfterFirstBreak = r.line;
              firstLineFields = record.fields;
              firstLineFields.push_back(field.substr(0, field.size() - breakLength));
            }
          }
          continue;
        }
        if constexpr (kKeep) field += c;
        ++r.pos;
      }
      if (!closed) {
        if constexpr (!kKeep) return Outcome::Problem;
        const bool tooLong = More(r);
        record.problem = tooLong ? CsvProblem::TooLong : CsvProblem::UnclosedQuote;
        if (afterFirstBreak != 0) {
          BackToFirstLine(r, record, afterFirstBreak, lineAfterFirstBreak, firstLineFields);
        } else {
          record.fields.push_back(std::move(field));
          if (tooLong) SkipRestOfLine(r);
        }
        return Outcome::Read;
      }
      const bool textAfterQuote =
          More(r) && r.buffer[r.pos] != r.separator && !IsLineEnd(r.buffer[r.pos]);
      if constexpr (!kKeep) {
        if (textAfterQuote) return Outcome::Problem;
      }
      if (textAfterQuote && afterFirstBreak != 0) {
        // A quote that "closes" lines later before other text was an unclosed one: the lines in
        // between are records of their own.
        record.problem = CsvProblem::UnclosedQuote;
        BackToFirstLine(r, record, afterFirstBreak, lineAfterFirstBreak, firstLineFields);
        return Outcome::Read;
      }
      if (textAfterQuote && record.problem == CsvProblem::None) {
        record.problem = CsvProblem::TextAfterQuote;
      }
      while (More(r) && r.buffer[r.pos] != r.separator && !IsLineEnd(r.buffer[r.pos])) {
        if (RecordBytes(r) > kCsvMaxRecordBytes) {
          record.problem = CsvProblem::TooLong;
          record.fields.push_back(std::move(field));
          SkipRestOfLine(r);
          return Outcome::Read;
        }
        field += r.buffer[r.pos++];
      }
    } else {
      while (More(r)) {
        // A field is taken up to the limit and no further, wherever the reads happen to end.
        const std::size_t start = r.pos;
        const std::size_t end = std::min(r.buffer.size(), r.recordStart + kCsvMaxRecordBytes + 1);
        const char separator = r.separator;
        std::size_t i = start;
        while (i < end && r.buffer[i] != separator && !IsLineEnd(r.buffer[i])) ++i;
        if constexpr (kKeep) field.append(r.buffer, start, i - start);
        r.pos = i;
        if (RecordBytes(r) > kCsvMaxRecordBytes) {
          if constexpr (!kKeep) return Outcome::Problem;
          record.problem = CsvProblem::TooLong;
          record.fields.push_back(std::move(field));
          SkipRestOfLine(r);
          return Outcome::Read;
        }
        if (i < end) break;
      }
    }
    if constexpr (kKeep) record.fields.push_back(std::move(field));
    if (!More(r)) return Outcome::Read;
    if (r.buffer[r.pos] == r.separator) {
      ++r.pos;
      continue;
    }
    PassLineEnd(r);
    return Outcome::Read;
  }
}

}  // namespace

CsvReader MakeCsvReader(CsvSource source, void* context, char separator) {
  CsvReader reader;
  reader.source = source;
  reader.context = context;
  reader.separator = separator;
  return reader;
}

bool ReadCsvRecord(CsvReader& r, CsvRecord& record) {
  return ReadRecord<true>(r, record) == Outcome::Read;
}

bool LocateCsvRecord(CsvReader& r, CsvRecord& record, std::string_view& bytes) {
  bytes = {};
  switch (ReadRecord<false>(r, record)) {
    case Outcome::End:
      return false;
    case Outcome::Read:
      if (!record.blank) {
        bytes = std::string_view(r.buffer).substr(r.recordStart, r.pos - r.recordStart);
      }
      return true;
    case Outcome::Problem:
      break;
  }
  // Read again from its start, every byte of it still in the buffer, this time whole.
  r.pos = r.recordStart;
  r.line = record.line;
  return ReadCsvRecord(r, record);
}

void ReadCsvRecordBytes(CsvReader& scratch, std::string_view bytes, CsvRecord& record) {
  scratch.buffer.assign(bytes);
  scratch.pos = 0;
  scratch.recordStart = 0;
  scratch.started = true;
  scratch.atEnd = true;
  scratch.line = record.line;
  ReadRecord<true>(scratch, record);
}

void AppendCsvField(std::string& out, std::string_view field, char separator) {
  const auto special = [separator](char c) {
    return c == separator || c == '"' || c == '\r' || c == '\n';
  };
  if (std::none_of(field.begin(), field.end(), special)) {
    out += field;
    return;
  }
  out += '"';
  for (const char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace quindo
