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

}  // namespace

bool IsAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string LowerAscii(std::string_view s) {
  std::string lower(s);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

void DecideEncodingAt(Encoding& encoding, const CsvRecord& record) {
  if (encoding != Encoding::Undecided) return;
  const auto all = [&](auto isText) { return std::all_of(record.fields.begin(), record.fields.end(), isText); };
  if (all([](const std::string& f) { return IsAscii(f); })) return;
  if (all([](const std::string& f) { return IsValidUtf8(f); })) {
    encoding = Encoding::Utf8;
  } else if (all([](const std::string& f) {
               std::string ignored;
               return IsAscii(f) || ConvertCp932(f, ignored);
             })) {
    encoding = Encoding::Cp932;
  }
}

void Decode(Encoding encoding, std::string_view raw, Cell& cell) {
  cell.valid = true;
  cell.cp932 = raw;
  cell.utf8 = raw;
  if (IsAscii(raw)) return;
  if (encoding == Encoding::Cp932) {
    cell.valid = ConvertCp932(raw, cell.utf8Copy);
    cell.utf8 = cell.utf8Copy;
    return;
  }
  cell.cp932Copy = Utf8ToCp932(raw);
  cell.cp932 = cell.cp932Copy;
  cell.valid = IsValidUtf8(raw);
  if (!cell.valid) {
    cell.utf8Copy = Cp932ToUtf8(cell.cp932Copy);  // the bytes that are not UTF-8 as "?"
    cell.utf8 = cell.utf8Copy;
  }
}

}  // namespace quindo
