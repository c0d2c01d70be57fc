// Which input column feeds which value (the names exports and people give them, the command
// line's --column), how a factor's cell may say its option, the decimal comma of a file with
// semicolons, a header below a title, and a run on its own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/columns.h"
#include "tests/batch/batch_cases.h"

namespace quindo {
namespace {

// The byte-order mark an ASCII input's output starts with, unless an encoding is asked for.
const std::string kMark = "\xEF\xBB\xBF";

// The man of 45, 170 cm, VC 4000 mL, from the score on: his score and band, or empty ones.
std::string Male45(const std::string& score, const std::string& band = "Low") {
  return score + "," + band + kMale45.substr(5);
}

// A factor's cell that is none of its spellings: no score, the predictions, the reason.
std::string NotAnOption(const std::string& value, const std::string& cell) {
  return Male45("", "") + "\"" + value + " '" + cell + "' is not 0, 1 or one of its labels\"";
}

std::size_t ValueIndex(std::string_view name) {
  return static_cast<std::size_t>(
      std::find_if(kColumnNames.begin(), kColumnNames.end(),
                   [&](const ColumnName& c) { return c.name == name; }) -
      kColumnNames.begin());
}

BatchOptions WithColumn(std::string_view value, const std::string& column,
                        BatchOptions options = ZeroWhereNoFactorColumn()) {
  options.columns[ValueIndex(value)] = column;
  return options;
}

// Each row below has the named column's factor on option 1 and every other factor on option 0,
// so that its score tells which factor the column fed.
TEST(BatchColumns, TheNamesOfAFactorsColumn) {
  struct Case {
    std::string name;   // the header cell
    std::string value;  // the value it feeds; empty: passed through
    std::string score;
  };
  const std::vector<Case> cases = {
      {"steroid_use", "steroid", "6"},
      {"Steroid use", "steroid", "6"},
      {"Steroid.use", "steroid", "6"},  // as R's read.csv names it
      {"STEROIDS", "steroid", "6"},
      {"\xE3\x82\xB9\xE3\x83\x86\xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89", "steroid", "6"},
      {"AE", "ae_history", "8"},
      {"\xE6\x80\xA5\xE6\x80\xA7\xE5\xA2\x97\xE6\x82\xAA", "ae_history", "8"},
      {"%VC \xE2\x89\xA6 80%", "vc_le_80", "4"},
      {"UIP", "uip_ipf", "7"},
      {"\xEF\xBC\xA9\xEF\xBC\xB0\xEF\xBC\xA6", "uip_ipf", "7"},
      {"KL6", "kl6_gt_1000", "5"},
      {"KL-6", "kl6_gt_1000", "5"},
      {"procedure", "surgery", "7"},
      {"\xE6\x89\x8B\xE8\xA1\x93", "surgery", "7"},
      // A REDCap checkbox, raw or labelled, is one choice of a question, which its name does not
      // say is the yes: it is read only where the command line names it.
      {"steroid___1", "", "3"},
      {"Steroid use (choice=Yes)", "", "3"},
      {"id", "", "3"},
  };
  const std::string everyFactorGiven =
      "columns: age='age', height='height', vc='vc', sex='sex', steroid=0 in every row, "
      "ae_history=0 in every row, vc_le_80=0 in every row, uip_ipf=0 in every row, kl6_gt_1000=0 "
      "in every row, surgery=0 in every row";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Batch("sex,age,height,vc," + c.name + "\nM,45,170,4000,1\n", 0, 1 << 16,
                                  OutputEncoding::Utf8);
    EXPECT_EQ(outcome.out, Rows({"sex,age,height,vc," + c.name + "," + kResults,
                                 "M,45,170,4000,1," + Male45(c.score)}));
    std::string columns = everyFactorGiven;
    if (c.value.empty()) {
      columns += "; passed through: '" + c.name + "'";
    } else {
      const std::string given = c.value + "=0 in every row";
      columns.replace(columns.find(given), given.size(), c.value + "='" + c.name + "'");
      columns += "; no column passed through";
    }
    EXPECT_EQ(outcome.summary.columns, columns);
  }
}

// A score is the sum of all seven factors: where the file has no column for one, the row's score
// and band are empty and its error names the factor, until the command line gives that factor a
// column or one option for every row. The header as a researcher wrote it, every factor on 1;
// the %VC has no column.
TEST(BatchColumns, NoScoreWithoutEveryFactor) {
  const std::string header = "id,sex,age,height,vc,steroids,AE,UIP,KL-6,\xE6\x89\x8B\xE8\xA1\x93";
  const std::string in = header + "\nA1,M,45,170,4000,1,1,1,1,1\n";
  const Outcome missing = BatchWith(in, {});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out,
            Rows({header + "," + kResults,
                  "A1,M,45,170,4000,1,1,1,1,1," + Male45("", "") + "vc_le_80: no column"}));
  EXPECT_EQ(missing.summary.columns,
            "columns: age='age', height='height', vc='vc', sex='sex', steroid='steroids', "
            "ae_history='AE', vc_le_80: no column, uip_ipf='UIP', kl6_gt_1000='KL-6', "
            "surgery='\xE6\x89\x8B\xE8\xA1\x93'; passed through: 'id'");
  for (const auto& [option, result] :
       {std::pair{"0", Male45("21", "High")}, std::pair{"1", Male45("22", "High")}}) {
    const Outcome given = BatchWith(in, WithColumn("vc_le_80", option, {}));
    EXPECT_EQ(given.exitCode, 0);
    EXPECT_EQ(given.out, Rows({header + "," + kResults, "A1,M,45,170,4000,1,1,1,1,1," + result}));
  }
  const Outcome bare = BatchWith("sex,age,height,vc\nM,45,170,4000\n", {});
  EXPECT_EQ(bare.out,
            kMark + Rows({"sex,age,height,vc," + kResults,
                          "M,45,170,4000," + Male45("", "") +
                              "steroid: no column; ae_history: no column; vc_le_80: no column; "
                              "uip_ipf: no column; kl6_gt_1000: no column; surgery: no column"}));
}

