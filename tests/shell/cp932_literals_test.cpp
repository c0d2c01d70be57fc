// Every cp932 text the program stores is compared with its Japanese reading, converted from
// UTF-8 at test time by the platform's own conversion (glibc's iconv on Linux, the system's code
// page 932 tables on Windows), so that a mistyped escape byte cannot go unnoticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "shell/texts.h"
#include "input/field_rules.h"
#include "platform/text_encoding.h"
#include "risk/risk_model.h"

namespace quindo {
namespace {

// The cp932 bytes of a UTF-8 text, or nothing when a character has no cp932 form (the
// conversion writes "?" for it, which then does not read back as the original).
std::optional<std::string> Cp932FromUtf8(std::string_view utf8) {
  std::string cp932 = Utf8ToCp932(utf8);
  if (Cp932ToUtf8(cp932) != utf8) return std::nullopt;
  return cp932;
}

struct Literal {
  const char* name;
  std::string_view stored;
  std::string_view utf8;
};

void ExpectSameBytes(const Literal& literal) {
  const std::optional<std::string> expected = Cp932FromUtf8(literal.utf8);
  ASSERT_TRUE(expected.has_value()) << literal.name << ": cp932 cannot hold " << literal.utf8;
  EXPECT_EQ(literal.stored, *expected) << literal.name << " should read " << literal.utf8;
}

// The helper itself: a known conversion, and a character cp932 cannot hold.
TEST(Cp932Literals, ConversionWorksAsExpected) {
  EXPECT_EQ(Cp932FromUtf8("\xE5\xB9\xB4 A"), std::optional<std::string>("\x94\x4E A"));  // 年 A
  EXPECT_EQ(Cp932FromUtf8("\xF0\x9F\x98\x80"), std::nullopt);                            // an emoji
}

TEST(Cp932Literals, FactorCaptionsAndLabels) {
  const RiskFactorTable table = MakeRiskFactorTable();
  const auto& f = table.factors;
  const Literal literals[] = {
      {"caption 1", f[0].caption, "性別"},
      {"caption 2", f[1].caption, "ステロイド使用の既往"},
      {"caption 3", f[2].caption, "急性増悪の既往"},
      {"caption 4", f[3].caption, "術前％VC"},
      {"caption 5", f[4].caption, "UIP/IPF"},
      {"caption 6", f[5].caption, "血清KL-6値"},
      {"caption 7", f[6].caption, "術式"},
      {"label 1/0", f[0].optionLabel[0], "0 : 女性"},
      {"label 1/1", f[0].optionLabel[1], "3 : 男性"},
      {"label 2/0", f[1].optionLabel[0], "0 : なし"},
      {"label 2/1", f[1].optionLabel[1], "3 : あり"},
      {"label 3/0", f[2].optionLabel[0], "0 : なし"},
      {"label 3/1", f[2].optionLabel[1], "5 : あり"},
      {"label 4/0", f[3].optionLabel[0], "0 : >80%"},
      {"label 4/1", f[3].optionLabel[1], "1 : ≦80%"},
      {"label 5/0", f[4].optionLabel[0], "0 : なし"},
      {"label 5/1", f[4].optionLabel[1], "4 : あり"},
      {"label 6/0", f[5].optionLabel[0], "0 : ≦1,000U/ml"},
      {"label 6/1", f[5].optionLabel[1], "2 : >1,000U/ml"},
      {"label 7/0", f[6].optionLabel[0], "0 : 部分切除"},
      {"label 7/1", f[6].optionLabel[1], "4 : 区域切除以上"},
  };
  for (const Literal& literal : literals) ExpectSameBytes(literal);
}

// The byte lengths the panel draws with; "≦" is two bytes, the "%" of the labels one.
TEST(Cp932Literals, LabelByteLengths) {
  const RiskFactorTable table = MakeRiskFactorTable();
  const std::size_t lengths[kFactorCount][2] = {{8, 8}, {8, 8},   {8, 8},  {8, 9},
                                                {8, 8}, {15, 14}, {12, 16}};
  for (std::size_t i = 0; i < table.factors.size(); ++i) {
    EXPECT_EQ(table.factors[i].optionLabel[0].size(), lengths[i][0]) << "factor " << i + 1;
    EXPECT_EQ(table.factors[i].optionLabel[1].size(), lengths[i][1]) << "factor " << i + 1;
  }
}

// The full-width "％" of the caption and the "≦" of the labels, byte for byte.
TEST(Cp932Literals, FullWidthPercentAndLessOrEqual) {
  const RiskFactorTable table = MakeRiskFactorTable();
  EXPECT_NE(table.factors[3].caption.find("\x81\x93"), std::string_view::npos);
  EXPECT_EQ(table.factors[3].optionLabel[1].substr(4, 2), "\x81\x85");
  EXPECT_EQ(table.factors[5].optionLabel[0].substr(4, 2), "\x81\x85");
}

TEST(Cp932Literals, FieldMessagesAndCaptions) {
  const FieldRule& age = RuleFor(MeasurementField::Age);
  const FieldRule& height = RuleFor(MeasurementField::Height);
  const FieldRule& vc = RuleFor(MeasurementField::Vc);
  const Literal literals[] = {
      {"age message", age.message, "17-95才です"},
      {"age caption", age.caption, "年齢"},
      {"height message", height.message, "100-272cmです"},
      {"height caption", height.caption, "身長"},
      {"VC message", vc.message, "1000-15000 です"},
      {"VC caption", vc.caption, "VC"},
  };
  for (const Literal& literal : literals) ExpectSameBytes(literal);
}

// Every text of the table by id, the labels it takes from the fields' rules included: a text
// with a reading reads as it, one without is ASCII and reads as itself.
TEST(Cp932Literals, TableOfTexts) {
  for (const ProgramText& text : kJapaneseTexts) {
    const std::string name = "text " + std::to_string(static_cast<int>(text.id));
    if (text.reading.empty()) {
      EXPECT_FALSE(text.cp932.empty()) << name;
      EXPECT_TRUE(std::all_of(text.cp932.begin(), text.cp932.end(),
                              [](char c) { return c >= 0x20 && c < 0x7F; }))
          << name << " has no reading but is not printable ASCII";
    } else {
      ExpectSameBytes({name.c_str(), text.cp932, text.reading});
    }
  }
  ExpectSameBytes({"kControlFontFace", kControlFontFace, "ＭＳ Ｐゴシック"});
}

}  // namespace
}  // namespace quindo
