#include "batch/input_encoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "numtext/numtext.h"

namespace quindo {
namespace {

// Scans `pending`, counting, and keeps in it only an open sequence at its end.
void Scan(std::string& pending, bool atEnd, Encoding encoding, long long& invalid,
          long long* nonAscii) {
  const std::string_view s = pending;
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const int n = SequenceLength(encoding, s, i);
    if (n < 0 && !atEnd) break;
    if (n <= 0) {
      ++invalid;
      ++i;
      continue;
    }
    if (nonAscii) ++*nonAscii;
    i += static_cast<std::size_t>(n);
  }
  pending.erase(0, i);
}

}  // namespace

void EncodingScan::Add(const char* data, std::size_t size) {
  // Runs of ASCII cost one look each; only the bytes from the first one beyond ASCII are kept.
  std::size_t i = 0;
  if (utf8Pending_.empty()) {
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  }
  if (i == size) return;
  utf8Pending_.append(data + i, size - i);
  cp932Pending_.append(data + i, size - i);
  ScanUtf8(false);
  ScanCp932(false);
}

void EncodingScan::Finish() {
  ScanUtf8(true);
  ScanCp932(true);
}

void EncodingScan::ScanUtf8(bool atEnd) { Scan(utf8Pending_, atEnd, Encoding::Utf8, utf8Invalid, &nonAscii); }

void EncodingScan::ScanCp932(bool atEnd) {
  Scan(cp932Pending_, atEnd, Encoding::Cp932, cp932Invalid, nullptr);
}

EncodingChoice ChooseEncoding(const EncodingScan& scan, bool byteOrderMark, bool wholeInput) {
  const std::string seen = wholeInput ? "the whole input" : "the first 16 MiB of the input";
  if (byteOrderMark) return {Encoding::Utf8, "UTF-8: the input starts with a UTF-8 byte-order mark"};
  if (scan.nonAscii == 0 && scan.utf8Invalid == 0) {
    return {Encoding::Utf8, "UTF-8: " + seen + " is ASCII"};
  }
  if (scan.utf8Invalid == 0) return {Encoding::Utf8, "UTF-8: " + seen + " is well-formed UTF-8"};
  const std::string notUtf8 = NumberToText(static_cast<double>(scan.utf8Invalid)) + " bytes of " +
                              seen + " are not UTF-8";
  if (scan.cp932Invalid == 0) return {Encoding::Cp932, "CP932: " + notUtf8 + ", and all of it is CP932"};
  const std::string both = notUtf8 + ", " + NumberToText(static_cast<double>(scan.cp932Invalid)) +
                           " not CP932";
  if (scan.cp932Invalid < scan.utf8Invalid) return {Encoding::Cp932, "CP932: " + both};
  return {Encoding::Utf8, "UTF-8: " + both};
}

long ReadLookahead(void* context, char* out, std::size_t size) {
  auto* input = static_cast<LookaheadSource*>(context);
  if (input->pos < input->ahead.size()) {
    const std::size_t n = std::min(size, input->ahead.size() - input->pos);
    std::memcpy(out, input->ahead.data() + input->pos, n);
    input->pos += n;
    if (input->pos == input->ahead.size()) {
      std::string().swap(input->ahead);  // the memory goes back once the rows have it
      input->pos = 0;
    }
    return static_cast<long>(n);
  }
  return input->source(input->context, out, size);
}

EncodingChoice ScanInput(LookaheadSource& input, CsvRewind rewind, bool& failed) {
  EncodingScan scan;
  std::string piece(64 * 1024, '\0');
  bool bom = false;
  bool started = false;
  bool ended = false;
  std::size_t kept = 0;  // bytes of the pipe kept in `ahead`
  failed = false;
  while (rewind || kept < kEncodingLookaheadBytes) {
    const long n = input.source(input.context, piece.data(), piece.size());
    if (n <= 0) {
      failed = n < 0;
      ended = true;
      break;
    }
    const std::size_t got = static_cast<std::size_t>(n);
    if (!rewind) {
      input.ahead.append(piece.data(), got);
      kept += got;
    }
    std::size_t skip = 0;
    if (!started) {
      // The mark is looked for in the first bytes alone; a source may hand out fewer than three.
      const std::string_view first = rewind ? std::string_view(piece.data(), got) : std::string_view(input.ahead);
      if (first.size() < 3 && !rewind) continue;
      started = true;
      bom = first.substr(0, 3) == "\xEF\xBB\xBF";
      if (!rewind) {
        scan.Add(input.ahead.data() + (bom ? 3 : 0), input.ahead.size() - (bom ? 3 : 0));
        continue;
      }
      skip = bom ? 3 : 0;
    }
    scan.Add(piece.data() + skip, got - skip);
  }
  if (!started && !rewind) {
    bom = std::string_view(input.ahead).substr(0, 3) == "\xEF\xBB\xBF";
    scan.Add(input.ahead.data(), input.ahead.size());
  }
  if (ended) scan.Finish();  // else a sequence open at the edge of the read-ahead is no error
  if (rewind && !failed && !rewind(input.context)) failed = true;
  return ChooseEncoding(scan, bom, ended);
}

}  // namespace quindo