// --column VALUE=NAME reads the value from the column of that name (in any case and width),
// whatever the batch's own names would say, and reads it as the factor's question.
TEST(BatchColumns, TheCommandLineNamesAColumn) {
  // REDCap's raw export: a checkbox's choice 1.
  const Outcome raw = BatchWith("record_id,sex,age,height,vc,steroid___1\nA1,M,45,170,4000,1\n",
                                WithColumn("steroid", "STEROID___1"));
  EXPECT_EQ(raw.out, kMark + Rows({"record_id,sex,age,height,vc,steroid___1," + kResults,
                                   "A1,M,45,170,4000,1," + Male45("6")}));
  EXPECT_EQ(raw.summary.columns,
            "columns: age='age', height='height', vc='vc', sex='sex', steroid='steroid___1', "
            "ae_history=0 in every row, vc_le_80=0 in every row, uip_ipf=0 in every row, "
            "kl6_gt_1000=0 in every row, surgery=0 in every row; passed through: 'record_id'");
  // REDCap's label export of the same checkbox.
  const std::string labels = "sex,age,height,vc,Steroid use (choice=Yes)";
  EXPECT_EQ(BatchWith(labels + "\nM,45,170,4000,Checked\nM,45,170,4000,Unchecked\n",
                      WithColumn("steroid", "steroid use (choice=yes)"))
                .out,
            kMark + Rows({labels + "," + kResults, "M,45,170,4000,Checked," + Male45("6"),
                          "M,45,170,4000,Unchecked," + Male45("3")}));
  // A column the batch would read for the factor passes through when the command line names
  // another.
  const Outcome other = BatchWith("sex,age,height,vc,steroid,steroid_v2\nM,45,170,4000,0,1\n",
                                  WithColumn("steroid", "steroid_v2"));
  EXPECT_EQ(other.out, kMark + Rows({"sex,age,height,vc,steroid,steroid_v2," + kResults,
                                     "M,45,170,4000,0,1," + Male45("6")}));
  EXPECT_NE(other.summary.columns.find("steroid='steroid_v2'"), std::string::npos);
  EXPECT_EQ(other.summary.columns.substr(other.summary.columns.rfind(';')),
            "; passed through: 'steroid'");
  // Two columns that both name a factor: an error, until the command line says which.
  const std::string two = "sex,age,height,vc,UIP,IPF\nM,45,170,4000,0,1\n";
  const Outcome twice = Batch(two);
  EXPECT_EQ(twice.exitCode, 2);
  EXPECT_EQ(twice.message,
            "the column 'uip_ipf' is given twice (columns 5 and 6: 'UIP' and 'IPF'); --column "
            "uip_ipf=NAME says which one to read");
  EXPECT_EQ(
      BatchWith(two, WithColumn("uip_ipf", "IPF")).out,
      kMark + Rows({"sex,age,height,vc,UIP,IPF," + kResults, "M,45,170,4000,0,1," + Male45("7")}));
  // The sex for every row, in a file without its column.
  EXPECT_EQ(BatchWith("age,height,vc\n45,170,4000\n", WithColumn("sex", "1")).out,
            kMark + Rows({"age,height,vc," + kResults, "45,170,4000," + kMale45}));
}

