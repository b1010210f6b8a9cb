// Messages: how the tool words what it tells on standard error.
//
// Every message starts with "autoparts: " and names what it is about as the
// user gave it, "-" told as standard input or output. Names come from the
// command line and from files, so on a terminal their control bytes are
// shown escaped (TerminalText); in a log they stay as they are.
#pragma once

#include <ostream>
#include <string>

#include "tool/files/Failure.h"

namespace tool {

// `text` as standard error may show it: escaped when that is a terminal.
std::string forStandardError(const std::string& text);

// Prints `message` to `out` as the tool's error and gives `status`, for the caller to end with.
int fail(std::ostream& out, int status, const std::string& message);
// The same on standard error.
int fail(int status, const std::string& message);
// Prints `failure`'s message to `out` as the tool's error and gives its status.
int fail(std::ostream& out, const Failure& failure);

// Standard input or output, written "-" on the command line.
bool isStandardStream(const std::string& path);
// An output path as messages show it.
std::string shownPath(const std::string& path);
// An input path as messages show it.
std::string shownInput(const std::string& path);

// The message for a write to standard output that failed with `failure`
// (an errno); `what` names what was written (" the report"), or is empty.
std::string standardOutputError(const char* what, int failure);

}  // namespace tool
