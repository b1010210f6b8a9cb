#include "tool/formats/obj/ObjGroupLine.h"

namespace tool {

void ObjGroupLine::append(const std::string* tag, std::string_view lineEnding, std::string* out) {
  if (tag == nullptr) {
    out->push_back('g');
  } else {
    out->append("g ", 2).append(*tag);
    // A backslash before the line's end would join the next line to it: a
    // space after it ends the name instead.
    if (!tag->empty() && tag->back() == '\\') out->push_back(' ');
  }
  out->append(lineEnding);
}

std::string ObjGroupLine::of(const std::string* tag, std::string_view lineEnding) {
  std::string statement;
  append(tag, lineEnding, &statement);
  return statement;
}

const char* ObjGroupLine::nameFault(std::string_view tag) {
  if (tag.empty()) return "it is empty, which is no part name in OBJ";
  if (tag == "default") return "\"default\" is no part name in OBJ";
  for (const char c : tag) {
    // Each separator that would cut the name or end its line.
    switch (c) {
      case '\n':
        return "it holds a line feed";
      case '\r':
        return "it holds a carriage return";
      case ' ':
        return "it holds a space";
      case '\t':
        return "it holds a tab";
      case '\v':
      case '\f':
        return "it holds a vertical tab or form feed";
      default:
        break;
    }
  }
  // A backslash before the line's end would continue the line: written,
  // the name gets a space after it, which a run's name cannot count on.
  if (tag.back() == '\\') return "it ends in a backslash, which would join the next line to it";
  return nullptr;
}

}  // namespace tool
