#include "batch/cell.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace quindo {
namespace {

std::size_t CountQuestionMarks(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '?'));
}

// CP932 text converts to UTF-8 with no character lost: every "?" of the result was in the text.
bool ConvertCp932(std::string_view cp932, std::string& utf8) {
  utf8 = Cp932ToUtf8(cp932);
  return CountQuestionMarks(utf8) == CountQuestionMarks(cp932);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

unsigned char Byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// How far the bytes at `i` go as the UTF-8 character that their first byte starts: the lead byte
// and the continuation bytes that fit it (0 for a byte that starts no character); `length` is how
// many bytes that character has.
int Utf8Prefix(std::string_view s, std::size_t i, int& length) {
  const unsigned char lead = Byte(s, i);
  length = 1;
  if (lead < 0x80) return 1;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  int k = 1;
  for (; k < length && i + static_cast<std::size_t>(k) < s.size(); ++k) {
    const unsigned char c = Byte(s, i + static_cast<std::size_t>(k));
    if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) break;
  }
  return k;
}

// The length of the UTF-8 sequence at `i`: > 0 when well-formed, 0 when not, -1 when the bytes
// end before it does and it could still be well-formed.
int Utf8Length(std::string_view s, std::size_t i) {
  int length = 0;
  const int prefix = Utf8Prefix(s, i, length);
  if (prefix == length) return length;
  return prefix > 0 && i + static_cast<std::size_t>(prefix) == s.size() ? -1 : 0;
}

int Cp932Length(std::string_view s, std::size_t i) {
  const unsigned char lead = Byte(s, i);
  if (lead < 0x80 || (lead >= 0xA1 && lead <= 0xDF)) return 1;
  if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) return 0;
  if (i + 1 >= s.size()) return -1;
  const unsigned char trail = Byte(s, i + 1);
  return trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? 2 : 0;
}

// Where the first sequence at or after `from` that is not text in the encoding starts (npos when
// there is none), and in `length` how many bytes it has.
std::size_t FindNotText(Encoding encoding, std::string_view raw, std::size_t from,
                        std::size_t& length) {
  for (std::size_t i = from; i < raw.size();) {
    if (raw[i] == '\0') {
      length = 1;
      return i;
    }
    if (Byte(raw, i) < 0x80) {
      ++i;
      continue;
    }
    const int n = SequenceLength(encoding, raw, i);
    // A CP932 pair may be well-formed and still stand for no character.
    if (n > 1 && encoding == Encoding::Cp932 &&
        Cp932ToUtf8(raw.substr(i, static_cast<std::size_t>(n))) == "?") {
      length = static_cast<std::size_t>(n);
      return i;
    }
    if (n > 0) {
      i += static_cast<std::size_t>(n);
      continue;
    }
    length = NotTextLength(encoding, raw, i);
    return i;
  }
  return std::string_view::npos;
}

// The bytes of the first sequence that is not text in the encoding, as hex, and where it starts.
std::string HexOfInvalid(Encoding encoding, std::string_view raw, std::size_t& at) {
  std::size_t length = 0;
  at = FindNotText(encoding, raw, 0, length);
  if (at == std::string_view::npos) return {};
  std::string hex;
  // The byte itself and what follows it up to the next ASCII byte, at most four.
  for (std::size_t k = at; k < raw.size() && k < at + 4 && (k == at || Byte(raw, k) >= 0x80); ++k) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    if (!hex.empty()) hex += ' ';
    hex += kDigits[Byte(raw, k) >> 4];
    hex += kDigits[Byte(raw, k) & 15];
  }
  return hex;
}

// A cell that is not text, written with each sequence that is not text as U+FFFD ("?" in cp932).
void Repair(Encoding encoding, std::string_view raw, Cell& cell) {
  cell.utf8Copy.clear();
  cell.cp932Copy.clear();
  const auto appendText = [&](std::string_view text) {
    if (encoding == Encoding::Cp932) {
      cell.utf8Copy += Cp932ToUtf8(text);
      cell.cp932Copy += text;
    } else {
      cell.utf8Copy += text;
      cell.cp932Copy += Utf8ToCp932(text);
    }
  };
  std::size_t pos = 0;
  std::size_t length = 0;
  for (std::size_t at; (at = FindNotText(encoding, raw, pos, length)) != std::string_view::npos;) {
    appendText(raw.substr(pos, at - pos));
    cell.utf8Copy += "\xEF\xBF\xBD";  // U+FFFD
    cell.cp932Copy += '?';
    ++cell.notText;
    pos = at + length;
  }
  appendText(raw.substr(pos));
  cell.utf8 = cell.utf8Copy;
  cell.cp932 = cell.cp932Copy;
}

}  // namespace

