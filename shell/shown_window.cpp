#include "shell/shown_window.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "shell/texts.h"
#include "numtext/numtext.h"
#include "vc/vc_text.h"

namespace quindo {
namespace {

std::string Padded(std::string_view text, std::size_t width) {
  // Terminal columns: one per cp932 byte (a double-byte character is two columns wide).
  return std::string(text) + std::string(text.size() < width ? width - text.size() : 1, ' ');
}

std::string TwoDigits(int v) {
  const int d = v % 100;
  return {static_cast<char>('0' + d / 10), static_cast<char>('0' + d % 10)};
}

std::string TextOf(TextId id) { return std::string(Text(id)); }

struct NamedColour {
  std::uint32_t colour;
  std::string_view name;
};

constexpr std::array<NamedColour, 4> kTextColourNames = {{
    {palette::kRed, "red"},
    {palette::kBlue, "blue"},
    {palette::kBlack, "black"},
    {palette::kWhite, "white"},
}};
constexpr std::array<NamedColour, 3> kBoxColourNames = {{
    {palette::kCyan, "cyan"},
    {palette::kYellow, "yellow"},
    {palette::kRed, "red"},
}};

template <std::size_t N>
std::string NameIn(const std::array<NamedColour, N>& names, std::uint32_t colour) {
  for (const NamedColour& named : names) {
    if (named.colour == colour) return std::string(named.name);
  }
  return "other";
}

}  // namespace

std::string ColourName(COLORREF colour) { return NameIn(kTextColourNames, colour); }

std::string BoxName(COLORREF colour) { return NameIn(kBoxColourNames, colour); }

std::string MeasurementText(const WindowDisplay& shown, MeasurementField field) {
  const auto i = static_cast<std::size_t>(field);
  const Measurements& m = shown.measurements;
  if (!shown.accepted[i]) {
    return TextOf(TextId::RecordNotGiven) + " (" + TextOf(TextId::RecordFieldShows) + " \"" +
           shown.fieldTexts[i] + "\")";
  }
  switch (field) {
    case MeasurementField::Age:
      return NumberToText(m.age) + " " + TextOf(TextId::RecordYears);
    case MeasurementField::Height:
      return NumberToText(m.height) + " " + TextOf(TextId::RecordCm);
    case MeasurementField::Vc:
      break;
  }
  return NumberToText(m.vc) + " " + TextOf(TextId::RecordCc);
}

std::string TextReportBody(const WindowDisplay& shown) {
  constexpr std::size_t kCaptionWidth = 22;
  constexpr std::size_t kLabelWidth = 18;
  std::string out = "\n" + TextOf(TextId::RecordRiskHeading) + "\n";
  for (const DisplayRow& row : shown.rows) {
    out += "  " + Padded(row.caption, kCaptionWidth) + Padded(row.label, kLabelWidth) +
           ColourName(row.colour) + "\n";
  }
  const DisplayTotal& total = shown.total;
  out += "  " + Padded(Text(TextId::RecordTotal), kCaptionWidth) + Padded(total.text, kLabelWidth) +
         std::string(ScoreBandName(total.band)) + " (" + BoxName(total.boxColour) + " " +
         TextOf(TextId::RecordBox) + ", " + ColourName(total.textColour) + " " +
         TextOf(TextId::RecordTextColour) + ")\n\n";
  out += TextOf(TextId::RecordVcHeading) + "  " + TextOf(TextId::RecordAge) + " " +
         MeasurementText(shown, MeasurementField::Age) + "  " + TextOf(TextId::RecordHeight) + " " +
         MeasurementText(shown, MeasurementField::Height) + "  " + TextOf(TextId::RecordVc) + " " +
         MeasurementText(shown, MeasurementField::Vc) + "\n";
  if (!shown.lines) return out + "  " + TextOf(TextId::RecordNoResult) + "\n";
  for (const VcLineText& line : *shown.lines) {
    out += line.computed
               ? line.percentText + line.volumeText + "  " + ColourName(line.percentColour)
               : line.markText;
    out += "\n";
  }
  const Jrs2014Limits& limits = shown.limits;
  if (!limits.lln) return out + "  " + TextOf(TextId::RecordLimitsNotComputed) + "\n";
  out += "  " + TextOf(TextId::RecordLowerLimit) + " " + FormatFixed(*limits.lln, 1) + " " +
         TextOf(TextId::RecordMl);
  if (limits.z) out += ", " + TextOf(TextId::RecordZScore) + " " + FormatFixed(*limits.z, 2);
  return out + "\n";
}

std::string ResultRecordText(const SYSTEMTIME& now) {
  const std::string stamp = NumberToText(now.wYear) + "-" + TwoDigits(now.wMonth) + "-" +
                            TwoDigits(now.wDay) + " " + TwoDigits(now.wHour) + ":" +
                            TwoDigits(now.wMinute);
  return std::string(Text(TextId::WindowTitle)) + "  " + stamp + "\n" +
         TextReportBody(WindowDisplayOfState());
}

}  // namespace quindo
