// The encoding of the batch's input, decided from all of it that can be seen before the first row
// is written: a file is scanned whole, a pipe is read ahead into a bounded buffer. Then the source
// the CSV reader reads, which hands out the read-ahead bytes first.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "batch/cell.h"
#include "batch/csv_reader.h"

namespace quindo {

// Puts a source back at its first byte; false when it cannot.
using CsvRewind = bool (*)(void* context);

// How much of a pipe is read before the encoding is chosen: far more than a header and the first
// rows (a row is at most kCsvMaxRecordBytes; 8 MiB is some hundred thousand rows of a cohort), and
// little enough that a run from a pipe stays within 20 MB, the bytes read ahead included.
inline constexpr std::size_t kEncodingLookaheadBytes = std::size_t{8} << 20;

// Counts, over bytes handed in pieces, the characters beyond ASCII and the bytes that are not
// part of a well-formed sequence, in UTF-8 and in CP932. A sequence may straddle two pieces.
class EncodingScan {
 public:
  void Add(const char* data, std::size_t size);
  void Finish();  // the input ends: a sequence left open is invalid
  long long nonAscii = 0;
  long long utf8Invalid = 0;
  long long utf8Cut = 0;       // UTF-8 characters cut short (a lead byte with too few continuation
  long long utf8CutBytes = 0;  // bytes), and their bytes among utf8Invalid
  long long cp932Invalid = 0;

 private:
  void ScanUtf8(bool atEnd);
  void ScanCp932(bool atEnd);
  std::string utf8Pending_;
  std::string cp932Pending_;
};

struct EncodingChoice {
  Encoding encoding = Encoding::Utf8;
  std::string why;     // for the run's summary
  bool ascii = false;  // all of it that was seen is ASCII, with no byte-order mark
};

// UTF-8 for a byte-order mark, ASCII text, well-formed UTF-8, or UTF-8 whose every sequence out of
// place is a character cut short (a lead byte with too few continuation bytes); CP932 for CP932
// text that is not UTF-8; for text that is neither, the one with fewer bytes out of place (UTF-8
// on a tie).
EncodingChoice ChooseEncoding(const EncodingScan& scan, bool byteOrderMark, bool wholeInput);

// UTF-16 text (after its byte-order mark) handed out as UTF-8; an unpaired surrogate or a last
// odd byte becomes U+FFFD.
struct Utf16Source {
  CsvSource source = nullptr;
  void* context = nullptr;
  bool bigEndian = false;
  std::string raw;      // bytes read and not yet decoded
  std::string decoded;  // UTF-8 not yet handed out
  std::size_t decodedPos = 0;
  unsigned high = 0;  // a high surrogate waiting for its low half
  bool ended = false;
};
long ReadUtf16(void* context, char* out, std::size_t size);

// The bytes at the start of the input kept for a look at the header: its longest record and more.
inline constexpr std::size_t kHeadBytes = kCsvMaxRecordBytes + (std::size_t{64} << 10);

// A source that gives the bytes read ahead, then the rest of the underlying source (through the
// UTF-16 decoder when the input is UTF-16). The bytes read ahead are held in pieces of kHeadBytes
// (so the first piece is the head), each given back as soon as the rows have it: the memory falls
// while the first rows are read instead of staying at the whole read-ahead until its end.
struct LookaheadSource {
  CsvSource source = nullptr;
  void* context = nullptr;
  Utf16Source utf16;
  bool isUtf16 = false;
  std::deque<std::string> ahead;
  std::size_t aheadBytes = 0;  // in all the pieces read ahead, handed out or not
  std::size_t pos = 0;         // in ahead.front()
  std::string head;            // the input's first kHeadBytes when it was scanned and put back
};
long ReadLookahead(void* context, char* out, std::size_t size);

// The first bytes of the input (as UTF-8 for UTF-16), before any of it is read as rows.
std::string_view InputHead(const LookaheadSource& input);

// Reads ahead (the whole input when `rewind` puts it back, else up to kEncodingLookaheadBytes)
// and chooses the encoding; UTF-16 with a byte-order mark is decoded as it is read and counts as
// UTF-8. `failed` is set when the source reported an error while scanning.
EncodingChoice ScanInput(LookaheadSource& input, CsvRewind rewind, bool& failed);

}  // namespace quindo
