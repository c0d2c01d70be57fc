#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/csv_reader.h"
#include "batch/input_encoding.h"
#include "tests/batch/batch_cases.h"
#include "tests/built_in_spline_table.h"
#include "tests/text_source.h"
#include "vc/equations.h"
#include "vc/vc_predictions.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

// UTF-16 of ASCII and BMP text given as UTF-8 (as the test literals are).
std::u16string Utf16Of(const std::string& utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
    char32_t cp = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
    for (std::size_t k = 1; k < length; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += static_cast<char16_t>(cp);
    i += length;
  }
  return out;
}

std::string Utf16Le(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : Utf16Of(utf8)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf16Be(const std::string& utf8) {
  std::string bytes;
  for (const char16_t unit : Utf16Of(utf8)) {
    bytes += static_cast<char>(unit >> 8);
    bytes += static_cast<char>(unit & 0xFF);
  }
  return bytes;
}

TEST(RunBatch, TrickyInputsGiveTheirRowsAndExitCodes) {
  struct Case {
    const char* name;
    std::string in;
    int exitCode;
    std::string out;
    OutputEncoding output = OutputEncoding::AsInput;
  };
  const std::vector<Case> cases = {
      {"two patients", "id,sex,age,height,vc\nA1,M,45,170,4000\nA2,F,70,155,2000\n", 0,
       Rows({"id,sex,age,height,vc," + kResults, "A1,M,45,170,4000," + kMale45,
             "A2,F,70,155,2000," + kFemale70})},
      {"CRLF, columns in another order, names in any case with blanks",
       " VC ,Height,AGE,Sex\r\n4000,170,45,m\r\n", 0,
       Rows({" VC ,Height,AGE,Sex," + kResults, "4000,170,45,m," + kMale45})},
      {"quotes, doubled quotes, embedded commas and line breaks pass through as they were",
       "note,sex,age,height,vc\n\"said \"\"no\"\", then\nleft\",\"M\",\"45\",170,4000\n", 0,
       Rows({"note,sex,age,height,vc," + kResults,
             "\"said \"\"no\"\", then\nleft\",M,45,170,4000," + kMale45})},
      {"a byte-order mark is kept", "\xEF\xBB\xBFsex,age,height,vc\nM,45,170,4000\n", 0,
       "\xEF\xBB\xBF" + Rows({"sex,age,height,vc," + kResults, "M,45,170,4000," + kMale45})},
      {"CP932 captions, sex words and labels; UTF-8 output when asked for",
       // 番号,性別,年齢,身長(cm),ＶＣ(cc),ステロイド使用の既往 / 山田,男,... ,3 : あり
       "\x94\xD4\x8D\x86,\x90\xAB\x95\xCA,\x94\x4E\x97\xEE,\x90\x67\x92\xB7(cm),\x82\x75\x82\x62("
       "cc),"
       "\x83\x58\x83\x65\x83\x8D\x83\x43\x83\x68\x8E\x67\x97\x70\x82\xCC\x8A\xF9\x89\x9D\r\n"
       "\x8E\x52\x93\x63,\x92\x6A,45,170,4000,3 : \x82\xA0\x82\xE8\r\n"
       "\x89\xD4\x8E\x71,\x8F\x97\x90\xAB,70,155,2000,0\r\n",
       0,
       Rows({"\xE7\x95\xAA\xE5\x8F\xB7,\xE6\x80\xA7\xE5\x88\xA5,\xE5\xB9\xB4\xE9\xBD\xA2,"
             "\xE8\xBA\xAB\xE9\x95\xB7(cm),\xEF\xBC\xB6\xEF\xBC\xA3(cc),"
             "\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89\xE4\xBD\xBF\xE7\x94\xA8"
             "\xE3\x81\xAE\xE6\x97\xA2\xE5\xBE\x80," +
                 kResults,
             "\xE5\xB1\xB1\xE7\x94\xB0,\xE7\x94\xB7,45,170,4000,3 : \xE3\x81\x82\xE3\x82\x8A,"
             "6,Low,4395.4,91.0,1,4357.0,91.8,1,3840.3,104.2,1,3638.8,-0.83,",
             "\xE8\x8A\xB1\xE5\xAD\x90,\xE5\xA5\xB3\xE6\x80\xA7,70,155,2000,0," + kFemale70}),
       OutputEncoding::Utf8},
      {"CP932 in, CP932 out: the cells as they came, the reasons in CP932 too",
       // 番号,性別,年齢 / 山田,男,96 -> 17-95才です
       "\x94\xD4\x8D\x86,\x90\xAB\x95\xCA,\x94\x4E\x97\xEE\r\n\x8E\x52\x93\x63,\x92\x6A,96\r\n", 1,
       Rows({"\x94\xD4\x8D\x86,\x90\xAB\x95\xCA,\x94\x4E\x97\xEE," + kResults,
             "\x8E\x52\x93\x63,\x92\x6A,96,3,Low," + kNoResults.substr(2) +
                 "age: 17-95\x8D\xCB\x82\xC5\x82\xB7; height not given; vc not given"})},
      {"UTF-8 in, CP932 out when asked for",
       "sex,age,height,vc,note\n\xE7\x94\xB7,45,170,4000,\xE3\x81\x82\n", 0,
       Rows({"sex,age,height,vc,note," + kResults, "\x92\x6A,45,170,4000,\x82\xA0," + kMale45}),
       OutputEncoding::Cp932},
      {"a byte-order mark when asked for", "sex,age,height,vc\nM,45,170,4000\n", 0,
       "\xEF\xBB\xBF" + Rows({"sex,age,height,vc," + kResults, "M,45,170,4000," + kMale45}),
       OutputEncoding::Utf8WithMark},
      {"no byte-order mark when asked for", "\xEF\xBB\xBFsex,age,height,vc\nM,45,170,4000\n", 0,
       Rows({"sex,age,height,vc," + kResults, "M,45,170,4000," + kMale45}), OutputEncoding::Utf8},
      {"an ASCII input without a byte-order mark when UTF-8 is asked for",
       "sex,age,height,vc\nM,45,170,4000\n", 0,
       Rows({"sex,age,height,vc," + kResults, "M,45,170,4000," + kMale45}), OutputEncoding::Utf8},
      {"UTF-8 without a mark: Japanese sex words",
       "sex,age,height,vc\n\xE7\x94\xB7,45,170,4000\n\xE5\xA5\xB3,70,155,2000\n", 0,
       Rows({"sex,age,height,vc," + kResults, "\xE7\x94\xB7,45,170,4000," + kMale45,
             "\xE5\xA5\xB3,70,155,2000," + kFemale70})},
      {"the LLN and z-score come from the unrounded JRS2014 M (3065.343, held 3065.3)",
       "sex,age,height,vc\nF,20,153,2080\n", 0,
       Rows({"sex,age,height,vc," + kResults,
             "F,20,153,2080,0,Low,3065.3,67.9,0,3358.0,61.9,0,3023.3,68.8,0,2576.8,-3.63,"})},
      {"a header alone gives the header alone", "id,sex\n", 0, Rows({"id,sex," + kResults})},
      {"a row with too few fields, then a good one",
       "id,sex,age,height,vc\nB1,M,45\nB2,M,45,170,4000\n", 1,
       Rows({"id,sex,age,height,vc," + kResults,
             "B1,M,45,,," + kNoResults + "3 fields where the header has 5",
             "B2,M,45,170,4000," + kMale45})},
      {"an unclosed quote: an error row, and reading goes on with the next line",
       "id,sex,age,height,vc\nC1,M,\"45,170,4000\nC2,M,45,170,4000\n", 1,
       Rows({"id,sex,age,height,vc," + kResults,
             "C1,M,\"45,170,4000\",,," + kNoResults +
                 "unclosed quote: the row is read to the end of its first line",
             "C2,M,45,170,4000," + kMale45})},
      {"rejected values carry the field's message; the score and what does not need them stay",
       "sex,age,height,vc\nM,96,170,4000\nM,45,99,4000\nM,45,170,999\n", 1,
       Rows({"sex,age,height,vc," + kResults,
             "M,96,170,4000,3,Low," + kNoResults.substr(2) + kAgeMessage,
             "M,45,99,4000,3,Low," + kNoResults.substr(2) + kHeightMessage,
             "M,45,170,999,3,Low,4395.4,,,4357.0,,,3840.3,,,3638.8,," + kVcMessage})},
      {"no vc column: the predictions and the LLN, no %VC and no z-score",
       "sex,age,height\nM,45,170\n", 1,
       Rows({"sex,age,height," + kResults,
             "M,45,170,3,Low,4395.4,,,4357.0,,,3840.3,,,3638.8,,vc not given"})},
      {"a text the field would read as another number, or below 1, is not given",
       "sex,age,height,vc\nM,45yrs,170,4000\nM,45,170,\"4,00\"\nM,45,170.5.1,4000\nM,0,170,4000\n",
       1,
       Rows({"sex,age,height,vc," + kResults,
             "M,45yrs,170,4000,3,Low," + kNoResults.substr(2) + "age '45yrs' is not a number",
             "M,45,170,\"4,00\",3,Low,4395.4,,,4357.0,,,3840.3,,,3638.8,,\"vc '4,00' is not a "
             "number\"",
             "M,45,170.5.1,4000,3,Low," + kNoResults.substr(2) + "height '170.5.1' is not a number",
             "M,0,170,4000,3,Low," + kNoResults.substr(2) + "age not given (below 1)"})},
      {"a sex that is none of its words is an error, never a default; no score, no equation",
       // 谷 in CP932 is 0x92 'J': folding its trail byte would make it 男 (0x92 'j').
       "sex,age,height,vc\nX,45,170,4000\n,45,170,4000\n\xE8\xB0\xB7,45,170,4000\nMALE,45,170,"
       "4000\n",
       1,
       Rows({"sex,age,height,vc," + kResults,
             "X,45,170,4000,,," + kNoResults.substr(2) +
                 "\"sex 'X' is not M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "
                 "\xE7\x94\xB7\xE6\x80\xA7, \xE5\xA5\xB3\xE6\x80\xA7, 1 or 0\"",
             ",45,170,4000,,," + kNoResults.substr(2) + "sex not given",
             "\xE8\xB0\xB7,45,170,4000,,," + kNoResults.substr(2) +
                 "\"sex '\xE8\xB0\xB7' is not M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "
                 "\xE7\x94\xB7\xE6\x80\xA7, \xE5\xA5\xB3\xE6\x80\xA7, 1 or 0\"",
             "MALE,45,170,4000," + kMale45})},
      {"factors: indexes and labels; a wrong one is an error",
       "sex,uip_ipf,surgery\n1,1,\"4 : "
       "\xE5\x8C\xBA\xE5\x9F\x9F\xE5\x88\x87\xE9\x99\xA4\xE4\xBB\xA5\xE4\xB8\x8A\"\n"
       "0,0 : \xE3\x81\xAA\xE3\x81\x97,0\n1,2,0\n",
       1,
       Rows({"sex,uip_ipf,surgery," + kResults,
             "1,1,4 : "
             "\xE5\x8C\xBA\xE5\x9F\x9F\xE5\x88\x87\xE9\x99\xA4\xE4\xBB\xA5\xE4\xB8\x8A,11,Mid," +
                 kNoResults.substr(2) + "age not given; height not given; vc not given",
             "0,0 : \xE3\x81\xAA\xE3\x81\x97,0,0,Low," + kNoResults.substr(2) +
                 "age not given; height not given; vc not given",
             "1,2,0,,," + kNoResults.substr(2) +
                 "\"age not given; height not given; vc not given; uip_ipf '2' is not 0, 1 or one "
                 "of its labels\""})},
      {"every factor on option 1: 22, High",
       "sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc\n1,1,1,1,1,1,1,"
       "45,170,4000\n",
       0,
       Rows(
           {"sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc," + kResults,
            "1,1,1,1,1,1,1,45,170,4000,22,High" + kMale45.substr(5)})},
      {"a byte that is not text in the input's encoding, in a cell that feeds no result: written "
       "as U+FFFD, '?' in CP932, and the row is computed; the whole input decides (two bytes out "
       "of place in UTF-8, one in CP932)",
       "id,sex,age,height,vc\nD1\xFF,M,45,170,4000\nD2\x92\x6A,M,45,170,4000\nD3\xE7\x94\xB7,M,45,"
       "170,4000\n",
       0,
       Rows({"id,sex,age,height,vc," + kResults, "D1?,M,45,170,4000," + kMale45,
             "D2\x92\x6A,M,45,170,4000," + kMale45,
             // Read as CP932, these UTF-8 bytes are 逕ｷ (a half-width katakana), written back as
             // they came.
             "D3\xE7\x94\xB7,M,45,170,4000," + kMale45})},
      {"a CP932 file with a value the results need that is not CP932 text: an error row that "
       "names it",
       // clang-format off
       "\x90\xAB\x95\xCA,\x94N\x97\xEE\r\n4j,\x92" "5\r\n", 1,
       Rows({"\x90\xAB\x95\xCA,\x94N\x97\xEE," + kResults,
             "4j,?5" + kNoResults +
                 ",column 2 (age) holds bytes that are not CP932 text (92 at byte 1)"})},
      // clang-format on
      {"a CP932 file whose first text beyond ASCII is also UTF-8 (\xC5\xBC, half-width katakana "
       "na and shi) is CP932 all through",
       // id,sex,... / A1,M,...,ﾅｼ / A2,女,...,あり
       "id,sex,age,height,vc,note\r\nA1,M,45,170,4000,\xC5\xBC\r\nA2,\x8F\x97,70,155,2000,"
       "\x82\xA0\x82\xE8\r\n",
       0,
       Rows({"id,sex,age,height,vc,note," + kResults,
             "A1,M,45,170,4000,\xEF\xBE\x85\xEF\xBD\xBC," + kMale45,
             "A2,\xE5\xA5\xB3,70,155,2000,\xE3\x81\x82\xE3\x82\x8A," + kFemale70}),
       OutputEncoding::Utf8},
      {"a NUL byte and a UTF-8 character cut short in notes are each written as U+FFFD and keep "
       "the row's results; in the sex, a character cut short makes an error row that names it",
       "id,sex,age,height,vc,note\nN1,M,45,170,4000,a" + std::string(1, '\0') +
           "z\nN2,F,70,155,2000,\xE7\xB5\x8C\xE9\x81\nN3,\xE7\x94,45,170,4000,\xE3\x81\n",
       1,
       Rows({"id,sex,age,height,vc,note," + kResults, "N1,M,45,170,4000,a\xEF\xBF\xBDz," + kMale45,
             "N2,F,70,155,2000,\xE7\xB5\x8C\xEF\xBF\xBD," + kFemale70,  // 経 and what is left of 過
             "N3,\xEF\xBF\xBD,45,170,4000,\xEF\xBF\xBD," + kNoResults +
                 "column 2 (sex) holds bytes that are not UTF-8 text (E7 94 at byte 1)"})},
      {"Excel's Unicode text: UTF-16 with its mark and tabs; UTF-8 with a mark and commas out",
       // sex<TAB>age<TAB>height<TAB>vc<TAB>note / 男 ... "a,b"
       Utf16Le("sex\tage\theight\tvc\tnote\r\n\u7537\t45\t170\t4000\ta,b\r\n"), 0,
       "\xEF\xBB\xBF" + Rows({"sex,age,height,vc,note," + kResults,
                              "\xE7\x94\xB7,45,170,4000,\"a,b\"," + kMale45})},
      {"UTF-16 big-endian, commas", "\xFE\xFF" + Utf16Be("sex,age,height,vc\nF,70,155,2000\n"), 0,
       "\xEF\xBB\xBF" + Rows({"sex,age,height,vc," + kResults, "F,70,155,2000," + kFemale70})},
      {"semicolons where the header has no sex column with commas: semicolons out",
       "id;sex;age;height;vc\nA1;M;45;170;4000\n", 0,
       Rows({"id;sex;age;height;vc;" + kSemicolonResults, "A1;M;45;170;4000;" + kSemicolonMale45},
            ';')},
      {"a blank line stays a blank line", "sex,age,height,vc\n\nM,45,170,4000\n", 0,
       Rows({"sex,age,height,vc," + kResults, "", "M,45,170,4000," + kMale45})},
      {"ages an equation does not cover: each empty result says why, apart from the errors; "
       "exit code 0",
       "sex,age,height,vc\nM,91,165,3000\nF,94,150,1500\nM,17,175,4500\n", 0,
       RawRows({"sex,age,height,vc," + kResults,
                "M,91,165,3000,3,Low,,,,3074.0,97.6,1,2877.3,104.3,1,,,,"
                "JRS2014 and its LLN and z-score: men 17 to 90",
                "F,94,150,1500,0,Low,,,,1930.0,77.7,0,1842.9,81.4,1,,,,"
                "JRS2014 and its LLN and z-score: women 17 to 93",
                "M,17,175,4500,3,Low,4674.0,96.3,1,,,,4502.1,100.0,1,3914.9,-0.36,,"
                "JRS2001: above 17 and below 96"})},
      {"a row of bare separators (a spreadsheet's used range), as wide as the header or not, has "
       "the header's cells and the result cells, all empty; a blank line stays blank",
       "id,sex,age,height,vc\n,,,,\n,,\n\n,,,,,,,\nA1,M,45,170,4000\n", 0,
       RawRows({"id,sex,age,height,vc," + kResults, std::string(19, ','), std::string(19, ','), "",
                std::string(19, ','), "A1,M,45,170,4000," + kMale45 + ","})},
  };
  // The output of an ASCII input starts with a byte-order mark unless an encoding is asked for;
  // the rows above leave it out.
  const auto Marked = [](const Case& c) {
    const bool ascii = std::all_of(c.in.begin(), c.in.end(),
                                   [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
    return std::string(ascii && c.output == OutputEncoding::AsInput ? "\xEF\xBB\xBF" : "");
  };
  for (const Case& c : cases) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{3}}) {
      for (const std::size_t chunk : {std::size_t{1}, std::size_t{1} << 16}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " (" << threads << " threads, reads of " << chunk << ")");
        const Outcome outcome = Batch(c.in, threads, chunk, c.output);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.out, Marked(c) + c.out);
      }
    }
  }
}

