// The program's one number parser and one number formatter: every text the user types or sees
// becomes a number through TextToNumber, and every number shown becomes text through NumberToText.
// Pure functions on values; nothing here draws, allocates state or reports an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quindo {

// Reads as much of the text as fits a decimal number (leading blanks and tabs, one optional
// sign, digits, an optional point and fraction) or an "&H"/"&O" prefixed integer, and ignores the
// rest. Text with no number gives 0, a sign with no digits gives -0. Each digit is added in
// double precision one operation at a time, rightmost integer digit first, so the last bits are
// those of that order and not always those of the nearest double. Never gives NaN: an integer
// part with a non-zero digit at the 310th place or beyond gives +-infinity. Any byte that does
// not fit, a NUL included, ends the number. Linear in the length of the text.
double TextToNumber(std::string_view text);

struct DecimalDigitsResult {
  std::string digits;  // exactly `count` characters '0'..'9'
  int exponent = 0;    // the magnitude is about 0.d1d2d3... x 10^exponent
  bool negative = false;
};

// The digit generator behind NumberToText: `count` digits rounded half up on the remainder.
// Zero, negative zero, NaN and the infinities give `count` zeros and exponent 0 (the negative
// flag is set for -infinity only).
DecimalDigitsResult DecimalDigits(double value, int count);

// At most 15 significant digits: plain decimals for magnitudes from 0.0001 up to below 10^15
// with trailing zeros and a bare point removed, the exponent form ("1.00000000000000e+015",
// "2.50000000000000e-05") outside; at most 22 characters. NaN gives "0", the infinities "inf"
// and "-inf".
std::string NumberToText(double value);

// NumberToText of each of the n values, into texts[0..n): the same texts. Several values are
// worked on side by side, which takes a row of numbers (the batch's results) far less time than
// one call for each.
void NumberToTexts(const double* values, std::size_t n, std::string* texts);

}  // namespace quindo
