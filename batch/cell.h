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
  bool valid = true;  // the bytes are text in the file's encoding
  std::string cp932Copy;
  std::string utf8Copy;
};

bool IsAscii(std::string_view s);
std::string_view TrimBlanks(std::string_view s);  // without the spaces and tabs at either end
std::string LowerAscii(std::string_view s);

// The length of the character at byte i of `s` in the encoding (Undecided reads as UTF-8): above 0
// when it is well-formed, 0 when it is not, -1 when `s` ends before it does and it could still be.
int SequenceLength(Encoding encoding, std::string_view s, std::size_t i);

// Decodes a cell read in the run's encoding. A cell that is not text in it, or holds a NUL byte,
// is not valid and both its forms are empty.
void Decode(Encoding encoding, std::string_view raw, Cell& cell);

// UTF-8 text as the batch compares it: full-width ASCII forms (ＡＢ１２．，) as ASCII, the
// ideographic space as a space, ASCII letters in lower case, no blanks at either end.
std::string FoldText(std::string_view utf8);

// A header cell as the batch compares it: FoldText, then without any blank and without anything
// in brackets ((), [] and their full-width forms), so that "Height (cm)", "身長（cm）" and
// "年齢(歳)" name the height and the age.
std::string FoldHeader(std::string_view utf8);

// A mark that a value is missing: empty, NA, NaN, #N/A, N/A or "-" (after FoldText).
bool IsMissingMark(std::string_view folded);

// Why a cell that Decode found not valid is not: which bytes, and where (from 1).
std::string InvalidTextReason(Encoding encoding, std::string_view raw);

}  // namespace quindo
