// The text of a cell: the input's encoding (UTF-8 or CP932), how it is chosen, and each cell
// decoded into both the form the checks read (cp932, the window's own text) and the UTF-8 output.
#pragma once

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

// The encoding is chosen for the whole input at the first record with text that is not ASCII,
// from that record alone (so that how the input arrives cannot change the choice): UTF-8 when
// every field is well-formed UTF-8, else CP932 when every field is CP932 text. A record that is
// neither leaves the choice to the next one. Nothing changes once `encoding` is decided.
void DecideEncodingAt(Encoding& encoding, const CsvRecord& record);

void Decode(Encoding encoding, std::string_view raw, Cell& cell);

}  // namespace quindo