int SequenceLength(Encoding encoding, std::string_view s, std::size_t i) {
  return encoding == Encoding::Cp932 ? Cp932Length(s, i) : Utf8Length(s, i);
}

std::size_t NotTextLength(Encoding encoding, std::string_view s, std::size_t i, bool* cut) {
  int length = 0;
  const int prefix = encoding == Encoding::Cp932 ? 0 : Utf8Prefix(s, i, length);
  if (cut) *cut = prefix > 0;
  return prefix > 0 ? static_cast<std::size_t>(prefix) : 1;
}

void Rewrites::Add(long long n, long long line, std::size_t column) {
  if (n == 0) return;
  if (count == 0) {
    firstLine = line;
    firstColumn = column;
  }
  count += n;
}

void Rewrites::Join(const Rewrites& later) {
  if (count == 0) {
    firstLine = later.firstLine;
    firstColumn = later.firstColumn;
  }
  count += later.count;
}

std::string InvalidTextReason(Encoding encoding, std::string_view raw) {
  std::size_t at = 0;
  const std::string hex = HexOfInvalid(encoding, raw, at);
  const std::string where = " at byte " + std::to_string(at + 1);
  if (at < raw.size() && raw[at] == '\0') return "a NUL byte" + where;
  return "bytes that are not " + std::string(encoding == Encoding::Cp932 ? "CP932" : "UTF-8") +
         " text (" + hex + where + ")";
}

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string FoldText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = Byte(utf8, i);
    // U+3000 is E3 80 80; U+FF01 to U+FF5E are EF BC 81 to EF BD 9E.
    if (c == 0xE3 && i + 2 < utf8.size() && Byte(utf8, i + 1) == 0x80 &&
        Byte(utf8, i + 2) == 0x80) {
      out += ' ';
      i += 3;
      continue;
    }
    if (c == 0xEF && i + 2 < utf8.size() &&
        (Byte(utf8, i + 1) == 0xBC || Byte(utf8, i + 1) == 0xBD)) {
      const unsigned cp = 0xFF00 + ((Byte(utf8, i + 1) & 0x03u) << 6) + (Byte(utf8, i + 2) & 0x3Fu);
      if (cp >= 0xFF01 && cp <= 0xFF5E) {
        out += static_cast<char>(cp - 0xFEE0);
        i += 3;
        continue;
      }
    }
    out += static_cast<char>(c);
    ++i;
  }
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return std::string(TrimBlanks(out));
}

std::string FoldHeader(std::string_view utf8) {
  const std::string folded = FoldText(utf8);
  std::string out;
  int depth = 0;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const char c = folded[i];
    // REDCap's label export names a checkbox column "Label (choice=Choice)": one choice of the
    // question, which is no name of the question itself, so its brackets are kept.
    if ((c == '(' || c == '[') && folded.compare(i + 1, 7, "choice=") != 0) {
      ++depth;
    } else if ((c == ')' || c == ']') && depth > 0) {
      --depth;
    } else if (depth == 0 && !IsBlank(c) && c != '_' && c != '-' && c != '.') {
      out += c;
    }
  }
  return out;
}

bool IsMissingMark(std::string_view folded) {
  for (const std::string_view mark : {"", "na", "nan", "#n/a", "n/a", "-"}) {
    if (folded == mark) return true;
  }
  return false;
}

std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void Decode(Encoding encoding, std::string_view raw, Cell& cell) {
  cell.valid = true;
  cell.notText = 0;
  cell.cp932 = raw;
  cell.utf8 = raw;
  if (IsAscii(raw)) {
    if (raw.find('\0') == std::string_view::npos) return;
  } else if (encoding == Encoding::Cp932) {
    cell.utf8 = {};
    if (ConvertCp932(raw, cell.utf8Copy) && raw.find('\0') == std::string_view::npos) {
      cell.utf8 = cell.utf8Copy;
      return;
    }
  } else if (IsValidUtf8(raw) && raw.find('\0') == std::string_view::npos) {
    cell.cp932Copy = Utf8ToCp932(raw);
    cell.cp932 = cell.cp932Copy;
    return;
  }
  cell.valid = false;
  Repair(encoding, raw, cell);
}

}  // namespace quindo
