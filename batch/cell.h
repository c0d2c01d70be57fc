// The text of a cell: the input's encoding (UTF-8 or CP932), how it is chosen, and each cell
// decoded into both the form the checks read (cp932, the window's own text) and the UTF-8 output.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "batch/csv_reader.h"

namespace quindo {

enum class Encoding { Undecided, Utf8, Cp932 };

// A cell in both forms: cp932 for the checks (the window's own text), UTF-8 for the output.
// The views point into the record's field, or into the converted copies when it is not ASCII.
struct Cell {
  std::string_view cp932;
  std::string_view utf8;
  bool valid = true;      // the bytes are text in the file's encoding
  long long notText = 0;  // when not valid: the byte sequences that are not text (each as U+FFFD)
  std::string cp932Copy;
  std::string utf8Copy;
};

bool IsAscii(std::string_view s);
std::string_view TrimBlanks(std::string_view s);  // without the spaces and tabs at either end
std::string LowerAscii(std::string_view s);

// The length of the character at byte i of `s` in the encoding (Undecided reads as UTF-8): above 0
// when it is well-formed, 0 when it is not, -1 when `s` ends before it does and it could still be.
int SequenceLength(Encoding encoding, std::string_view s, std::size_t i);

// At byte i of `s`, where SequenceLength finds no character: the length of the one sequence that
// is not text there (in UTF-8 the lead byte with the continuation bytes that fit it, else one
// byte), and in `cut` whether it is a UTF-8 character cut short (a lead byte with too few
// continuation bytes).
std::size_t NotTextLength(Encoding encoding, std::string_view s, std::size_t i,
                          bool* cut = nullptr);

// Decodes a cell read in the run's encoding. A cell that is not text in it, or holds a NUL byte,
// is not valid: each sequence of it that is not text (a NUL byte, a UTF-8 sequence cut short as
// far as it goes, a CP932 byte that starts no character, a pair that names none) is U+FFFD in its
// UTF-8 form and "?" in its cp932 form, and they are counted.
void Decode(Encoding encoding, std::string_view raw, Cell& cell);

// UTF-8 text as the batch compares it: full-width ASCII forms (ＡＢ１２．，) as ASCII, the
// ideographic space as a space, ASCII letters in lower case, no blanks at either end.
std::string FoldText(std::string_view utf8);

// A header cell as the batch compares it: FoldText, then without any blank, '_', '-' or '.'
// (R writes "Steroid use" as Steroid.use) and without anything in brackets ((), [] and their
// full-width forms), so that "Height (cm)", "身長（cm）", "年齢(歳)" and "steroid_use" name the
// height, the age and the steroid; a REDCap checkbox's "(choice=...)" is kept.
std::string FoldHeader(std::string_view utf8);

// A mark that a value is missing: empty, NA, NaN, #N/A, N/A or "-" (after FoldText).
bool IsMissingMark(std::string_view folded);

// Why a cell that Decode found not valid is not: which bytes, and where (from 1).
std::string InvalidTextReason(Encoding encoding, std::string_view raw);

// Bytes or characters of the input written otherwise than they came: how many, and where the
// first is (the input line its row starts on, and its column, from 1).
struct Rewrites {
  long long count = 0;
  long long firstLine = 0;
  std::size_t firstColumn = 0;
  void Add(long long n, long long line, std::size_t column);
  void Join(const Rewrites& later);  // of the rows after these
};

}  // namespace quindo
