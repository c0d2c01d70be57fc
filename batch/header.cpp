/*
 * Matches the cells of a header row to the batch's values and words what was found or what is
 * wrong. PrepareColumnWords must fill run.columnWords before ReadHeader or NamesTheSex compares
 * cells with them. ReadHeader then sets columnOf, asksQuestion, width and ownWidth in the run, and
 * MissingColumns and DescribeColumns build their lines from those. Cells are decoded with
 * run.encoding, so the encoding has to be chosen before any of this.
 */
#include "batch/header.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "batch/batch.h"
#include "numtext/numtext.h"
#include "platform/text_encoding.h"

namespace quindo {
namespace {

struct Named {
  int value = -1;  // index into kColumnNames, -1: none
  bool namesValue = false;
};

// The value a header cell names by a name the batch knows.
Named NamedColumn(const BatchRun& run, const Cell& cell) {
  // The cell is folded as the stored words were, so the two can be compared byte by byte. The
  // first match in the order of kColumnNames wins.
  const std::string folded = FoldHeader(cell.utf8);
  for (std::size_t i = 0; i < run.columnWords.size(); ++i) {
    for (const ColumnWord& word : run.columnWords[i]) {
      if (folded == word.word) return {static_cast<int>(i), word.namesValue};
    }
  }
  return {};
}

std::string Number(std::size_t n) { return NumberToText(static_cast<double>(n)); }

// A header cell as a message shows it: in quotes, cut at `bytes` bytes (no character cut in two).
std::string Shown(const BatchRun& run, const std::string& field, std::size_t bytes) {
  Cell cell;
  Decode(run.encoding, field, cell);
  // The cut may fall inside a character, so bytes come off the end until the text is valid again:
  // three-byte characters cut at 40 bytes leave 13 of them, 39 bytes. Whether dots follow depends
  // on the length of the whole cell.
  std::string text(cell.utf8.substr(0, bytes));
  while (!text.empty() && !IsValidUtf8(text)) text.pop_back();
  return "'" + text + (cell.utf8.size() > bytes ? "...'" : "'");
}

// What the header looked like: its number of columns and the first six, cut at 24 bytes.
std::string DescribeHeader(const BatchRun& run, const CsvRecord& record) {
  std::string shown;
  constexpr std::size_t kShownColumns = 6;
  for (std::size_t i = 0; i < record.fields.size() && i < kShownColumns; ++i) {
    shown += (i > 0 ? ", " : "") + Shown(run, record.fields[i], 24);
  }
  if (record.fields.size() > kShownColumns) shown += ", ...";
  return "the header has " + Number(record.fields.size()) +
         (record.fields.size() == 1 ? " column: " : " columns: ") + shown;
}

bool IsResultColumn(std::string_view name) {
  return std::find(kResultColumns.begin(), kResultColumns.end(), name) != kResultColumns.end();
}

// The header ends with the whole block of result columns, in their order: the output of an
// earlier run.
bool EndsWithResults(const BatchRun& run, const CsvRecord& record) {
  const std::size_t n = kResultColumns.size();
  // Without this test the subtraction below would wrap round for a header shorter than the block.
  if (record.fields.size() < n) return false;
  Cell cell;
  for (std::size_t i = 0; i < n; ++i) {
    Decode(run.encoding, record.fields[record.fields.size() - n + i], cell);
    // Compared exactly, without folding: a name in another case does not count as a result column.
    if (cell.utf8 != kResultColumns[i]) return false;
  }
  return true;
}

// The input column that the command line names for value v, or why there is none.
std::string FindNamedColumn(BatchRun& run, const CsvRecord& record, std::size_t v) {
  const std::string wanted = FoldText(run.namedColumn[v]);
  const std::string option =
      "--column " + std::string(kColumnNames[v].name) + "=" + run.namedColumn[v];
  Cell cell;
  // Only the first ownWidth cells are searched, so the option cannot pick a result column of an
  // earlier run. ReadHeader has set columnOf to -1 before, which is why 0 or more inside this loop
  // means a second match.
  for (std::size_t i = 0; i < run.ownWidth; ++i) {
    Decode(run.encoding, record.fields[i], cell);
    if (FoldText(cell.utf8) != wanted) continue;
    if (run.columnOf[v] >= 0) {
      return option + " names two columns (" + Number(run.columnOf[v] + 1) + " and " +
             Number(i + 1) + ")";
    }
    run.columnOf[v] = static_cast<int>(i);
  }
  if (run.columnOf[v] < 0) return option + ": no such column (" + DescribeHeader(run, record) + ")";
  run.asksQuestion[v] = true;  // the user says it holds that factor: read it as its question
  return {};
}

// A column that feeds no value: passed through unused.
bool FeedsNothing(const BatchRun& run, std::size_t column) {
  // Tells about the columns matched so far, so the answer for a column can change while ReadHeader
  // is still filling columnOf.
  return std::find(run.columnOf.begin(), run.columnOf.end(), static_cast<int>(column)) ==
         run.columnOf.end();
}

}  // namespace

void PrepareColumnWords(BatchRun& run) {
  // The same for every run: made once (the captions through the code-page conversion).
  static const std::array<std::vector<ColumnWord>, kValueCount> kWords = [] {
    std::array<std::vector<ColumnWord>, kValueCount> words;
    for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
      words[i] = {
          {FoldHeader(kColumnNames[i].name)},
          {FoldHeader(Cp932ToUtf8(kColumnNames[i].caption)), kColumnNames[i].captionNamesValue}};
    }
    for (const ColumnAlias& alias : kColumnAliases) {
      words[alias.value].push_back({FoldHeader(alias.name), alias.namesValue});
    }
    return words;
  }();
  run.columnWords = kWords;
}

