/*
 * Reads a weld distance from the command line and writes numbers back in plain decimal form.
 * decimalLength defines what counts as a number, and both parse and the file-name test in
 * takesWord rest on it, so the two agree on what a distance looks like. takesWord settles only
 * whether a word belongs to the option; judging its value is left to parse.
 */
#include "tool/cli/WeldDistance.h"

#include <cassert>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tool/files/FileStatus.h"

namespace tool {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the decimal number `text` begins with (sign, digits with an
// optional point, exponent), 0 when it begins with none; `*nonzero` tells
// whether a digit before the exponent is not 0.
size_t decimalLength(const char* text, bool* nonzero) {
  size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
  size_t digits = 0;
  *nonzero = false;
  // A second point ends the number, so "1.2.3" has length 3 and the callers see the rest as
  // trailing text.
  for (bool point = false; isDigit(text[at]) || (text[at] == '.' && !point); ++at) {
    if (text[at] == '.') {
      point = true;
      continue;
    }
    ++digits;
    *nonzero = *nonzero || text[at] != '0';
  }
  if (digits == 0) return 0;
  // The exponent, only when digits follow its letter and sign.
  if (text[at] == 'e' || text[at] == 'E') {
    // The position moves only if the exponent is complete: "1e+" has length 1, and its "e+" is
    // left over for the caller to refuse.
    size_t exponent = at + 1;
    if (text[exponent] == '-' || text[exponent] == '+') ++exponent;
    if (isDigit(text[exponent])) {
      while (isDigit(text[exponent])) ++exponent;
      at = exponent;
    }
  }
  return at;
}

// Whether `text` is wholly a distance's number, with or without its '%'.
bool wholeDistance(const char* text) {
  bool nonzero = false;
  const size_t length = decimalLength(text, &nonzero);
  if (length == 0) return false;
  return text[length] == '\0' || (text[length] == '%' && text[length + 1] == '\0');
}

}  // namespace

Outcome<void> WeldDistance::parse(const char* name, const char* text, double* value,
                                  bool* relative) {
  const auto refuse = [&](const char* why) {
    return Failure::ofInput(std::string(name) + ": \"" + text + "\" " + why);
  };
  bool nonzero = false;
  const size_t length = decimalLength(text, &nonzero);
  const bool percent = length > 0 && text[length] == '%';
  if (length == 0 || text[length + (percent ? 1 : 0)] != '\0') {
    return refuse("is not a distance (a number, 0 or more, such as 0.001)");
  }
  // The digits alone, without the '%'.
  const std::string digits(text, length);
  // strtod by itself would also accept hexadecimal, "inf" and "nan"; the length check above has
  // let only decimal digits through.
  const double taken = std::strtod(digits.c_str(), nullptr);
  // "1e999" overflows to infinity and is refused here. "-0" passes, and is stored below as a plain
  // 0.
  if (!std::isfinite(taken) || taken < 0) {
    return refuse("is not a distance (a number, 0 or more, such as 0.001)");
  }
  // "1e-400" becomes 0 in a double, which would silently mean welding at one position. `nonzero`
  // tells it from a typed 0, and numbers below the smallest normal double are refused with it.
  if (nonzero && taken < DBL_MIN) {
    return refuse(
        "is too small a distance to hold apart from 0 (give 0 for points at one "
        "position)");
  }
  *value = taken == 0 ? 0 : taken;
  *relative = percent;
  return {};
}

Outcome<bool> WeldDistance::takesWord(const char* name, const char* word) {
  const auto digitOrPoint = [](char c) { return isDigit(c) || c == '.'; };
  // A sign counts as well, so "-5" is taken as the value and not read as an option. word[1] is
  // read only after a sign, so at worst it is the terminator.
  const bool numberLike =
      digitOrPoint(word[0]) || ((word[0] == '-' || word[0] == '+') && digitOrPoint(word[1]));
  FileStatus status;
  // The file system is asked only about words that start like a number. An existing "3dmodel.obj"
  // thus stays an input.
  const bool file = numberLike && FileStatus::of(word, true, &status);
  if (file && wholeDistance(word)) {
    return Failure::ofInput(std::string(name) + " " + word + ": " + word + " is a file too; give " +
                            name + "=" + word + " for the distance, or ./" + word +
                            " for the file");
  }
  // A word like "0.5x" that names no file is taken too, though it is no distance.
  return numberLike && !file;
}

std::string WeldDistance::plainDigits(double value, int significant) {
  assert(std::isfinite(value) && "plainDigits is given a finite number");
  assert(significant >= 0 && significant <= 17 && "plainDigits keeps 1 to 17 digits, or 0");
  // Negative zero equals 0 and leaves here as well, without a sign.
  if (value == 0) return "0";
  // The digits and exponent of the scientific form, d.ddde-x.
  char scientific[64];
  // With 0 significant digits, to_chars picks the shortest form that reads back as the same value.
  // Otherwise the precision counts digits after the point, hence one less.
  const std::to_chars_result result =
      significant == 0 ? std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific)
                       : std::to_chars(scientific, scientific + sizeof scientific, value,
                                       std::chars_format::scientific, significant - 1);
  const std::string form(scientific, result.ptr);
  const size_t e = form.find('e');
  const bool negative = form[0] == '-';
  std::string digits;
  for (size_t k = negative ? 1 : 0; k < e; ++k) {
    if (form[k] != '.') digits += form[k];
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // The exponent refers to the first digit, so dropping trailing zeros above does not change it.
  const long exponent = std::strtol(form.c_str() + e + 1, nullptr, 10);
  // The point placed among the digits, zeros added before or after them.
  std::string plain;
  // 0.00125 has digits 125 and exponent -3, so two zeros go between the point and the digits.
  if (exponent < 0) {
    plain = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (static_cast<size_t>(exponent) + 1 >= digits.size()) {
    // 1200 has digits 12 and exponent 3: four places are needed, so two zeros are added.
    plain = digits + std::string(static_cast<size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    // 12.5 has digits 125 and exponent 1, so the point goes after the second digit.
    plain = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<size_t>(exponent) + 1);
  }
  return negative ? "-" + plain : plain;
}

}  // namespace tool
