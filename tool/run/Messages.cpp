/*
 * Words messages and prints them through one overload of fail, which adds the prefix, escapes the
 * text where needed and hands back the status for the caller to end with.
 */
#include "tool/run/Messages.h"

#include <cstring>
#include <iostream>

#include "tool/process/StandardStreams.h"
#include "tool/terminal/TerminalText.h"

namespace tool {

std::string forStandardError(const std::string& text) {
  return StandardStreams::errorIsTerminal() ? TerminalText::escaped(text, true) : text;
}

int fail(std::ostream& out, int status, const std::string& message) {
  // Escaping depends on whether standard error is a terminal, even when `out` is another stream.
  out << "autoparts: " << forStandardError(message) << "\n";
  return status;
}

int fail(std::ostream& out, const Failure& failure) {
  return fail(out, failure.status, failure.message);
}

int fail(int status, const std::string& message) {
  return fail(std::cerr, status, message);
}

bool isStandardStream(const std::string& path) {
  return path == "-";
}

std::string shownPath(const std::string& path) {
  return isStandardStream(path) ? "standard output" : path;
}

std::string shownInput(const std::string& path) {
  return isStandardStream(path) ? "standard input" : path;
}

std::string standardOutputError(const char* what, int failure) {
  // `what` brings its own leading space: " the report" gives "cannot write the report: ".
  return std::string("standard output: cannot write") + what + ": " + std::strerror(failure);
}

}  // namespace tool
