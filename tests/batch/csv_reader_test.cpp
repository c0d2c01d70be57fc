#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/csv_reader.h"
#include "tests/text_source.h"

namespace quindo {
namespace {

// The text sources hand out their text in pieces, so that every refill of the reader's buffer
// falls somewhere inside a quote, a doubled quote or a CRLF.

struct Read {
  std::vector<std::string> fields;
  CsvProblem problem = CsvProblem::None;
  long long line = 0;
  bool blank = false;

  bool operator==(const Read&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Read& r) {
  os << "{line " << r.line << (r.blank ? " blank" : "") << " problem "
     << static_cast<int>(r.problem);
  for (const std::string& f : r.fields) {
    os << " [";
    for (const char c : f) os << (c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c));
    os << "]";
  }
  return os << "}";
}

// How the records are taken: read one by one, or located by one reader and each read again from
// its own bytes, as the batch's reading thread and its workers share the work.
enum class Way { Read, Locate };

std::vector<Read> ReadAll(const std::string& text, std::size_t chunk, bool* hadBom = nullptr,
                          Way way = Way::Read, char separator = ',') {
  TextSource source{text, chunk};
  CsvReader reader = MakeCsvReader(ReadTextSource, &source, separator);
  CsvReader scratch = MakeCsvReader(nullptr, nullptr, separator);
  std::vector<Read> out;
  CsvRecord record;
  std::string_view bytes;
  while (way == Way::Read ? ReadCsvRecord(reader, record)
                          : LocateCsvRecord(reader, record, bytes)) {
    if (way == Way::Locate && !bytes.empty()) {
      EXPECT_TRUE(record.fields.empty());
      // Only a record within the limit (and its line end) is handed on as bytes.
      EXPECT_LE(bytes.size(), kCsvMaxRecordBytes + 2);
      ReadCsvRecordBytes(scratch, bytes, record);
    }
    out.push_back({record.fields, record.problem, record.line, record.blank});
  }
  if (hadBom) *hadBom = reader.hadByteOrderMark;
  EXPECT_FALSE(reader.readFailed);
  return out;
}

using P = CsvProblem;

TEST(ReadCsvRecord, QuotingRulesLineEndsAndProblems) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Read> records;
  };
  const std::vector<Case> cases = {
      {"plain LF", "a,b\n1,2\n", {{{"a", "b"}, P::None, 1}, {{"1", "2"}, P::None, 2}}},
      {"CRLF", "a,b\r\n1,2\r\n", {{{"a", "b"}, P::None, 1}, {{"1", "2"}, P::None, 2}}},
      {"lone CR", "a,b\r1,2", {{{"a", "b"}, P::None, 1}, {{"1", "2"}, P::None, 2}}},
      {"no line end at the end", "a,b", {{{"a", "b"}, P::None, 1}}},
      {"empty input", "", {}},
      {"quoted fields", "\"a\",\"b c\"\n", {{{"a", "b c"}, P::None, 1}}},
      {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{{"say \"hi\"", "\""}, P::None, 1}}},
      {"empty quoted field", "\"\",x\n", {{{"", "x"}, P::None, 1}}},
      {"embedded comma", "\"1,5\",2\n", {{{"1,5", "2"}, P::None, 1}}},
      {"embedded LF and CRLF",
       "\"two\nlines\",\"and\r\nthis\"\nnext\n",
       {{{"two\nlines", "and\r\nthis"}, P::None, 1}, {{"next"}, P::None, 4}}},
      {"a CRLF in a quoted field of a later record, across reads",
       "x\n\"a\r\nb\",\"c\r\n\"\r\ny\n",
       {{{"x"}, P::None, 1}, {{"a\r\nb", "c\r\n"}, P::None, 2}, {{"y"}, P::None, 5}}},
      {"empty fields", ",,\n", {{{"", "", ""}, P::None, 1}}},
      {"trailing comma at the end", "a,", {{{"a", ""}, P::None, 1}}},
      {"a quote inside an unquoted field is data", "5'10\",x\n", {{{"5'10\"", "x"}, P::None, 1}}},
      {"blanks are kept", " a , \"b\" \n", {{{" a ", " \"b\" "}, P::None, 1}}},
      {"text after a closing quote", "\"ab\"c,d\n", {{{"abc", "d"}, P::TextAfterQuote, 1}}},
      {"blank lines are records",
       "a\n\nb\r\n\r\n",
       {{{"a"}, P::None, 1},
        {{""}, P::None, 2, true},
        {{"b"}, P::None, 3},
        {{""}, P::None, 4, true}}},
      {"unclosed quote on the last line", "a,\"bc\n", {{{"a", "bc"}, P::UnclosedQuote, 1}}},
      {"unclosed quote: reading goes on with the next line",
       "id,v\n1,\"oops\n2,ok\n3,fine\n",
       {{{"id", "v"}, P::None, 1},
        {{"1", "oops"}, P::UnclosedQuote, 2},
        {{"2", "ok"}, P::None, 3},
        {{"3", "fine"}, P::None, 4}}},
      {"a quote closed lines later before other text was unclosed",
       "id,v\n1,\"oops\n2,ok\n3,\"fine\"\n",
       {{{"id", "v"}, P::None, 1},
        {{"1", "oops"}, P::UnclosedQuote, 2},
        {{"2", "ok"}, P::None, 3},
        {{"3", "fine"}, P::None, 4}}},
      {"unclosed quote without any line end", "x,\"abc", {{{"x", "abc"}, P::UnclosedQuote, 1}}},
      {"bytes of other encodings pass as they are",
       "\x92\x6A,\xE7\x94\xB7,\xFF\n",
       {{{"\x92\x6A", "\xE7\x94\xB7", "\xFF"}, P::None, 1}}},
      {"a NUL byte is data",
       std::string("a\0b,c\n", 6),
       {{{std::string("a\0b", 3), "c"}, P::None, 1}}},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{1} << 16}) {
      SCOPED_TRACE(testing::Message() << c.name << ", read " << chunk << " bytes at a time");
      EXPECT_EQ(ReadAll(c.text, chunk), c.records);
      EXPECT_EQ(ReadAll(c.text, chunk, nullptr, Way::Locate), c.records);
    }
  }
}

