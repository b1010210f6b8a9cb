// OptionDescriptor: one option of the command line, whole.
//
// Its spellings, whether it takes a value, whether it may be given again,
// the function that reads its value and its lines of --help are one record,
// so the parser, the one-value check and the help text read the same facts
// and cannot disagree. OptionTable holds every option's record.
#pragma once

#include <string>

#include "tool/files/Failure.h"

namespace tool {

struct Options;

struct OptionDescriptor {
  // Whether the option takes a value: none (a flag), always (the word
  // after it when not given as NAME=VALUE) or optionally (NAME=VALUE, or
  // the word after it when `takesWord` accepts that word).
  enum class Value { none, required, optional };
  // A second use: refused (the option holds one value), added to the
  // first (lists), or replacing it (the last one given counts).
  enum class Repeats { refused, addUp, lastCounts };

  // One form of the option in --help: the value's placeholder after the
  // spellings ("FILE", "[DIST]", "" for a flag) and what it does, lines
  // separated by '\n' (each fits OptionTable::helpWidth from its column).
  struct Help {
    const char* form;  // null: this entry is unused
    const char* text;  // never null when `form` is set
  };

  const char* shortName;  // "-o", or null when the option has none
  const char* longName;   // "--output"; never null
  Value value;
  Repeats repeats;
  // The value may follow the short name at once when it begins with a
  // digit, as make takes -j8; the short name is then never given alone.
  bool digitsAttached;
  // For Value::optional: whether the word after the option is its value
  // rather than an input file or the next option; a failure (status 2)
  // when that cannot be told and the call is refused. `name` as for
  // `take`. Null for other kinds.
  Outcome<bool> (*takesWord)(const char* name, const char* word);
  // Reads the value into *options: `value` is null for a flag and for an
  // optional value not given. `name` is the option's name in messages
  // (shortName when it has one). A failure (status 2) with the whole
  // message when the value is not one the option takes.
  Outcome<void> (*take)(const char* name, const char* value, Options* options);
  Help help[2];  // the first always set; a second form where the value changes the meaning

  // The name messages give: the short one where there is one.
  const char* name() const { return shortName != nullptr ? shortName : longName; }
};

}  // namespace tool
