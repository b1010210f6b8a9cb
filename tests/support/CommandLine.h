// CommandLine: a command line written as one text, its words apart by
// blanks (no quoting), given as the argc and argv a program's main gets,
// with "autoparts" as argv[0]. For the tests that parse the tool's options
// in the test process; argv() is valid while the object lives.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

class CommandLine {
 public:
  explicit CommandLine(const std::string& line);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  int argc() const { return static_cast<int>(argv_.size()); }
  const char* const* argv() const { return argv_.data(); }

 private:
  std::vector<std::string> words_;  // "autoparts", then the line's words; never changed after
  std::vector<const char*> argv_;   // one per word of words_, pointing into it
};

inline CommandLine::CommandLine(const std::string& line) : words_{"autoparts"} {
  std::istringstream in(line);
  for (std::string word; in >> word;) words_.push_back(word);
  for (const std::string& word : words_) argv_.push_back(word.c_str());
}

}  // namespace testsupport
