#include "vc/vc_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "numtext/numtext.h"

namespace quindo {
namespace {

constexpr double kTwoTo53 = 9007199254740992.0;  // every whole number up to 2^53 is a double
constexpr int kMaxDecimals = 255;

double PowerOfTen(int k) {
  double p = 1;
  for (int i = 0; i < k; ++i) p *= 10;  // exact up to 10^22
  return p;
}

}  // namespace

double RoundHalfUp(double v, int k) {
  const double scale = PowerOfTen(k);
  const double next = std::floor(v * (scale * 10));
  // Beyond 2^53 the scaled value has no digit after the k-th decimal: nothing to round.
  if (!(std::fabs(next) < kTwoTo53)) return v;
  const double kept = std::floor(v * scale);
  const double digit = next - 10 * kept;
  const double carry = std::floor((digit + 5) / 10);
  return (kept + carry) / scale;
}

namespace {

// The number FormatFixed writes for a finite v with k decimals (k in 0..255).
double ShownNumber(double v, int k) { return k == 0 ? std::floor(v) : RoundHalfUp(v, k); }

// NumberToText's text of ShownNumber, filled out to k decimals as FormatFixed says.
std::string FilledOut(std::string s, int k) {
  if (k == 0) return s;
  if (s.find('e') != std::string::npos) return s;  // exponent form: its digits are not decimals
  std::size_t point = s.find('.');
  if (point == std::string::npos) {
    point = s.size();
    s += ".0000";
  } else {
    s += "000";
  }
  s.resize(std::min(point + 1 + static_cast<std::size_t>(k), s.size()));
  return s;
}

// The text of a value that is not finite: "nan", "inf" or "-inf".
std::string NotFiniteText(double v) {
  if (std::isnan(v)) return "nan";
  return v < 0 ? "-inf" : "inf";
}

}  // namespace

std::string FormatFixed(double v, int k) {
  if (!std::isfinite(v)) return NotFiniteText(v);
  k = std::clamp(k, 0, kMaxDecimals);
  return FilledOut(NumberToText(ShownNumber(v, k)), k);
}

void FormatFixedTexts(const double* values, const int* decimals, std::size_t n,
                      std::string* texts) {
  constexpr std::size_t kGroup = 8;
  for (std::size_t first = 0; first < n; first += kGroup) {
    const std::size_t count = std::min(kGroup, n - first);
    std::array<double, kGroup> shown{};
    std::array<int, kGroup> k{};
    for (std::size_t j = 0; j < count; ++j) {
      k[j] = std::clamp(decimals[first + j], 0, kMaxDecimals);
      const double v = values[first + j];
      shown[j] = std::isfinite(v) ? ShownNumber(v, k[j]) : 0;
    }
    NumberToTexts(shown.data(), count, texts + first);
    for (std::size_t j = 0; j < count; ++j) {
      const double v = values[first + j];
      texts[first + j] =
          std::isfinite(v) ? FilledOut(std::move(texts[first + j]), k[j]) : NotFiniteText(v);
    }
  }
}

double PercentOf(double vc, double prediction) { return (vc * 100) / prediction; }

std::string FormatPercentField(double vc, double prediction, int k) {
  if (prediction == 0) return "";
  const std::string number = FormatFixed(PercentOf(vc, prediction), k);
  const std::size_t width = static_cast<std::size_t>(std::clamp(k, 0, kMaxDecimals)) + 5;
  if (number.size() >= width) return number;  // too wide for the field: shown whole
  const std::string padded = "    " + number;
  return padded.substr(padded.size() - std::min(width, padded.size()));
}

bool AboveEightyPercent(double vc, double prediction) { return vc / prediction > 0.8; }

VcResultLineTexts VcResultLines(const Measurements& m, const VcPredictions& p) {
  VcResultLineTexts texts;
  for (std::size_t e = 0; e < kVcEquationCount; ++e) {
    const std::string_view name = kVcEquations[e].name;
    const double prediction = p.held[e];
    VcLineText& text = texts[e];
    text.equation = e;
    text.name = name;
    text.computed = prediction > 0;
    if (text.computed) {
      text.percentText = FormatPercentField(m.vc, prediction, 1) + " %  ";
      text.percentColour = AboveEightyPercent(m.vc, prediction) ? kVcBlue : kVcRed;
      text.volumeText = FormatFixed(prediction, 0) + " : " + std::string(name);
    } else {
      text.markText = "  *** (" + std::string(name) + ")";
    }
  }
  return texts;
}

}  // namespace quindo