// The encoding is chosen from all the input read ahead, not from its first rows: a CP932 file
// whose only early text beyond ASCII is also UTF-8 (ﾅｼ, C5 BC) and whose Japanese rows come
// thousands of rows later, far past the first block of rows, read from a file (scanned whole,
// then read again) and from a pipe alike.
bool RewindText(void* context) {
  static_cast<TextSource*>(context)->pos = 0;
  return true;
}

// The cells of a CSV line without quotes.
std::vector<std::string> SplitLine(const std::string& line) {
  std::vector<std::string> cells(1);
  for (const char c : line) {
    if (c == ',') {
      cells.emplace_back();
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

// Each row of the equations' table gives the batch its three columns, in the table's order,
// named by the equation's prefix and holding that equation's prediction, %VC and colour rule, so
// that an equation added to the table is written without another edit.
TEST(RunBatch, EachEquationOfTheTableHasItsColumnsAndCells) {
  const Measurements m{45, 170, 4000};
  const VcPredictions p = ComputeVcPredictions(m, 1, BuiltInSplineTable());
  const std::string out = Batch("sex,age,height,vc\nM,45,170,4000\n").out;
  const std::size_t headerEnd = out.find("\r\n");
  ASSERT_NE(headerEnd, std::string::npos) << out;
  const std::vector<std::string> header = SplitLine(out.substr(3, headerEnd - 3));  // no mark
  const std::vector<std::string> row =
      SplitLine(out.substr(headerEnd + 2, out.size() - headerEnd - 4));
  ASSERT_EQ(row.size(), header.size()) << out;
  std::size_t column = 0;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const std::string prefix(kVcEquations[e].columnPrefix);
    SCOPED_TRACE(prefix);
    ASSERT_GT(p.held[e], 0) << "the example has a prediction by every equation";
    const auto at = std::find(header.begin() + static_cast<std::ptrdiff_t>(column), header.end(),
                              prefix + "_pred_ml");
    ASSERT_GE(header.end() - at, 3) << out;  // found, with room for its three columns
    column = static_cast<std::size_t>(at - header.begin());
    EXPECT_EQ(header[column + 1], prefix + "_pct");
    EXPECT_EQ(header[column + 2], prefix + "_above_80");
    EXPECT_EQ(row[column], FormatFixed(p.held[e], 1));
    EXPECT_EQ(row[column + 1], FormatFixed(PercentOf(m.vc, p.held[e]), 1));
    EXPECT_EQ(row[column + 2], AboveEightyPercent(m.vc, p.held[e]) ? "1" : "0");
  }
}

TEST(RunBatch, TheEncodingIsChosenFromTheWholeInputNotItsFirstRows) {
  std::string in = "id,sex,age,height,vc,note\r\nA0,M,45,170,4000,\xC5\xBC\r\n";
  std::string expected = "id,sex,age,height,vc,note," + kResults +
                         "\r\nA0,M,45,170,4000,\xC5\xBC," + kMale45 + ",\r\n";
  for (int i = 0; i < 3000; ++i) {
    in += "P,M,45,170,4000,x\r\n";
    expected += "P,M,45,170,4000,x," + kMale45 + ",\r\n";
  }
  in += "Z1,\x8F\x97,70,155,2000,\x82\xA0\x82\xE8\r\n";  // 女, あり
  expected += "Z1,\x8F\x97,70,155,2000,\x82\xA0\x82\xE8," + kFemale70 + ",\r\n";
  for (const bool file : {false, true}) {
    SCOPED_TRACE(file ? "from a file" : "from a pipe");
    TextSource source{in, 4096};
    std::string out;
    BatchOptions options = ZeroWhereNoFactorColumn();
    if (file) options.rewind = RewindText;
    const BatchSummary summary = RunBatch(ReadTextSource, &source, WriteSink, &out, 2, options);
    EXPECT_EQ(summary.exitCode, 0);
    EXPECT_EQ(out, expected);  // CP932 in, CP932 out: every row as it came
    EXPECT_EQ(summary.encoding,
              "CP932: 6 bytes of the whole input are not UTF-8, and all of it is CP932");
  }
}

// A pipe is decided on the bytes read ahead, kEncodingLookaheadBytes of them: a CP932 character
// whose last byte is the last one read ahead makes the input CP932; the same character one byte
// later is past it, the input is taken as ASCII, and in that row's note each of its two bytes is
// written as U+FFFD, counted with its line and column; the row keeps its results. A file is
// scanned whole and is CP932 both times.
TEST(RunBatch, APipeIsDecidedOnTheBytesReadAhead) {
  const std::string header = "id,sex,age,height,vc,note\r\n";
  const std::string filler = "P,M,45,170,4000,x\r\n";
  const std::string japanese = "Z1,F,70,155,2000,";  // then あ (82 A0)
  for (const bool inside : {true, false}) {
    // The rows before it end where あ starts two bytes before the read-ahead's end, or just at it.
    const std::size_t start = kEncodingLookaheadBytes - (inside ? 2 : 0) - japanese.size();
    std::string in = header;
    while (in.size() + filler.size() + 2 * filler.size() <= start) in += filler;
    const std::string pad = "P,M,45,170,4000," + std::string(start - in.size() - 18, 'x') + "\r\n";
    in += pad;
    ASSERT_EQ(in.size(), start);
    in += japanese + "\x82\xA0\r\n";
    std::string fromPipe;
    for (const bool file : {false, true}) {
      SCOPED_TRACE(testing::Message() << (inside ? "inside" : "past") << " the read-ahead, from "
                                      << (file ? "a file" : "a pipe"));
      TextSource source{in, 4096};
      std::string out;
      BatchOptions options = ZeroWhereNoFactorColumn();
      if (file) options.rewind = RewindText;
      const BatchSummary summary = RunBatch(ReadTextSource, &source, WriteSink, &out, 2, options);
      const std::string lastRow = out.substr(out.rfind("\r\nZ1,") + 2);
      if (!file) fromPipe = out;
      // The rows that straddle the pieces the read-ahead is kept in come out as from a file.
      if (file && inside) {
        EXPECT_TRUE(out == fromPipe);
      }
      if (file || inside) {
        EXPECT_EQ(summary.exitCode, 0);
        EXPECT_EQ(lastRow, japanese + "\x82\xA0," + kFemale70 + ",\r\n");
        EXPECT_EQ(summary.encoding,
                  std::string("CP932: 2 bytes of ") +
                      (file ? "the whole input" : "the first 8 MiB of the input") +
                      " are not UTF-8, and all of it is CP932");
      } else {
        EXPECT_EQ(summary.exitCode, 0);
        EXPECT_EQ(lastRow, japanese + "\xEF\xBF\xBD\xEF\xBF\xBD," + kFemale70 + ",\r\n");
        EXPECT_EQ(summary.encoding, "UTF-8: the first 8 MiB of the input is ASCII");
        EXPECT_EQ(RewritesText(summary, ""),
                  "2 byte sequences that are not UTF-8 text written as U+FFFD: the first on line " +
                      std::to_string(summary.rows + 1) + ", column 6 ('note')\n");
      }
    }
  }
}

// What pandas, R, spreadsheets and a Japanese typist write: each row below reads as the male of
// 45, 170 cm, VC 4000 mL with its factors as given, or gives the error shown.
TEST(RunBatch, TheSpellingsRealToolsWrite) {
  struct Case {
    const char* name;
    std::string cells;   // sex,age,height,vc,steroid
    std::string result;  // the result columns, from the score
  };
  const std::string withSteroid = "6,Low" + kMale45.substr(5);  // the steroid adds 3
  const std::vector<Case> cases = {
      {"pandas' floats of a column with a gap", "M,45,170,4000,1.0", withSteroid},
      {"pandas' floats, option 0", "M,45,170,4000,0.0", kMale45},
      {"R's logicals", "M,45,170,4000,TRUE", withSteroid},
      {"R's logicals in any case", "M,45,170,4000,false", kMale45},
      {"yes and no", "M,45,170,4000,Yes", withSteroid},
      {"Y and N", "M,45,170,4000,n", kMale45},
      {"\xE3\x81\x82\xE3\x82\x8A (present)", "M,45,170,4000,\xE3\x81\x82\xE3\x82\x8A", withSteroid},
      {"\xE7\x84\xA1 (absent)", "M,45,170,4000,\xE7\x84\xA1", kMale45},
      {"\xE6\x9C\x89 (present)", "M,45,170,4000,\xE6\x9C\x89", withSteroid},
      {"full-width digits, sex and option",
       "\xEF\xBC\xAD,\xEF\xBC\x94\xEF\xBC\x95,\xEF\xBC\x91\xEF\xBC\x97\xEF\xBC\x90,"
       "\xEF\xBC\x94\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90,\xEF\xBC\x91",
       withSteroid},  // Ｍ,４５,１７０,４０００,１
      {"a full-width space after a word", "\xE7\x94\xB7\xE3\x80\x80,45,170,4000,0", kMale45},
      // clang-format off
      {"full-width point", "M,45,170\xEF\xBC\x8E" "0,4000,0", kMale45},
      // clang-format on
      {"the sex as TRUE (option 1, male)", "TRUE,45,170,4000,0", kMale45},
      {"thousands in groups of three", "M,45,170,\"4,000\",0", kMale45},
      {"thousands with a decimal part", "M,45,170,\"4,000.0\",0", kMale45},
      {"full-width thousands",
       "M,45,170,\xEF\xBC\x94\xEF\xBC\x8C\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90,0", kMale45},
      {"a group of two is no thousands", "M,45,170,\"40,00\",0",
       "3,Low,4395.4,,,4357.0,,,3840.3,,,3638.8,,\"vc '40,00' is not a number\""},
      {"a unit after the number", "M,45yrs,170,4000,0",
       "3,Low," + kNoResults.substr(2) + "age '45yrs' is not a number"},
      {"NA is not given", "M,45,170,NA,0", "3,Low,4395.4,,,4357.0,,,3840.3,,,3638.8,,vc not given"},
      {"NaN, #N/A, N/A and - are not given", "M,NaN,#N/A,-,N/A",
       ",," + kNoResults.substr(2) +
           "age not given; height not given; vc not given; steroid not given"},
      {"nan as pandas writes it", "M,45,nan,4000,0",
       "3,Low," + kNoResults.substr(2) + "height not given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome =
        Batch("sex,age,height,vc,steroid\n" + c.cells + "\n", 0, 1 << 16, OutputEncoding::Utf8);
    EXPECT_EQ(outcome.out,
              Rows({"sex,age,height,vc,steroid," + kResults, c.cells + "," + c.result}));
  }

  // Headers as tools and people write them, folded by width, case, blanks and brackets.
  // clang-format off
  const Outcome headers = Batch(
      "Gender,Age,\xE8\xBA\xAB\xE9\x95\xB7\xEF\xBC\x88" "cm\xEF\xBC\x89" ",VC (mL)\nM,45,170,4000\n");  // 身長（cm）
  EXPECT_EQ(headers.out, Rows({"Gender,Age,\xE8\xBA\xAB\xE9\x95\xB7\xEF\xBC\x88" "cm\xEF\xBC\x89" ",VC (mL)," + kResults,
                               "M,45,170,4000," + kMale45}));
  // clang-format on
  // 年齢(歳), Height (cm), ＶＣ（ｃｃ）
  const Outcome more = Batch(
      "sex,\xE5\xB9\xB4\xE9\xBD\xA2(\xE6\xAD\xB3),Height (cm),"
      "\xEF\xBC\xB6\xEF\xBC\xA3\xEF\xBC\x88\xEF\xBD\x83\xEF\xBD\x83\xEF\xBC\x89\nM,45,170,4000\n");
  EXPECT_EQ(more.exitCode, 0);
  EXPECT_NE(more.out.find("\r\nM,45,170,4000," + kMale45), std::string::npos) << more.out;
}

// A header without age, height, VC or a factor is not an error, but says so once, with the
// header; a factor without a column leaves every score empty unless the command line gives it.
TEST(RunBatch, AHeaderWithoutAColumnSaysSo) {
  const std::string in = "id,sex,years,steroid\nA,M,45,1\nB,F,50,0\n";
  EXPECT_EQ(BatchWith(in, {}).summary.warning,
            "no column for age, height, vc, ae_history, vc_le_80, uip_ipf, kl6_gt_1000, surgery "
            "(the header has 4 columns: 'id', 'sex', 'years', 'steroid'): not given in any row, so "
            "no row has a score; --column ae_history=COLUMN names its column, --column "
            "ae_history=0 gives every row option 0");
  EXPECT_EQ(Batch(in).summary.warning,
            "no column for age, height, vc (the header has 4 columns: 'id', 'sex', 'years', "
            "'steroid'): not given in any row");
  EXPECT_EQ(Batch("sex,age,height,vc\nM,45,170,4000\n").summary.warning, "");
}

// The summary counts the rows by what became of them and by band, and names the most frequent
// reasons, each with the line and the quoted value (cut at 24 bytes, never inside a character) of
// its first row; then the encodings in and out.
TEST(RunBatch, TheSummarySaysWhatTheRunDid) {
  const std::string in =
      "sex,steroid,ae_history,vc_le_80,uip_ipf,kl6_gt_1000,surgery,age,height,vc\n"
      "M,0,0,0,0,0,0,45,170,4000\n"  // line 2: in full, Low
      // line 3: age not a number, vc not given; Low
      "M,0,0,0,0,0,0,45 years and 11 months\xE6\xAD\xB3,170,\n"
      "M,0,0,0,0,0,0,91,165,3000\n"  // line 4: JRS2014 not covered, no input error; Low
      "M,1,1,1,1,1,1,46x,170,\n"     // line 5: the same two reasons; High
      "\n"                           // line 6: blank
      "X,0,0,0,0,0,0,45,170,4000\n"  // line 7: a sex that is none of its words: no score
      "F,1,0,0,1,0,1,45,170,\n";     // line 8: vc not given; Mid
  TextSource source{in};
  std::string out;
  const BatchSummary summary = RunBatch(ReadTextSource, &source, WriteSink, &out, 2);
  EXPECT_EQ(SummaryText(summary, "'r.csv'"),
            "quindo --batch: 7 rows read, 1 computed in full, 4 with input errors, 2 blank or with "
            "results no equation covers\n"
            "  scores: 3 Low, 1 Mid, 1 High; 1 row without a score\n"
            "  vc not given: 3 rows, the first on line 3\n"
            "  age is not a number: 2 rows, the first on line 3 ('45 years and 11 months...')\n"
            "  sex is not M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "
            "\xE7\x94\xB7\xE6\x80\xA7, "
            "\xE5\xA5\xB3\xE6\x80\xA7, 1 or 0: 1 row, the first on line 7 ('X')\n"
            "  encoding UTF-8: the whole input is well-formed UTF-8\n"
            "  written to 'r.csv' in UTF-8 without a byte-order mark, as the input\n");

  // An ASCII input's output has the mark, and the line says why.
  EXPECT_EQ(SummaryText(Batch("sex,age,height,vc\nM,45,170,4000\n").summary, "standard output"),
            "quindo --batch: 1 row read, 1 computed in full, 0 with input errors, 0 blank or with "
            "results no equation covers\n"
            "  scores: 1 Low, 0 Mid, 0 High\n"
            "  encoding UTF-8: the whole input is ASCII\n"
            "  written to standard output in UTF-8 with a byte-order mark: the input is ASCII, and "
            "Excel reads a CSV without the mark in the PC's code page (CP932 on a Japanese one)\n");
}

// A UTF-8 file whose only bytes out of place are a character cut short (a note cut at a number of
// bytes) is UTF-8 with that character damaged, not CP932: every cell and every message of its
// output is UTF-8, and the summary says where the damage is. So is "caf\xC3" alone.
TEST(RunBatch, ACharacterCutShortLeavesUtf8TextUtf8) {
  // 再診 / 経 and the first two bytes of 過 / 境界
  const Outcome cut = Batch(
      "id,sex,age,height,vc,note\nA1,M,45,170,4000,\xE5\x86\x8D\xE8\xA8\xBA\n"
      "A2,M,96,170,4000,\xE7\xB5\x8C\xE9\x81\nA3,F,70,155,2000,\xE5\xA2\x83\xE7\x95\x8C\n",
      2);
  EXPECT_EQ(cut.out, Rows({"id,sex,age,height,vc,note," + kResults,
                           "A1,M,45,170,4000,\xE5\x86\x8D\xE8\xA8\xBA," + kMale45,
                           "A2,M,96,170,4000,\xE7\xB5\x8C\xEF\xBF\xBD,3,Low," +
                               kNoResults.substr(2) + kAgeMessage,
                           "A3,F,70,155,2000,\xE5\xA2\x83\xE7\x95\x8C," + kFemale70}));
  EXPECT_EQ(SummaryText(cut.summary, "standard output"),
            "quindo --batch: 3 rows read, 2 computed in full, 1 with input errors, 0 blank or with "
            "results no equation covers\n"
            "  scores: 3 Low, 0 Mid, 0 High\n  " +
                kAgeMessage +
                ": 1 row, the first on line 3\n"
                "  1 byte sequence that is not UTF-8 text written as U+FFFD: the first on line 3, "
                "column 6 ('note')\n"
                "  encoding UTF-8: the whole input is UTF-8 but for 1 character cut short (a lead "
                "byte without all its continuation bytes)\n"
                "  written to standard output in UTF-8 without a byte-order mark, as the input\n");

  const Outcome cafe = Batch("id,sex\ncaf\xC3,M\n");
  EXPECT_EQ(cafe.out,
            Rows({"id,sex," + kResults, "caf\xEF\xBF\xBD,M,3,Low," + kNoResults.substr(2) +
                                            "age not given; height not given; vc not given"}));
  EXPECT_EQ(
      cafe.summary.encoding,
      "UTF-8: the whole input is UTF-8 but for 1 character cut short (a lead byte without all "
      "its continuation bytes)");
}

// What of the input's cells is written otherwise than it came is counted, with the line its first
// row starts on and its column: the sequences that are not text (each as U+FFFD, "?" in CP932),
// and, when UTF-8 text is written as CP932, the characters that CP932 cannot hold ("?"), though
// not again where an error cell quotes them. The exit code still counts the rows with input errors
// alone.
TEST(RunBatch, CellsWrittenOtherwiseAreCountedWithTheFirstRowAndColumn) {
  struct Case {
    const char* name;
    std::string in;
    OutputEncoding output;
    int exitCode;
    std::string out;
    std::string lines;  // RewritesText
  };
  const std::string nul(1, '\0');
  // Many rows, so that the two rows with a byte cut short are computed in blocks of their own.
  std::string manyIn = "id,note,sex,age,height,vc\n";
  std::string manyOut = "id,note,sex,age,height,vc," + kResults + "\r\n";
  for (int i = 1; i <= 1200; ++i) {
    const std::string note = i == 700 ? "x\xC3" : i == 1100 ? "\xE3\x81" : "x";
    const std::string written = i == 700 ? "x\xEF\xBF\xBD" : i == 1100 ? "\xEF\xBF\xBD" : "x";
    manyIn += "P," + note + ",M,45,170,4000\n";
    manyOut += "P," + written + ",M,45,170,4000," + kMale45 + ",\r\n";
  }
  // 男, 女, 男性, 女性 in CP932
  const std::string sexWords =
      "M, F, male, female, \x92\x6A, \x8F\x97, \x92\x6A\x90\xAB, \x8F\x97\x90\xAB, 1 or 0";
  const std::vector<Case> cases = {
      {"UTF-8: a NUL and characters cut short in notes, the first in a row of two lines",
       "id,sex,age,height,vc,note\n\"A\n1\",M,45,170,4000,x\xE3\x81\nA2,F,70,155,2000,a" + nul +
           "z\xC3\n",
       OutputEncoding::AsInput, 0,
       Rows({"id,sex,age,height,vc,note," + kResults,
             "\"A\n1\",M,45,170,4000,x\xEF\xBF\xBD," + kMale45,
             "A2,F,70,155,2000,a\xEF\xBF\xBDz\xEF\xBF\xBD," + kFemale70}),
       "3 byte sequences that are not UTF-8 text written as U+FFFD: the first on line 2, column 6 "
       "('note')\n"},
      {"CP932: a byte that starts no character, as '?'",
       "id,sex,age,height,vc,note\r\nA1,\x92\x6A,45,170,4000,\x82\xA0\xFF\r\n",
       OutputEncoding::AsInput, 0,
       Rows({"id,sex,age,height,vc,note," + kResults,
             "A1,\x92\x6A,45,170,4000,\x82\xA0?," + kMale45}),
       "1 byte sequence that is not CP932 text written as '?': the first on line 2, column 6 "
       "('note')\n"},
      {"UTF-8 as CP932: characters CP932 cannot hold, and a character cut short",
       // 𠮷田; Zoë; é as the sex; x and a cut あ
       "name,sex,age,height,vc\n\xF0\xA0\xAE\xB7\xE7\x94\xB0,M,45,170,4000\nZo\xC3\xAB,\xC3\xA9,45,"
       "170,4000\nx\xE3\x81,F,70,155,2000\n",
       OutputEncoding::Cp932, 1,
       Rows({"name,sex,age,height,vc," + kResults, "?\x93\x63,M,45,170,4000," + kMale45,
             "Zo?,?,45,170,4000,,," + kNoResults.substr(2) + "\"sex '?' is not " + sexWords + "\"",
             "x?,F,70,155,2000," + kFemale70}),
       "1 byte sequence that is not UTF-8 text written as '?': the first on line 4, column 1 "
       "('name')\n"
       "3 characters that CP932 cannot hold written as '?': the first on line 2, column 1 "
       "('name')\n"},
      {"the first of rows in different blocks", manyIn, OutputEncoding::AsInput, 0, manyOut,
       "2 byte sequences that are not UTF-8 text written as U+FFFD: the first on line 701, column "
       "2 ('note')\n"},
  };
  for (const Case& c : cases) {
    for (const std::size_t threads : {std::size_t{0}, std::size_t{3}}) {
      SCOPED_TRACE(testing::Message() << c.name << " (" << threads << " threads)");
      TextSource source{c.in};
      std::string out;
      BatchOptions options = ZeroWhereNoFactorColumn();
      options.output = c.output;
      const BatchSummary summary =
          RunBatch(ReadTextSource, &source, WriteSink, &out, threads, options);
      EXPECT_EQ(summary.exitCode, c.exitCode);
      EXPECT_EQ(out, c.out);
      EXPECT_EQ(RewritesText(summary, ""), c.lines);
    }
  }
}

// A CP932 pair split between two reads (the lead byte 89 at the end of one, its trail 'r' at the
// start of the next) is one character, however the input arrives: found by the fuzz target.
TEST(RunBatch, TheEncodingDoesNotDependOnHowTheInputArrives) {
  const std::string in = "sex,age\nM,45y\x89rs\n";
  const Outcome whole = Batch(in, 0, 1 << 16);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}}) {
    EXPECT_EQ(Batch(in, 0, chunk).out, whole.out) << "reads of " << chunk;
  }
  TextSource source{in, 3};
  std::string out;
  EXPECT_EQ(RunBatch(ReadTextSource, &source, WriteSink, &out, 0).encoding,
            "CP932: 1 bytes of the whole input are not UTF-8, and all of it is CP932");
}