// What a factor's cell may hold besides the words of TheSpellingsRealToolsWrite. The marks of
// presence (有り, ○, 陽性, (+), Checked and their opposites) are read in a column that asks its
// factor's question, and not in one that names the value (the window's captions 術前％VC,
// 血清KL-6値 and 術式, and KL-6 or procedure), where ○ could mean either option; there the
// options' own texts are read, as in every column of their factor. 0 and 1 however tools write
// them, and R's T and F, everywhere.
TEST(BatchColumns, TheCellsOfAFactor) {
  struct Case {
    std::string column;
    std::string cell;  // as written in the CSV
    std::string result;
  };
  const std::vector<Case> cases = {
      {"steroid", "\xE6\x9C\x89\xE3\x82\x8A", Male45("6")},
      {"steroid", "\xE7\x84\xA1\xE3\x81\x97", Male45("3")},
      {"steroid", "\xE2\x97\x8B", Male45("6")},
      {"steroid", "\xC3\x97", Male45("3")},
      {"steroid", "\xE9\x99\xBD\xE6\x80\xA7", Male45("6")},
      {"steroid", "\xE9\x99\xB0\xE6\x80\xA7", Male45("3")},
      {"steroid", "(+)", Male45("6")},
      {"steroid", "(\xE2\x88\x92)", Male45("3")},
      {"steroid", "(-)", Male45("3")},
      {"steroid", "\xEF\xBC\x88\xEF\xBC\x8B\xEF\xBC\x89", Male45("6")},
      {"steroid", "Checked", Male45("6")},
      {"steroid", "unchecked", Male45("3")},
      {"steroid", "1.00", Male45("6")},
      {"steroid", "01", Male45("6")},
      {"steroid", "0.000", Male45("3")},
      {"steroid", "T", Male45("6")},
      {"steroid", "f", Male45("3")},
      {"steroid", "10", NotAnOption("steroid", "10")},
      {"steroid", "0.5", NotAnOption("steroid", "0.5")},
      {"steroid", "\"1,0\"", NotAnOption("steroid", "1,0")},  // a comma file has no decimal comma
      {"vc_le_80", "\xE2\x97\x8B", Male45("4")},
      {"uip_ipf", "\xE9\x99\xBD\xE6\x80\xA7", Male45("7")},
      {"kl6_gt_1000", "\xE6\x9C\x89\xE3\x82\x8A", Male45("5")},
      {"surgery", "\xE2\x97\x8B", Male45("7")},
      {"surgery", "\xE9\x83\xA8\xE5\x88\x86\xE5\x88\x87\xE9\x99\xA4", Male45("3")},
      {"\xE8\xA1\x93\xE5\x89\x8D\xEF\xBC\x85VC", "\xE2\x97\x8B",
       NotAnOption("vc_le_80", "\xE2\x97\x8B")},
      {"\xE8\xA1\x93\xE5\x89\x8D\xEF\xBC\x85VC",
       "\xE2\x89\xA6"
       "80%",
       Male45("4")},
      {"\xE8\xA1\x93\xE5\x89\x8D\xEF\xBC\x85VC", ">80%", Male45("3")},
      {"\xE8\xA1\x80\xE6\xB8\x85KL-6\xE5\x80\xA4", "\xE9\x99\xBD\xE6\x80\xA7",
       NotAnOption("kl6_gt_1000", "\xE9\x99\xBD\xE6\x80\xA7")},
      {"\xE8\xA1\x80\xE6\xB8\x85KL-6\xE5\x80\xA4", "\">1,000U/ml\"", Male45("5")},
      {"KL-6", "\xE9\x99\xBD\xE6\x80\xA7", NotAnOption("kl6_gt_1000", "\xE9\x99\xBD\xE6\x80\xA7")},
      {"KL-6", "1", Male45("5")},
      {"\xE8\xA1\x93\xE5\xBC\x8F",
       "\xE5\x8C\xBA\xE5\x9F\x9F\xE5\x88\x87\xE9\x99\xA4\xE4\xBB\xA5\xE4\xB8\x8A", Male45("7")},
      {"\xE8\xA1\x93\xE5\xBC\x8F", "\xE9\x83\xA8\xE5\x88\x86\xE5\x88\x87\xE9\x99\xA4", Male45("3")},
      {"\xE8\xA1\x93\xE5\xBC\x8F", "\xE6\x9C\x89\xE3\x82\x8A",
       NotAnOption("surgery", "\xE6\x9C\x89\xE3\x82\x8A")},
      {"\xE8\xA1\x93\xE5\xBC\x8F", "\xE3\x81\x82\xE3\x82\x8A",
       Male45("7")},  // the words read before the marks, as before
      {"procedure", "\xE5\x8C\xBA\xE5\x9F\x9F\xE5\x88\x87\xE9\x99\xA4\xE4\xBB\xA5\xE4\xB8\x8A",
       Male45("7")},
      {"procedure", "Checked", NotAnOption("surgery", "Checked")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column + " " + c.cell);
    const std::string header = "sex,age,height,vc," + c.column;
    EXPECT_EQ(
        Batch(header + "\nM,45,170,4000," + c.cell + "\n", 0, 1 << 16, OutputEncoding::Utf8).out,
        Rows({header + "," + kResults, "M,45,170,4000," + c.cell + "," + c.result}));
  }
  // The sex asks no yes/no question: a mark is no sex.
  EXPECT_EQ(Batch("sex,age,height,vc\n\xE2\x97\x8B,45,170,4000\n").out,
            Rows({"sex,age,height,vc," + kResults,
                  "\xE2\x97\x8B,45,170,4000,,," + kNoResults.substr(2) +
                      "\"sex '\xE2\x97\x8B' is not M, F, male, female, \xE7\x94\xB7, \xE5\xA5\xB3, "
                      "\xE7\x94\xB7\xE6\x80\xA7, \xE5\xA5\xB3\xE6\x80\xA7, 1 or 0\""}));
}

