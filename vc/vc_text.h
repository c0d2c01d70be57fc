// The texts and colours of the %VC result lines, one for each equation, worked out from the
// measurements and the predictions, so that drawing them is only a matter of putting the texts on
// the surface, and the palette of the window's colours. Pure functions; nothing here draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vc/vc_predictions.h"

namespace quindo {

// v rounded half up at the digit after the k-th decimal (k >= 1): from kept = floor(v x 10^k) and
// that digit of floor(v x 10^(k+1)), (kept + carry) / 10^k, so a tie goes toward +infinity (-1.235
// gives -1.23). A value whose next digit lies at 2^53 or beyond comes back unchanged.
double RoundHalfUp(double v, int k);

// v rounded half up to k decimals (k = 0 truncates: floor(v) with no point), written by
// NumberToText and filled out with zeros to k decimals (the fill reaches at least four, so a k
// above 4 may show fewer). k is taken as 0 to 255. A value whose next digit lies at 2^53 or
// beyond is written as it is, a text that NumberToText writes in exponent form is returned
// whole, and non-finite values give "inf", "-inf" or "nan".
std::string FormatFixed(double v, int k);

// FormatFixed of each of the n values, values[j] with decimals[j] decimals, into texts[0..n):
// the same texts, their numbers made side by side (NumberToTexts).
void FormatFixedTexts(const double* values, const int* decimals, std::size_t n, std::string* texts);

// The %VC: (vc x 100) / prediction, in that order of operations.
double PercentOf(double vc, double prediction);

// The %VC (PercentOf) with k decimals right-aligned in a field of k + 5 characters;
// a longer number is shown whole. Empty text for a prediction of 0.
std::string FormatPercentField(double vc, double prediction, int k);

// Every colour the window draws in, each named once (COLORREF: 0x00BBGGRR). The panel, the
// result lines and the names the reports give colours all take them from here.
namespace palette {
inline constexpr std::uint32_t kRed = 0x000000FF;
inline constexpr std::uint32_t kBlue = 0x00FF0000;
inline constexpr std::uint32_t kBlack = 0x00000000;
inline constexpr std::uint32_t kWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kCyan = 0x00FFFF00;
inline constexpr std::uint32_t kYellow = 0x0000FFFF;
inline constexpr std::uint32_t kPanelGrey = 0x00F5F5F5;
}  // namespace palette

inline constexpr std::uint32_t kVcBlue = palette::kBlue;    // ratio above 0.8
inline constexpr std::uint32_t kVcRed = palette::kRed;      // ratio 0.8 or less
inline constexpr std::uint32_t kVcBlack = palette::kBlack;  // volume texts and marks

// The colour rule of a result line: blue when vc / prediction is above 0.8.
bool AboveEightyPercent(double vc, double prediction);

struct VcLineText {
  std::size_t equation = 0;  // its row of kVcEquations
  std::string_view name;     // the equation's: "JRS2014", "JRS2001", "Baldwin"
  bool computed = false;     // prediction above 0
  // When computed: the percent text in percentColour, then the volume text in black.
  std::string percentText;  // FormatPercentField(vc, prediction, 1) + " %  "
  std::uint32_t percentColour = kVcRed;
  std::string volumeText;  // FormatFixed(prediction, 0) + " : " + name
  // When not computed: the mark text ("  *** (JRS2014)") in black.
  std::string markText;
};

// A line for each equation, in the order of kVcEquations.
using VcResultLineTexts = std::array<VcLineText, kVcEquationCount>;
VcResultLineTexts VcResultLines(const Measurements& m, const VcPredictions& p);

}  // namespace quindo