TEST(RunBatch, UsageErrorsWriteNothing) {
  struct Case {
    const char* name;
    std::string in;
    std::string message;
  };
  const Case cases[] = {
      {"no sex column: the message shows the header as read",
       "id,age,height,vc,a-very-long-caption-of-thirty-bytes,f,g\nA1,45,170,4000\n",
       "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex; read with "
       "commas (tabs and "
       "semicolons give none either), the header has 7 columns: 'id', 'age', 'height', 'vc', "
       "'a-very-long-caption-of-t...', 'f', ..."},
      {"a tab file without a sex column", "id\tage\n1\t2\n", "the header has 1 column: 'id\tage'"},
      {"an empty input", "", "no header row"},
      {"a column named twice", "sex,age,AGE\nM,45,46\n",
       "the column 'age' is given twice (columns 2 and 3: 'age' and 'AGE'); --column age=NAME "
       "says which one to read"},
      {"a malformed header", "sex,\"age\nM,45\n", "not well-formed"},
      {"an empty first line", "\nsex\nM\n", "header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Batch(c.in);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
  }
}

// Input that is no text ends the run at once, with nothing written: a NUL byte before the first
// line end, or no line end within a row's limit; also from a source that never ends (a device such
// as /dev/zero, read whole as a file would be), and however the bytes arrive. A first line at the
// limit is read as the header.
long ReadEndless(void* context, char* out, std::size_t size) {
  std::memset(out, *static_cast<const char*>(context), size);
  return static_cast<long>(size);
}

bool RewindEndless(void*) { return true; }

TEST(RunBatch, InputThatIsNoTextEndsTheRunAtOnce) {
  const std::string limit(kCsvMaxRecordBytes, 'x');
  const std::string noLineEnd = "the input is not CSV text: no line end in its first 1 MiB";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("N\0x,sex\nA,M\n", 11),
       "the input is not CSV text: a NUL byte at byte 2 of its first line"},
      {std::string("\xEF\xBB\xBF\0sex\n", 8),
       "the input is not CSV text: a NUL byte at byte 1 of its first line"},
      {limit + "x", noLineEnd},
      {limit + "\n", "no 'sex' column"},
      {"\xEF\xBB\xBF" + limit + "\r", "no 'sex' column"},
  };
  for (const auto& [in, message] : cases) {
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{1} << 16}) {
      SCOPED_TRACE(testing::Message() << message << ", reads of " << chunk);
      const Outcome outcome = Batch(in, 0, chunk);
      EXPECT_EQ(outcome.exitCode, 2);
      EXPECT_EQ(outcome.out, "");
      EXPECT_NE(outcome.message.find(message), std::string::npos) << outcome.message;
    }
  }
  for (const char byte : {'\0', 'x'}) {
    for (const bool file : {false, true}) {
      SCOPED_TRACE(testing::Message() << "endless " << int{byte} << (file ? ", a file" : ""));
      char fill = byte;
      std::string out;
      BatchOptions options;
      if (file) options.rewind = RewindEndless;
      const BatchSummary summary = RunBatch(ReadEndless, &fill, WriteSink, &out, 2, options);
      EXPECT_EQ(summary.exitCode, 2);
      EXPECT_EQ(summary.message, byte == 'x' ? noLineEnd
                                             : "the input is not CSV text: a NUL byte at byte 1 "
                                               "of its first line");
      EXPECT_EQ(out, "");
    }
  }
}

