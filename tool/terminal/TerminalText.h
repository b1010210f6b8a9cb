// TerminalText: text from files made safe to show on a terminal.
//
// Part names, file names and the words quoted in messages come from the
// user's files and may hold control characters or terminal escape
// sequences, which a terminal would obey (clear the screen, retitle the
// window, hide text). What the tool shows on a terminal has them written
// as \xNN instead; the files it writes keep every byte.
#pragma once

#include <string>
#include <string_view>

namespace tool {

class TerminalText {
 public:
  // `text` with each byte a terminal could take as a control written as
  // \xNN: C0 controls and DEL, C1 controls (as UTF-8 or as lone bytes) and
  // any byte that is not part of valid UTF-8. With `keepNewlines`, '\n'
  // stays (the tool's own line breaks in a message).
  static std::string escaped(std::string_view text, bool keepNewlines = false);
};

}  // namespace tool