// With ';' between the fields (R's write.csv2, pandas' decimal=','), a comma is the decimal mark
// and never a thousands separator; a point still is one. The output keeps that convention: ';'
// between the cells, a decimal comma in every number the batch writes, the input's cells as given,
// quoted only where they hold a ';' (or a quote or a line break).
TEST(BatchColumns, SemicolonsMakeTheCommaADecimalMark) {
  const Outcome outcome = Batch(
      "id;sex;age;height;vc;steroid;note\n"
      "A1;M;45;170,0;4000;1,0;\"a;b\"\n"
      "A2;M;45,0;170.0;4000;0;\"c,d\"\n"
      "A3;M;45;170;4,000;0;\n"
      "A4;M;45;170;4000,0,0;0;\n"
      "A5;M;45;170;4.000,0;0;\n"
      "A6;F;70;155;2000;0;\n");
  const std::string noVc = "3;Low;4395,4;;;4357,0;;;3840,3;;;3638,8;;";
  EXPECT_EQ(outcome.out,
            kMark + Rows({"id;sex;age;height;vc;steroid;note;" + kSemicolonResults,
                          "A1;M;45;170,0;4000;1,0;\"a;b\";6" + kSemicolonMale45.substr(1),
                          "A2;M;45,0;170.0;4000;0;c,d;" + kSemicolonMale45,
                          "A3;M;45;170;4,000;0;;" + noVc + kVcMessage,
                          "A4;M;45;170;4000,0,0;0;;" + noVc + "vc '4000,0,0' is not a number",
                          "A5;M;45;170;4.000,0;0;;" + noVc + "vc '4.000,0' is not a number",
                          "A6;F;70;155;2000;0;;0;Low;2675,4;74,8;0;2522,0;79,3;0;2280,1;87,7;1;"
                          "2164,6;-2,25;"},
                         ';'));
}

