// OptionTable: every option the tool takes, one OptionDescriptor each.
//
// A new option is one row here (with its field in Options): the parser
// finds it by its spellings, refuses a second use when it holds one value,
// reads its value with the row's function, and --help lists it from the
// same row.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tool/cli/OptionDescriptor.h"

namespace tool {

class OptionTable {
 public:
  // Where --help's text of an option begins, and how wide its lines are.
  static constexpr size_t helpColumn = 23;
  static constexpr size_t helpWidth = 79;

  // Every option, in the order --help lists them; no spelling twice.
  static const std::vector<OptionDescriptor>& all();

  // The index in all() of the option that `arg` spells ("--name",
  // "--name=VALUE", "-j8"), or -1 when it spells none. `*value` is set to
  // the text after '=' (or the digits after -j), null when there is none.
  static int find(const char* arg, const char** value);

  // The index in all() of the option spelled exactly `spelling`; the
  // option must exist.
  static size_t indexOf(const char* spelling);

  // The "Options:" part of --help, every form of every option.
  static std::string helpText();
};

}  // namespace tool