// Rows out = rows in, in order, whatever the rows hold and however many threads compute them.
TEST(RunBatch, EveryRowComesOutOnceInOrderAndExtraColumnsPassThrough) {
  std::mt19937 random(7);
  const char* pieces[] = {
      "M",          "F",  "45", "170.5", "4000",         "",      "\"a,b\"", "\"x\ny\"",
      "\"q\"\"q\"", "96", "0",  "1",     "\xE7\x94\xB7", "  12 ", "-3",      "1e3"};
  std::string in = "id,sex,before,age,height,vc,after\n";
  const int rowCount = 5000;
  for (int i = 0; i < rowCount; ++i) {
    in += 'R';  // not "R" + ...: GCC 12 at -O3 warns falsely (-Wrestrict) on that form
    in += std::to_string(i);
    const int fields =
        6 + static_cast<int>(random() % 20 == 0) - static_cast<int>(random() % 20 == 0);
    for (int f = 1; f < fields; ++f) in += std::string(",") + pieces[random() % std::size(pieces)];
    in += random() % 2 ? "\n" : "\r\n";
  }
  const Outcome single = Batch(in, 0);
  ASSERT_EQ(single.exitCode, 1);
  for (const std::size_t threads : {std::size_t{1}, std::size_t{4}, std::size_t{16}}) {
    EXPECT_EQ(Batch(in, threads).out, single.out) << threads << " threads";
  }

  TextSource source{single.out};
  CsvReader reader = MakeCsvReader(ReadTextSource, &source);
  CsvRecord record;
  ASSERT_TRUE(ReadCsvRecord(reader, record));
  ASSERT_EQ(record.fields.size(), 7u + 15u);
  int row = 0;
  while (ReadCsvRecord(reader, record)) {
    ASSERT_EQ(record.fields.size(), 22u) << "row " << row;
    EXPECT_EQ(record.fields[0], std::string(1, 'R').append(std::to_string(row)));
    ++row;
  }
  EXPECT_EQ(row, rowCount);

  // The columns around the known ones come through untouched, in their places.
  const Outcome passed =
      Batch("id,sex,before,age,height,vc,after\nP1,M,\"a,b\",45,170,4000,\"x\ny\"\n", 0, 1 << 16,
            OutputEncoding::Utf8);
  EXPECT_EQ(passed.out, Rows({"id,sex,before,age,height,vc,after," + kResults,
                              "P1,M,\"a,b\",45,170,4000,\"x\ny\"," + kMale45}));
}

// The failing sink needs no context, hence the null pointer. With two threads the batch must still
// come to an end and return its summary, not wait for output that can no longer be written.
TEST(RunBatch, AWriteFailureIsAnOutputError) {
  TextSource source{"sex,age,height,vc\nM,45,170,4000\n"};
  const BatchSummary summary = RunBatch(
      ReadTextSource, &source, [](void*, const char*, std::size_t) { return false; }, nullptr, 2);
  EXPECT_EQ(summary.exitCode, 2);
  EXPECT_NE(summary.message.find("write"), std::string::npos);
}

}  // namespace
}  // namespace quindo