// A title above the header (a sheet's heading, a row of bare commas) stops the run with the row
// where a header is; --header-row reads it there and leaves the rows above it out. The lines of
// the summary are still counted from the top of the file.
TEST(BatchColumns, AHeaderBelowATitle) {
  const std::string in =
      "\xE8\xA1\x93\xE5\x89\x8D\xE8\xA9\x95\xE4\xBE\xA1 "
      "2024,,,,\n,,,,\nid,sex,age,height,vc\nA1,M,45,170,4000\nA2,M,96,170,4000\n";
  const std::string noSex =
      "no 'sex' column (or \xE6\x80\xA7\xE5\x88\xA5): every equation needs the sex; read with "
      "commas (tabs and "
      "semicolons give none either), the header has 5 columns: ";
  const Outcome title = Batch(in);
  EXPECT_EQ(title.exitCode, 2);
  EXPECT_EQ(title.out, "");
  EXPECT_EQ(title.message, noSex +
                               "'\xE8\xA1\x93\xE5\x89\x8D\xE8\xA9\x95\xE4\xBE\xA1 2024', '', '', "
                               "'', ''; row 3 reads as a header: "
                               "--header-row 3 reads it there");
  BatchOptions options = ZeroWhereNoFactorColumn();
  options.headerRow = 2;
  EXPECT_EQ(BatchWith(in, options).message,
            noSex + "'', '', '', '', ''; row 3 reads as a header: --header-row 3 reads it there");
  options.headerRow = 3;
  const Outcome read = BatchWith(in, options);
  EXPECT_EQ(read.exitCode, 1);
  EXPECT_EQ(read.out, Rows({"id,sex,age,height,vc," + kResults, "A1,M,45,170,4000," + kMale45,
                            "A2,M,96,170,4000,3,Low," + kNoResults.substr(2) + kAgeMessage}));
  EXPECT_EQ(read.summary.rows, 2);
  ASSERT_EQ(read.summary.topReasons.size(), 1u);
  EXPECT_EQ(read.summary.topReasons[0].firstLine, 5);
  options.headerRow = 2;
  EXPECT_EQ(BatchWith("Kohorte\nid;sex;age;height;vc\nA1;M;45;170;4000\n", options).out,
            kMark + Rows({"id;sex;age;height;vc;" + kSemicolonResults,
                          "A1;M;45;170;4000;" + kSemicolonMale45},
                         ';'));
  options.headerRow = 9;
  EXPECT_EQ(BatchWith(in, options).message,
            "the input ends before row 9, the header's (--header-row)");
}

