// WeldDistance: --weld's distance, as the command line writes it and as
// the summary shows it.
//
// A distance is written in decimal digits with an optional point and
// exponent (0.001, 1e-4, .5), 0 or more, or as a share of the model's size
// with a '%' after it (0.1%: a thousandth of the diagonal of the box around
// the mesh's points). What the C library would also take (hex, "inf",
// "nan") is refused, and so are a negative number, one too large for a
// double and one too small to tell from 0. The summary shows distances in plain digits, never with
// an exponent, so that it reads as the manual writes them.
#pragma once

#include <string>

#include "tool/files/Failure.h"

namespace tool {

class WeldDistance {
 public:
  // Reads `text` into `*value` (the number, without its '%') and
  // `*relative` (whether it ends in '%'). A failure (status 2) whose
  // message begins with `name` when `text` is no such distance.
  static Outcome<void> parse(const char* name, const char* text, double* value, bool* relative);

  // Whether the word after a bare --weld is its distance: when it begins
  // as a number does (a digit, or a sign or point and a digit or point)
  // and no file of that name exists, so that a file is never read as a
  // distance, nor a mistyped distance as a file: the value says which. A
  // failure (status 2) when the word reads whole as a distance and names
  // a file too, which the call must not guess.
  static Outcome<bool> takesWord(const char* name, const char* word);

  // `value` (finite) in decimal digits without an exponent: the shortest
  // that read back to it, or with `significant` digits at most (1 to 17;
  // 0: the shortest). -0 is "0".
  static std::string plainDigits(double value, int significant = 0);
};

}  // namespace tool
