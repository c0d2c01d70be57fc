#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "vc/spline_table.h"

namespace quindo {
namespace {

SplineTable LoadedTable() {
  SplineTable table;
  LoadSplineTable(table);
  return table;
}

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

TEST(SplineRowTexts, RunFromAge17To95WithSevenFieldsEach) {
  EXPECT_EQ(SplineRowTexts.front(),
            "17;-1300.4307;-1874.3282;-1271.9682;-1433.6989;-1029.9694;-1304.1073");
  EXPECT_EQ(SplineRowTexts.back(), "95;-1510.0745;0;-1773.7764;0;0;0");
  for (std::size_t i = 0; i < SplineRowTexts.size(); ++i) {
    const std::string_view text = SplineRowTexts[i];
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(text.substr(0, text.find(';')), std::to_string(17 + i));
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 6);
    EXPECT_EQ(text.find(' '), std::string_view::npos);
    EXPECT_NE(text.back(), ';');
  }
}

// Cells spread over the table, including the ones the equations read at their age limits, the
// only value written without a point and the "0" cells. A cell reads as TextToNumber's
// digit-by-digit sum, which for some texts lies one unit in the last place off the nearest double.
TEST(SplineTable, LoadedCellsHoldTheirTextAndReadAsItsValue) {
  const SplineTable table = LoadedTable();
  struct Case {
    int row;
    int column;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {17, 1, "-1300.4307", -1300.4307000000001},
      {17, 5, "-1029.9694", -1029.9694},
      {17, 6, "-1304.1073", -1304.1073},
      {29, 2, "0.0827", 0.08270000000000001},
      {36, 4, "0.1494", 0.14940000000000003},
      {45, 5, "310.8997", 310.8997},
      {60, 6, "183.8014", 183.80140000000003},
      {72, 5, "-187", -187},
      {90, 5, "-1606.5942", -1606.5941999999998},
      {91, 5, "0", 0},
      {93, 6, "-1984.1597", -1984.1597},
      {94, 2, "0", 0},
      {94, 6, "0", 0},
      {95, 1, "-1510.0745", -1510.0745},
      {95, 3, "-1773.7764", -1773.7764},
      {95, 6, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell (" << c.row << ", " << c.column << ")");
    EXPECT_EQ(table.cells[c.row][c.column], c.text);
    EXPECT_EQ(Bits(SplineCell(table, c.row, c.column)), Bits(c.value));
  }
}

TEST(SplineTable, ColumnZeroAndRowsBelow17StayEmpty) {
  const SplineTable table = LoadedTable();
  for (int row = 0; row < kSplineRowCount; ++row) {
    for (int column = 0; column < kSplineColumnCount; ++column) {
      const bool loaded = row >= 17 && column >= 1;
      SCOPED_TRACE(testing::Message() << "cell (" << row << ", " << column << ")");
      EXPECT_EQ(table.cells[row][column].empty(), !loaded);
      if (!loaded) {
        EXPECT_EQ(Bits(SplineCell(table, row, column)), Bits(0.0));
      }
    }
  }
}

TEST(SplineTable, ReadsOutsideTheTableGiveZero) {
  const SplineTable table = LoadedTable();
  EXPECT_EQ(SplineCell(table, -1, 5), 0);
  EXPECT_EQ(SplineCell(table, 96, 5), 0);
  EXPECT_EQ(SplineCell(table, 1000000, 5), 0);
  EXPECT_EQ(SplineCell(table, 50, -1), 0);
  EXPECT_EQ(SplineCell(table, 50, 7), 0);
}

TEST(ParseSplineRow, FewerFieldsRepeatTheLastField) {
  struct Case {
    const char* text;
    std::array<const char*, 6> cells;
  };
  const Case cases[] = {
      {"20;1;2", {"1", "2", "2", "2", "2", "2"}},
      {"20;7", {"7", "7", "7", "7", "7", "7"}},
      {"20;1;2;3;4;5", {"1", "2", "3", "4", "5", "5"}},
      {"20;", {"", "", "", "", "", ""}},
      {"20;1;;3", {"1", "", "3", "3", "3", "3"}},
      // Fields are stored as written: blanks, empty fields and surplus fields included.
      {"20; 2 ;x;;4;5;6;7", {" 2 ", "x", "", "4", "5", "6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SplineTable table;
    table.cells[20][0] = "kept";
    ParseSplineRow(table, c.text);
    EXPECT_EQ(table.cells[20][0], "kept");
    for (int column = 1; column < kSplineColumnCount; ++column) {
      EXPECT_EQ(table.cells[20][column], c.cells[column - 1]) << "column " << column;
    }
  }
  SplineTable table;
  ParseSplineRow(table, "30;1;2");
  EXPECT_EQ(SplineCell(table, 30, 6), 2);
}

TEST(ParseSplineRow, RowIsTheIntegerPartOfTheFirstField) {
  struct Case {
    const char* text;
    int row;
  };
  const Case cases[] = {
      {"20.9;1;2;3;4;5;6", 20}, {"0;1;2;3;4;5;6", 0},    {"95.99;1;2;3;4;5;6", 95},
      {"-0.5;1;2;3;4;5;6", 0},  {" 42;1;2;3;4;5;6", 42}, {"&H1F;1;2;3;4;5;6", 31},
      {"abc;1;2;3;4;5;6", 0},   {";1;2;3;4;5;6", 0},     {"-0.99;1;2;3;4;5;6", 0},
      {"1e400;1;2;3;4;5;6", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SplineTable table;
    ParseSplineRow(table, c.text);
    SplineTable expected;
    expected.cells[c.row] = {"", "1", "2", "3", "4", "5", "6"};
    EXPECT_EQ(table.cells, expected.cells);
  }
}

// A loaded table stays exactly as it was after texts that name no row of the table, after
// texts with no separator, and only the named row changes otherwise.
TEST(ParseSplineRow, IgnoresRowsOutsideTheTableAndTextsWithoutSeparator) {
  const SplineTable loaded = LoadedTable();
  const std::string hugeRow = "1" + std::string(400, '0') + ";1;2;3;4;5;6";  // sums to infinity
  const std::string ignored[] = {
      "96;1;2;3;4;5;6",
      "-1;1;2;3;4;5;6",
      "-1.5;1",
      "96.5;1",
      "2147483648;1;2",
      "-2147483649;1;2",
      "99999999999999999999;1;2",
      "-" + hugeRow,
      "&H60;1;2",
      hugeRow,
      "",
      "20",
      "45",
      "45 1 2 3 4 5 6",
  };
  for (const std::string& text : ignored) {
    SCOPED_TRACE(text.substr(0, 40));
    SplineTable table = loaded;
    ParseSplineRow(table, text);
    EXPECT_EQ(table.cells, loaded.cells);
  }

  SplineTable table = loaded;
  ParseSplineRow(table, "45;1;2;3;4;5;6");
  for (int row = 0; row < kSplineRowCount; ++row) {
    if (row != 45) {
      EXPECT_EQ(table.cells[row], loaded.cells[row]) << "row " << row;
    }
  }
  EXPECT_EQ(table.cells[45][5], "5");
}

}  // namespace
}  // namespace quindo