TEST(ReadCsvRecord, ByteOrderMarkIsSkippedAndReported) {
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{64}}) {
    bool hadBom = false;
    // clang-format off
    EXPECT_EQ(ReadAll("\xEF\xBB\xBF" "age\n45\n", chunk, &hadBom),
              (std::vector<Read>{{{"age"}, P::None, 1}, {{"45"}, P::None, 2}}));
    // clang-format on
    EXPECT_TRUE(hadBom);
    EXPECT_EQ(ReadAll("age\n", chunk, &hadBom), (std::vector<Read>{{{"age"}, P::None, 1}}));
    EXPECT_FALSE(hadBom);
    // Only at the very start: later it is data, also in a record read from its own bytes.
    for (const Way way : {Way::Read, Way::Locate}) {
      const std::vector<Read> records = ReadAll("a\n\xEF\xBB\xBF", chunk, nullptr, way);
      ASSERT_EQ(records.size(), 2u);
      EXPECT_EQ(records[1].fields, std::vector<std::string>{"\xEF\xBB\xBF"});
    }
  }
  bool hadBom = false;
  EXPECT_TRUE(ReadAll("\xEF\xBB\xBF", 1, &hadBom).empty());
  EXPECT_TRUE(hadBom);
}

// A record above the limit costs no more memory than the limit: an unquoted line is skipped to
// its end, a quoted field is cut back to its first line; the records after it are read.
TEST(ReadCsvRecord, RecordsAboveTheLimitAreProblemsAndReadingGoesOn) {
  const std::string longText(kCsvMaxRecordBytes + 10, 'x');
  for (const Way way : {Way::Read, Way::Locate}) {
    std::vector<Read> records = ReadAll("a," + longText + "\nnext\n", 1 << 16, nullptr, way);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].problem, P::TooLong);
    EXPECT_EQ(records[1], (Read{{"next"}, P::None, 2}));

    records = ReadAll("a,\"first\n" + longText + "\nnext\n", 1 << 16, nullptr, way);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], (Read{{"a", "first"}, P::TooLong, 1}));
    EXPECT_EQ(records[1].problem, P::TooLong);  // the long line itself, read again as a record
    EXPECT_EQ(records[2], (Read{{"next"}, P::None, 3}));

    // Past the limit before a quoted field: the record is as long whether it is read or located.
    records = ReadAll(longText + ",\"q\"\nnext\n", 1 << 16, nullptr, way);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].problem, P::TooLong);
    EXPECT_EQ(records[0].fields,
              std::vector<std::string>{longText.substr(0, kCsvMaxRecordBytes + 1)});
    EXPECT_EQ(records[1], (Read{{"next"}, P::None, 2}));

    // What is kept of a record past the limit ends at the limit, however the input is handed
    // out: after a field, and after a closing quote (where text once ran on without a bound).
    for (const std::string& prefix : {std::string("a,"), std::string("\"a\"")}) {
      std::vector<Read> first;
      for (const std::size_t chunk : {std::size_t{1} << 16, std::size_t{1000}, std::size_t{7}}) {
        SCOPED_TRACE(testing::Message() << prefix << ", read " << chunk << " bytes at a time");
        records = ReadAll(prefix + longText + "\nnext\n", chunk, nullptr, way);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].problem, P::TooLong);
        // The record's bytes up to the limit's one past: the last field keeps all but the
        // prefix's other two bytes.
        EXPECT_EQ(records[0].fields.back().size(), kCsvMaxRecordBytes - 1);
        EXPECT_EQ(records[1], (Read{{"next"}, P::None, 2}));
        if (first.empty()) first = records;
        EXPECT_EQ(records, first);
      }
    }

    // A quoted field whose closing quote is the limit's last byte is whole; one byte more is not.
    const std::string atLimit = "\"" + std::string(kCsvMaxRecordBytes - 1, 'y') + "\"\n";
    records = ReadAll(atLimit + "z\n", 1 << 16, nullptr, way);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].problem, P::None);
    EXPECT_EQ(records[0].fields[0].size(), kCsvMaxRecordBytes - 1);
    EXPECT_EQ(records[1], (Read{{"z"}, P::None, 2}));
    records = ReadAll("\"y" + atLimit.substr(1) + "z\n", 1 << 16, nullptr, way);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].problem, P::TooLong);
    EXPECT_EQ(records[1], (Read{{"z"}, P::None, 2}));
  }
}

