// ObjGroupLine: the group statement every OBJ writer of the tool writes
// before the faces of a part, and which part names it can hold, in one
// place for the document's writer, the parts' files (--split) and the OBJ
// text of a mesh read from another format.
//
// A group statement `g NAME` gives the faces after it the PART tag NAME;
// a bare `g` gives them none. A name is one word: a blank or a line break
// would cut it, "default" reads as no tag, and a backslash at its end would
// join the next line to the statement (a space after it keeps the line
// apart, which is how such a name read from a file is written back).
#pragma once

#include <string>
#include <string_view>

#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjGroupLine {
 public:
  // Appends to `*out` the group statement that puts the faces after it
  // under `tag` (null: no tag), ended with `lineEnding`.
  static void append(const std::string* tag, std::string_view lineEnding, std::string* out);
  // The same statement as a string of its own.
  static std::string of(const std::string* tag, std::string_view lineEnding);
  // Why a run's part name `tag` cannot be a group's name ("it holds a line
  // feed", "it is empty", ...), or null when it can: one word, not
  // "default", not ending in a backslash. Of these a name read from a file
  // can only end in a backslash (before a blank), which append() writes with
  // a space after it.
  static const char* nameFault(std::string_view tag);
  // Whether `tag` holds a line feed or a carriage return, which would end
  // the statement inside the name and make the rest a line of its own.
  static bool breaksLine(std::string_view tag) {
    return tag.find_first_of("\r\n") != std::string_view::npos;
  }
  // The line ending of a statement written just before `statement`: the
  // statement's own, or `fallback` (the input's first line ending) for a
  // last line that has none.
  static std::string_view endingBefore(const ObjStatement& statement, std::string_view fallback) {
    return statement.eol != statement.end ? statement.lineEnding() : fallback;
  }
};

}  // namespace tool
