/*
 * Finds out how the input is encoded without losing the bytes read to do so. ScanInput reads
 * ahead, looks for a byte-order mark, feeds the bytes to EncodingScan and lets ChooseEncoding
 * weigh the counts. Afterwards a source that can be rewound is put back at its start; otherwise
 * the bytes wait in LookaheadSource until ReadLookahead hands them out. UTF-16 takes a path of its
 * own: ReadUtf16 becomes the source, and what follows sees UTF-8.
 */
#include "batch/input_encoding.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "numtext/numtext.h"

namespace quindo {
namespace {

// Scans `pending`, counting, and keeps in it only an open sequence at its end. A sequence that is
// not text counts all its bytes; `cutCharacters` and `cutBytes` count the UTF-8 characters cut
// short among them.
void Scan(std::string& pending, bool atEnd, Encoding encoding, long long& invalid,
          long long* nonAscii, long long* cutCharacters = nullptr, long long* cutBytes = nullptr) {
  const std::string_view s = pending;
  std::size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const int n = SequenceLength(encoding, s, i);
    // A negative length marks a sequence that later bytes may still complete, so it waits in
    // `pending` for the next call. At the end of the input nothing can complete it, and it is
    // counted as invalid below.
    if (n < 0 && !atEnd) break;
    if (n <= 0) {
      bool cut = false;
      const std::size_t length = NotTextLength(encoding, s, i, &cut);
      invalid += static_cast<long long>(length);
      if (cut && cutCharacters) {
        ++*cutCharacters;
        *cutBytes += static_cast<long long>(length);
      }
      i += length;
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
  // ASCII may be skipped only while no sequence is open: the second byte of a CP932 character can
  // lie in the ASCII range, and skipping it would make a good character look broken.
  if (utf8Pending_.empty() && cp932Pending_.empty()) {  // no sequence is open in either
    while (i < size && static_cast<unsigned char>(data[i]) < 0x80) ++i;
  }
  if (i == size) return;
  // Each encoding keeps its own copy, because the two can disagree on where a sequence ends and so
  // leave different bytes open.
  utf8Pending_.append(data + i, size - i);
  cp932Pending_.append(data + i, size - i);
  ScanUtf8(false);
  ScanCp932(false);
}

void EncodingScan::Finish() {
  ScanUtf8(true);
  ScanCp932(true);
}

void EncodingScan::ScanUtf8(bool atEnd) {
  Scan(utf8Pending_, atEnd, Encoding::Utf8, utf8Invalid, &nonAscii, &utf8Cut, &utf8CutBytes);
}

void EncodingScan::ScanCp932(bool atEnd) {
  // Characters beyond ASCII are counted in the UTF-8 scan alone, so none are counted twice.
  Scan(cp932Pending_, atEnd, Encoding::Cp932, cp932Invalid, nullptr);
}

EncodingChoice ChooseEncoding(const EncodingScan& scan, bool byteOrderMark, bool wholeInput) {
  const std::string seen =
      wholeInput ? "the whole input"
                 : "the first " + NumberToText(static_cast<double>(kEncodingLookaheadBytes >> 20)) +
                       " MiB of the input";
  if (byteOrderMark)
    return {Encoding::Utf8, "UTF-8: the input starts with a UTF-8 byte-order mark"};
  if (scan.nonAscii == 0 && scan.utf8Invalid == 0) {
    return {Encoding::Utf8, "UTF-8: " + seen + " is ASCII", true};
  }
  if (scan.utf8Invalid == 0) return {Encoding::Utf8, "UTF-8: " + seen + " is well-formed UTF-8"};
  // A character cut in two (a field cut at a number of bytes, a copy that stopped) damages UTF-8
  // text without making it another encoding's.
  if (scan.utf8Invalid == scan.utf8CutBytes) {
    // Reached when every invalid byte belongs to a cut character, say 2 invalid bytes and 2 cut
    // ones. It is decided before CP932 is considered, so such input stays UTF-8 even if it would
    // also pass as CP932.
    return {Encoding::Utf8, "UTF-8: " + seen + " is UTF-8 but for " +
                                NumberToText(static_cast<double>(scan.utf8Cut)) +
                                (scan.utf8Cut == 1 ? " character" : " characters") +
                                " cut short (a lead byte without all its continuation bytes)"};
  }
  const std::string notUtf8 =
      NumberToText(static_cast<double>(scan.utf8Invalid)) + " bytes of " + seen + " are not UTF-8";
  if (scan.cp932Invalid == 0)
    return {Encoding::Cp932, "CP932: " + notUtf8 + ", and all of it is CP932"};
  const std::string both =
      notUtf8 + ", " + NumberToText(static_cast<double>(scan.cp932Invalid)) + " not CP932";
  // Neither fits, so the encoding with fewer bad bytes wins: 4 against 5 gives CP932, while a tie
  // falls through to UTF-8.
  if (scan.cp932Invalid < scan.utf8Invalid) return {Encoding::Cp932, "CP932: " + both};
  return {Encoding::Utf8, "UTF-8: " + both};
}

long ReadLookahead(void* context, char* out, std::size_t size) {
  auto* input = static_cast<LookaheadSource*>(context);
  if (!input->ahead.empty()) {
    const std::string& piece = input->ahead.front();
    // One call takes from one piece only, so it may return less than `size` although more is
    // waiting.
    const std::size_t n = std::min(size, piece.size() - input->pos);
    std::memcpy(out, piece.data() + input->pos, n);
    input->pos += n;
    if (input->pos == piece.size()) {
      input->ahead.pop_front();  // the memory goes back once the rows have it
      input->pos = 0;
    }
    return static_cast<long>(n);
  }
  return input->source(input->context, out, size);
}

namespace {

void KeepAhead(LookaheadSource& input, const char* data, std::size_t size) {
  input.aheadBytes += size;
  while (size > 0) {
    // A piece is filled to kHeadBytes before the next is begun, so the first piece alone holds the
    // head that InputHead shows. Small pieces also let ReadLookahead free memory step by step.
    if (input.ahead.empty() || input.ahead.back().size() == kHeadBytes) {
      input.ahead.emplace_back().reserve(kHeadBytes);
    }
    std::string& last = input.ahead.back();
    const std::size_t n = std::min(size, kHeadBytes - last.size());
    last.append(data, n);
    data += n;
    size -= n;
  }
}

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

constexpr unsigned kReplacement = 0xFFFD;

void DecodeUtf16(Utf16Source& s) {
  std::size_t i = 0;
  // An odd last byte stays in `raw`, and a high surrogate in `high`, so a character split between
  // two reads is put together on the next call.
  for (; i + 1 < s.raw.size(); i += 2) {
    const unsigned a = static_cast<unsigned char>(s.raw[i]);
    const unsigned b = static_cast<unsigned char>(s.raw[i + 1]);
    const unsigned unit = s.bigEndian ? (a << 8) | b : (b << 8) | a;
    if (s.high != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        AppendUtf8(s.decoded, 0x10000 + ((s.high - 0xD800) << 10) + (unit - 0xDC00));
        s.high = 0;
        continue;
      }
      // The waiting high surrogate has no partner and is replaced. The current unit is not used up
      // by this and goes through the tests below.
      AppendUtf8(s.decoded, kReplacement);
      s.high = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      s.high = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(s.decoded, kReplacement);
    } else {
      AppendUtf8(s.decoded, unit);
    }
  }
  s.raw.erase(0, i);
}

}  // namespace

long ReadUtf16(void* context, char* out, std::size_t size) {
  auto* s = static_cast<Utf16Source*>(context);
  // Loops until there is something to return, because 0 would mean the end: a read of one byte, or
  // of a high surrogate alone, decodes to nothing yet.
  while (s->decodedPos == s->decoded.size()) {
    s->decoded.clear();
    s->decodedPos = 0;
    if (s->raw.size() >= 2) {  // bytes handed in before the first read (those after the mark)
      DecodeUtf16(*s);
      if (!s->decoded.empty()) continue;
    }
    if (s->ended) return 0;
    char piece[64 * 1024];
    const long n = s->source(s->context, piece, sizeof piece);
    if (n < 0) return -1;
    if (n == 0) {
      s->ended = true;
      // Half a unit or a lone high surrogate left at the end becomes one replacement character,
      // which the next turn of the loop delivers before 0 is returned.
      if (s->high != 0 || !s->raw.empty()) AppendUtf8(s->decoded, kReplacement);
      s->high = 0;
      s->raw.clear();
      continue;
    }
    s->raw.append(piece, static_cast<std::size_t>(n));
    DecodeUtf16(*s);
  }
  const std::size_t n = std::min(size, s->decoded.size() - s->decodedPos);
  std::memcpy(out, s->decoded.data() + s->decodedPos, n);
  s->decodedPos += n;
  return static_cast<long>(n);
}

std::string_view InputHead(const LookaheadSource& input) {
  // To be asked before rows are read: once ReadLookahead has dropped the first piece, the front is
  // a later part of the input.
  return input.ahead.empty() ? std::string_view(input.head) : std::string_view(input.ahead.front());
}

EncodingChoice ScanInput(LookaheadSource& input, CsvRewind rewind, bool& failed) {
  EncodingScan scan;
  std::string piece(64 * 1024, '\0');
  failed = false;
  // The first bytes: a UTF-16 mark, or a UTF-8 one. A source may hand out fewer at a time.
  std::string first;
  bool ended = false;
  while (first.size() < 3) {
    const long n = input.source(input.context, piece.data(), piece.size());
    if (n <= 0) {
      failed = n < 0;
      ended = true;
      break;
    }
    first.append(piece.data(), static_cast<std::size_t>(n));
  }
  if (failed) return {};
  const std::string_view start = first;
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF") {
    input.isUtf16 = true;
    input.utf16.source = input.source;
    input.utf16.context = input.context;
    input.utf16.bigEndian = start[0] == '\xFE';
    input.utf16.raw = first.substr(2);
    // `ended` is true here only if the input was the two-byte mark and nothing else, so `raw` is
    // then empty.
    input.utf16.ended = ended;
    input.source = ReadUtf16;
    // Points into `input` itself, so the LookaheadSource must stay where it is from here on.
    input.context = &input.utf16;
    // Decoded text is UTF-8 by its making: read ahead only for the header.
    while (input.aheadBytes < kHeadBytes) {
      const long n = input.source(input.context, piece.data(), piece.size());
      if (n <= 0) {
        failed = n < 0;
        break;
      }
      KeepAhead(input, piece.data(), static_cast<std::size_t>(n));
    }
    return {Encoding::Utf8, std::string("UTF-16 (") + (input.utf16.bigEndian ? "big" : "little") +
                                "-endian): the input starts with its byte-order mark"};
  }
  const bool bom = start.substr(0, 3) == "\xEF\xBB\xBF";
  const auto take = [&](const char* data, std::size_t size) {
    // A source that can be rewound will deliver everything again, so a copy of the head is enough.
    // Without a rewind these bytes cannot be read twice, and all of them are kept.
    if (rewind) {
      if (input.head.size() < kHeadBytes) {
        input.head.append(data, std::min(size, kHeadBytes - input.head.size()));
      }
    } else {
      KeepAhead(input, data, size);
    }
  };
  take(first.data(), first.size());
  // The mark is kept with the bytes handed on but left out of the scan, where it would count as a
  // character beyond ASCII.
  scan.Add(first.data() + (bom ? 3 : 0), first.size() - (bom ? 3 : 0));
  // With a rewind the whole input is scanned, otherwise only until the read-ahead limit is
  // reached. `ended` then tells ChooseEncoding which of the two its message may claim.
  while (!ended && (rewind || input.aheadBytes < kEncodingLookaheadBytes)) {
    const long n = input.source(input.context, piece.data(), piece.size());
    if (n <= 0) {
      failed = n < 0;
      ended = true;
      break;
    }
    take(piece.data(), static_cast<std::size_t>(n));
    scan.Add(piece.data(), static_cast<std::size_t>(n));
  }
  if (ended) scan.Finish();  // else a sequence open at the edge of the read-ahead is no error
  if (rewind && !failed && !rewind(input.context)) failed = true;
  return ChooseEncoding(scan, bom, ended);
}

}  // namespace quindo
