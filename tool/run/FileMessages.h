// FileMessages: the messages of one file among several, every line naming
// that file, so that a log of a batch can be searched by file.
//
// A stream buffer between a file's run and the stream its messages go to:
// it holds each line until its end and passes it on named. A line that
// names its file already, right after "autoparts: " or "autoparts:
// warning: " ("autoparts: a.obj (OBJ): ...", "autoparts: a.obj:2: ...",
// "autoparts: warning: a.obj: ..."), passes as it is; any other gets the
// name after "autoparts: " ("autoparts: a.obj: nothing written ...",
// "autoparts: a.obj: warning: ...", and the summary's indented lines as
// "autoparts: a.obj:  parts found      3").
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace tool {

class FileMessages : public std::streambuf {
 public:
  // Lines go to `out`, which must outlive this buffer, named `name` (the
  // file as messages show it: escaped where they are).
  FileMessages(std::ostream& out, std::string name);
  // A last line without its end is passed on too.
  ~FileMessages() override;

  FileMessages(const FileMessages&) = delete;
  FileMessages& operator=(const FileMessages&) = delete;

  // `line` (without its end) naming the file `name`, by the rule above.
  static std::string named(const std::string& line, const std::string& name);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;

 private:
  void passLine();

  std::ostream& out_;       // where the named lines go
  const std::string name_;  // the file every line names
  std::string line_;        // the line so far, without its end
};

}  // namespace tool