bool NamesTheSex(const BatchRun& run, const CsvRecord& record) {
  if (run.constant[kSexValue] >= 0) return true;
  // A column name from the command line replaces the known names: when one is given, a cell that
  // says 'sex' counts only if it matches that name.
  const std::string named = FoldText(run.namedColumn[kSexValue]);
  Cell cell;
  for (const std::string& field : record.fields) {
    Decode(run.encoding, field, cell);
    if (named.empty() ? NamedColumn(run, cell).value == static_cast<int>(kSexValue)
                      : FoldText(cell.utf8) == named) {
      return true;
    }
  }
  return false;
}

std::string MissingColumns(const BatchRun& run, const CsvRecord& record) {
  std::string missing;
  std::string_view factor;  // the first factor without a column
  for (std::size_t i = 0; i < kValueCount; ++i) {
    if (run.columnOf[i] >= 0 || run.constant[i] >= 0) continue;
    missing += (missing.empty() ? "" : ", ") + std::string(kColumnNames[i].name);
    // Indices from kMeasurementCount up are the factors. Only the first missing one is kept, to
    // serve as the example in the advice below; if measurements alone are missing, the line
    // carries no advice.
    if (i >= kMeasurementCount && factor.empty()) factor = kColumnNames[i].name;
  }
  if (missing.empty()) return {};
  std::string line =
      "no column for " + missing + " (" + DescribeHeader(run, record) + "): not given in any row";
  if (!factor.empty()) {
    const std::string name(factor);
    line += ", so no row has a score; --column " + name + "=COLUMN names its column, --column " +
            name + "=0 gives every row option 0";
  }
  return line;
}

std::string DescribeColumns(const BatchRun& run, const CsvRecord& record) {
  constexpr std::size_t kShownBytes = 40;
  std::string line = "columns: ";
  for (std::size_t i = 0; i < kValueCount; ++i) {
    const std::string name(kColumnNames[i].name);
    line += i > 0 ? ", " : "";
    if (run.columnOf[i] >= 0) {
      line += name + "=" +
              Shown(run, record.fields[static_cast<std::size_t>(run.columnOf[i])], kShownBytes);
    } else if (run.constant[i] >= 0) {
      line += name + "=" + Number(static_cast<std::size_t>(run.constant[i])) + " in every row";
    } else {
      line += name + ": no column";
    }
  }
  constexpr std::size_t kShownColumns = 8;
  std::size_t unused = 0;
  std::string passed;
  for (std::size_t i = 0; i < run.ownWidth; ++i) {
    if (!FeedsNothing(run, i)) continue;
    // Counts on past the limit so that the rest can be told: with 11 unused columns, eight are
    // shown and the list ends in " and 3 more".
    if (++unused <= kShownColumns) {
      passed += (unused > 1 ? ", " : "") + Shown(run, record.fields[i], kShownBytes);
    }
  }
  if (unused > kShownColumns) passed += " and " + Number(unused - kShownColumns) + " more";
  return line + (unused == 0 ? "; no column passed through" : "; passed through: " + passed);
}

