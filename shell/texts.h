// The program's texts by id, one table: the window's and its controls', its messages' and the
// chart record's, as cp932 bytes with the Japanese reading beside each. Looked up by Text(id);
// the factor rows' texts and the fields' range messages stay in their tables in risk/ and input/.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "input/field_rules.h"

namespace quindo {

enum class TextId {
  // The window's title; also the first line of the reports and of the chart record, and what
  // --version prints first.
  WindowTitle,
  // What the three fields show at start-up and after a reset.
  AgeFieldInitial,
  HeightFieldInitial,
  VcFieldInitial,
  // The labels beside the fields (the fields' own, from input/).
  AgeLabel,
  HeightLabel,
  VcLabel,
  VcCalcButton,
  // The item of the window's right-click menu, also the caption of the box that says the record
  // could not be put on the clipboard (another program held it).
  CopyResultMenu,
  CopyFailed,
  // The words of the chart record and the text report.
  RecordRiskHeading,
  RecordTotal,
  RecordBox,
  RecordTextColour,
  RecordVcHeading,
  RecordAge,
  RecordHeight,
  RecordVc,
  RecordYears,
  RecordCm,
  RecordCc,
  RecordNotGiven,
  RecordFieldShows,
  RecordNoResult,
  RecordLimitsNotComputed,
  RecordLowerLimit,
  RecordMl,
  RecordZScore,
};

inline constexpr std::size_t kTextCount = static_cast<std::size_t>(TextId::RecordZScore) + 1;

struct ProgramText {
  TextId id;
  std::string_view cp932;
  // UTF-8, what the bytes read as; left out of an ASCII text, which reads as itself.
  std::string_view reading = {};
};

// In the order of TextId.
inline constexpr std::array<ProgramText, kTextCount> kJapaneseTexts = {{
    {TextId::WindowTitle, "Quindo ver.3"},
    {TextId::AgeFieldInitial, "**"},
    {TextId::HeightFieldInitial, "***"},
    {TextId::VcFieldInitial, "***"},
    {TextId::AgeLabel, FieldLabel(MeasurementField::Age), "年齢"},
    {TextId::HeightLabel, FieldLabel(MeasurementField::Height), "身長(cm)"},
    {TextId::VcLabel, FieldLabel(MeasurementField::Vc), "ＶＣ(cc)"},
    {TextId::VcCalcButton, "%VC \x8C\x76\x8E\x5A  \x81\xA8 ", "%VC 計算  → "},
    {TextId::CopyResultMenu, "\x8C\x8B\x89\xCA\x82\xF0\x83\x52\x83\x73\x81\x5B", "結果をコピー"},
    {TextId::CopyFailed,
     "\x8C\x8B\x89\xCA\x82\xF0\x83\x52\x83\x73\x81\x5B\x82\xC5\x82\xAB\x82\xDC\x82\xB9"
     "\x82\xF1\x82\xC5\x82\xB5\x82\xBD",
     "結果をコピーできませんでした"},
    {TextId::RecordRiskHeading, "Risk of a postoperative acute exacerbation"},
    {TextId::RecordTotal, "Total"},
    {TextId::RecordBox, "box"},
    {TextId::RecordTextColour, "text"},
    {TextId::RecordVcHeading, "%VC"},
    {TextId::RecordAge, "age"},
    {TextId::RecordHeight, "height"},
    {TextId::RecordVc, "VC"},
    {TextId::RecordYears, "y"},
    {TextId::RecordCm, "cm"},
    {TextId::RecordCc, "cc"},
    {TextId::RecordNotGiven, "not given"},
    {TextId::RecordFieldShows, "the field shows"},
    {TextId::RecordNoResult, "no result: age, height and VC are not all given and accepted"},
    {TextId::RecordLimitsNotComputed, "JRS2014 lower limit of normal and z-score: not computed"},
    {TextId::RecordLowerLimit, "JRS2014 lower limit of normal"},
    {TextId::RecordMl, "mL"},
    {TextId::RecordZScore, "z-score"},
}};

constexpr bool TextsInIdOrder() {
  for (std::size_t i = 0; i < kJapaneseTexts.size(); ++i) {
    if (kJapaneseTexts[i].id != static_cast<TextId>(i)) return false;
  }
  return true;
}
static_assert(TextsInIdOrder(), "every text stands once, at its id's place");

// The text of an id, cp932.
constexpr std::string_view Text(TextId id) {
  return kJapaneseTexts[static_cast<std::size_t>(id)].cp932;
}

// Names that are no text for the user: the window class, the single-instance guard's object and
// the face asked for the controls' font.
inline constexpr const char* kWindowClassName = "NORMAL0";
inline constexpr const char* kGuardObjectName = "AppName";
inline constexpr std::string_view kControlFontFace =
    "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ Ｐゴシック

}  // namespace quindo
