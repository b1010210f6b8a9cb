// Console: the Windows command line and console in UTF-8, the texts the
// tool holds everywhere. Elsewhere the system already speaks UTF-8 and
// this does nothing.
#pragma once

#include <string>
#include <vector>

namespace tool {

class Console {
 public:
#if defined(_WIN32)
  // The command line's arguments as the wide entry point gets them, in
  // UTF-8 (the C runtime's narrow ones keep only what the ANSI code page
  // can spell: other characters of a file name arrive as '?').
  static std::vector<std::string> utf8Arguments(int argc, wchar_t** argv);
#endif
  // Lets a Windows console show the tool's UTF-8 messages as such, its
  // output code page set back when the process exits or is ended from the
  // console (Ctrl+C, Ctrl+Break, the window closed); elsewhere, and when no
  // console is attached, this does nothing.
  static void showUtf8();
};

}  // namespace tool