std::string ReadHeader(BatchRun& run, const CsvRecord& record) {
  run.headerNotFound = false;
  const std::string row =
      run.headerRow == 1 ? "the first line" : "row " + NumberToText(run.headerRow);
  // headerNotFound is set here and for a missing sex column, but not for the other errors. It thus
  // separates a row that does not look like a header from a header that has something wrong in it.
  if (record.blank) {
    run.headerNotFound = true;
    return row + " (the header) is empty";
  }
  if (record.problem != CsvProblem::None) return "the header row is not well-formed CSV";
  // Cleared before any matching, since the code below takes an index of 0 or more as a column
  // already found; one left from an earlier call would look like a duplicate.
  run.columnOf.fill(-1);
  run.asksQuestion.fill(false);
  run.width = record.fields.size();
  // Old results count in width but not in ownWidth. If the block has n names, a header of 5 + n
  // cells gets an ownWidth of 5, and the loops below look at those five alone.
  run.ownWidth = run.width - (EndsWithResults(run, record) ? kResultColumns.size() : 0);
  Cell cell;
  for (std::size_t i = 0; i < run.ownWidth; ++i) {
    Decode(run.encoding, record.fields[i], cell);
    // A complete block at the end is already left out here, so a result name found now is a stray
    // one or part of a broken block.
    if (IsResultColumn(cell.utf8)) {
      return "column " + Number(i + 1) + " is named '" + std::string(cell.utf8) +
             "', as a result column of the batch: rename it (the results of an earlier run are "
             "replaced only as the whole block of result columns at the end of the header)";
    }
  }
  // The command line's columns go first: the next loop skips cells that already feed a value, so
  // an explicit choice beats what the cell's own name would mean.
  for (std::size_t v = 0; v < kValueCount; ++v) {
    if (run.namedColumn[v].empty()) continue;
    const std::string error = FindNamedColumn(run, record, v);
    if (!error.empty()) return error;
  }
  for (std::size_t i = 0; i < run.ownWidth; ++i) {
    if (!FeedsNothing(run, i)) continue;  // named on the command line
    Decode(run.encoding, record.fields[i], cell);
    const Named named = NamedColumn(run, cell);
    if (named.value < 0) continue;
    const auto v = static_cast<std::size_t>(named.value);
    if (!run.namedColumn[v].empty()) continue;  // the command line names another: passed through
    int& column = run.columnOf[v];
    // Taking either of two matching columns would be a guess about the data, so the user is asked
    // to choose. Once --column names one, the test above skips the other.
    if (column >= 0) {
      const std::string name(kColumnNames[v].name);
      return "the column '" + name + "' is given twice (columns " + NumberToText(column + 1) +
             " and " + Number(i + 1) + ": " +
             Shown(run, record.fields[static_cast<std::size_t>(column)], 24) + " and " +
             Shown(run, record.fields[i], 24) + "); --column " + name +
             "=NAME says which one to read";
    }
    column = static_cast<int>(i);
    // The matched word decides here, whereas FindNamedColumn sets this to true whatever the
    // heading says.
    run.asksQuestion[v] = !named.namesValue;
  }
  // Tested after both loops, when each way of finding the column has been tried. A sex given for
  // every row on the command line will do instead.
  if (run.columnOf[kSexValue] < 0 && run.constant[kSexValue] < 0) {
    run.headerNotFound = true;
    // 性別; what the header looked like, so that a file of another kind can be told at a glance.
    return "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex; read with "
           "commas (tabs and semicolons give none either), " +
           DescribeHeader(run, record);
  }
  return {};
}

namespace {

// How wide a text shows in a terminal: a column for ASCII, two for any other character (most
// of the names' are Japanese).
std::size_t ShownWidth(std::string_view utf8) {
  std::size_t width = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // Characters are counted by their lead bytes; 0x80 to 0xBF are continuation bytes and add
    // nothing. 性別 is six bytes long and takes 2 + 2 = 4 columns.
    width += byte < 0x80 ? 1 : byte >= 0xC0 ? 2 : 0;
  }
  return width;
}

}  // namespace

std::string BatchColumnsHelp() {
  // ○/×, 有り/無し, 陽性/陰性
  std::string text =
      "Column names (compared in any case and width, without blanks, _ - . or text in brackets;\n"
      "* names the value: there the marks \xE2\x97\x8B/\xC3\x97, \xE6\x9C\x89\xE3\x82\x8A/"
      "\xE7\x84\xA1\xE3\x81\x97, \xE9\x99\xBD\xE6\x80\xA7/\xE9\x99\xB0\xE6\x80\xA7, (+)/(-), "
      "Checked/Unchecked are not read):\n";
  for (std::size_t i = 0; i < kValueCount; ++i) {
    const std::string name(kColumnNames[i].name);
    // Two blanks and a name padded to 12 put the list at column 14, the indent of the continued
    // lines below: a three-letter name gets nine blanks. A name of 12 bytes or more still gets
    // one, to keep it apart from the list.
    std::string line = "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') +
                       name + ", " + Cp932ToUtf8(kColumnNames[i].caption) +
                       (kColumnNames[i].captionNamesValue ? "*" : "");
    for (const ColumnAlias& alias : kColumnAliases) {
      if (alias.value != i) continue;
      const std::string more = ", " + std::string(alias.name) + (alias.namesValue ? "*" : "");
      // A name that would take the line past 92 columns starts a new one. The comma then ends the
      // old line, and substr(2) drops the ", " in front of the name.
      if (ShownWidth(line) + ShownWidth(more) > 92) {
        text += line + ",\n";
        line = std::string(14, ' ') + more.substr(2);
      } else {
        line += more;
      }
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace quindo