// A run on its own output, whose header ends with the whole block of result columns, replaces
// them rather than adding a second block (which pandas and R would read as score.1 and
// jrs2014_pct.1 beside the stale ones): the same bytes as the first run (a row of bare
// separators as wide as there), whatever the old cells held since, and a line that says so.
TEST(BatchColumns, ARunOnItsOwnOutputReplacesItsResults) {
  struct Case {
    std::string in;
    std::string score, edited;  // a row's cells from its note to its band, and an edit of them
  };
  // The output of a ';' input, decimal commas and all, is read back as that input was.
  const std::vector<Case> cases = {
      {"id,sex,age,height,vc,note\nA1,M,45,170,4000,\"a, b\"\nA2,M,96,170,4000,\n,,,,,\n"
       "A3,M,91,165,3000,x\n",
       "\"a, b\",3,Low,", "\"a, b\",9,Mid,"},
      {"id;sex;age;height;vc;note\nA1;M;45,0;170,0;4000,0;\"a; b\"\nA2;M;96;170;4000;\n;;;;;\n"
       "A3;M;91;165,0;3000;x,y\n",
       "\"a; b\";3;Low;", "\"a; b\";9;Mid;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Outcome first = Batch(c.in);
    ASSERT_EQ(first.exitCode, 1);
    EXPECT_EQ(first.summary.earlierResults, "");
    ASSERT_EQ(first.summary.rowsWithError, 1);  // A2, who is 96
    std::string edited = first.out;
    ASSERT_NE(edited.find(c.score), std::string::npos);
    edited.replace(edited.find(c.score), c.score.size(), c.edited);
    for (const std::string& again : {first.out, edited}) {
      for (const std::size_t threads : {std::size_t{0}, std::size_t{3}}) {
        const Outcome second = Batch(again, threads);
        EXPECT_EQ(second.exitCode, 1);
        EXPECT_EQ(second.summary.rowsWithError, 1);
        EXPECT_EQ(second.out, first.out);
        EXPECT_EQ(second.summary.earlierResults,
                  "the last 15 columns are the results of an earlier run (score to not_computed): "
                  "this run's results replace them");
      }
    }
  }
}

TEST(BatchColumns, UsageErrors) {
  struct Case {
    std::string in;
    BatchOptions options;
    std::string message;
  };
  const std::string resultName =
      "', as a result column of the batch: rename it (the results of an earlier run are "
      "replaced only as the whole block of result columns at the end of the header)";
  const std::string header = "sex,age,height,vc,steroid\nM,45,170,4000,1\n";
  const std::vector<Case> cases = {
      {"id,sex,score\nA,M,3\n", ZeroWhereNoFactorColumn(), "column 3 is named 'score" + resultName},
      {"sex,error,age\n", ZeroWhereNoFactorColumn(), "column 2 is named 'error" + resultName},
      {"sex,score,band\n", ZeroWhereNoFactorColumn(), "column 2 is named 'score" + resultName},
      {"sex," + kResults + ",note\n", ZeroWhereNoFactorColumn(),
       "column 2 is named 'score" + resultName},
      {header, WithColumn("steroid", "nosuch"),
       "--column steroid=nosuch: no such column (the header has 5 columns: 'sex', 'age', "
       "'height', 'vc', 'steroid')"},
      {"sex,x,X\n", WithColumn("steroid", "x"), "--column steroid=x names two columns (2 and 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const Outcome outcome = BatchWith(c.in, c.options);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.message, c.message);
  }
}

}  // namespace
}  // namespace quindo