// Locating a record and reading it again from its bytes gives what reading it gives, on texts
// made of the bytes that steer the reader: quotes, separators, every line end, a byte-order mark.
TEST(LocateCsvRecord, GivesTheRecordsOfReadingOnAnyText) {
  const std::vector<std::string> pieces = {"a", "\"", "\"\"",         ",", "\r", "\n", "\r\n",
                                           ";", "\t", "\xEF\xBB\xBF", " "};
  std::uint32_t state = 20270103;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const std::uint32_t length = next() % 24;
    for (std::uint32_t k = 0; k < length; ++k) text += pieces[next() % pieces.size()];
    const std::size_t chunk = next() % 2 ? 1 : std::size_t{1} << 16;
    const char separator = ",;\t"[next() % 3];
    SCOPED_TRACE(testing::Message() << Read{{text}} << ", read " << chunk
                                    << " bytes at a time, separator " << int{separator});
    ASSERT_EQ(ReadAll(text, chunk, nullptr, Way::Locate, separator),
              ReadAll(text, chunk, nullptr, Way::Read, separator));
  }
}

TEST(ReadCsvRecord, ReadErrorEndsTheInputAndIsReported) {
  TextSource source{"a,b\n1,2", 3, 0, true};
  CsvReader reader = MakeCsvReader(ReadTextSource, &source);
  CsvRecord record;
  ASSERT_TRUE(ReadCsvRecord(reader, record));
  ASSERT_TRUE(ReadCsvRecord(reader, record));
  EXPECT_FALSE(ReadCsvRecord(reader, record));
  EXPECT_TRUE(reader.readFailed);
}

// Quotes where RFC 4180 needs them with the output's separator: with ';', a comma (a decimal
// comma, "62,5") is plain text and a ';' is quoted.
TEST(AppendCsvField, QuotesOnlyWhatNeedsIt) {
  struct Case {
    char separator;
    std::string field, written;
  };
  const Case cases[] = {{',', "plain", "plain"},
                        {',', "", ""},
                        {',', "a,b", "\"a,b\""},
                        {',', "a;b", "a;b"},
                        {',', "say \"hi\"", "\"say \"\"hi\"\"\""},
                        {',', "two\nlines", "\"two\nlines\""},
                        {',', "cr\r", "\"cr\r\""},
                        {',', " blanks ", " blanks "},
                        {',', "\xE7\x94\xB7", "\xE7\x94\xB7"},
                        {';', "62,5", "62,5"},
                        {';', "a;b", "\"a;b\""},
                        {';', "say \"hi\"", "\"say \"\"hi\"\"\""},
                        {';', "two\nlines", "\"two\nlines\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    std::string out;
    AppendCsvField(out, c.field, c.separator);
    EXPECT_EQ(out, c.written);
    // What the writer writes, the reader with the same separator reads back.
    const std::vector<Read> back =
        ReadAll(out + c.separator + "end\n", 1, nullptr, Way::Read, c.separator);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].fields, (std::vector<std::string>{c.field, "end"}));
  }
}

}  // namespace
}  // namespace quindo
