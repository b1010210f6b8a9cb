#include "tool/run/FileMessages.h"

#include <utility>

namespace tool {

namespace {

constexpr char tool[] = "autoparts: ";
constexpr char warning[] = "warning: ";

// Whether `text` begins, at `at`, with `name` and then ':' or ' '.
bool namesAt(const std::string& text, size_t at, const std::string& name) {
  return text.compare(at, name.size(), name) == 0 && text.size() > at + name.size() &&
         (text[at + name.size()] == ':' || text[at + name.size()] == ' ');
}

}  // namespace

FileMessages::FileMessages(std::ostream& out, std::string name)
    : out_(out), name_(std::move(name)) {}

FileMessages::~FileMessages() {
  if (!line_.empty()) out_ << named(line_, name_) << std::flush;
}

std::string FileMessages::named(const std::string& line, const std::string& name) {
  const size_t head = sizeof tool - 1;
  // A line of the tool's: named already after its head or its warning's.
  if (line.compare(0, head, tool) == 0) {
    const bool warned = line.compare(head, sizeof warning - 1, warning) == 0;
    if (namesAt(line, head, name) || (warned && namesAt(line, head + sizeof warning - 1, name))) {
      return line;
    }
    return tool + name + ": " + line.substr(head);
  }
  // Any other (the summary's indented lines) under the tool's head and the name.
  return tool + name + ":" + (line.empty() || line[0] == ' ' ? "" : " ") + line;
}

void FileMessages::passLine() {
  out_ << named(line_, name_) << '\n';
  line_.clear();
}

FileMessages::int_type FileMessages::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  if (byte == '\n') {
    passLine();
  } else {
    line_ += byte;
  }
  return c;
}

std::streamsize FileMessages::xsputn(const char* text, std::streamsize count) {
  // Whole pieces between line ends at a time.
  std::streamsize at = 0;
  while (at < count) {
    std::streamsize end = at;
    while (end < count && text[end] != '\n') ++end;
    line_.append(text + at, static_cast<size_t>(end - at));
    if (end < count) passLine();
    at = end + 1;
  }
  return count;
}

}  // namespace tool
