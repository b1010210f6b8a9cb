// EditFailure: why an activation left nothing to write, in the user's words.
//
// The host keeps an edit only when the plug-in began it and ended it with
// done() and no error. Otherwise, or when memory ran out in the tool or the
// stand-in host, nothing of the file changes and the file's run fails
// (status 1) with a message that says which, naming the file.
#pragma once

#include <string>

#include "host/MeshEdit.h"
#include "standin/Host.h"
#include "tool/files/Failure.h"

namespace tool {

class EditFailure {
 public:
  // The failure of an activation the host did not commit (`report`'s
  // `committed` false), for the file `input` (as messages show it).
  static Failure of(const standin::ActivationReport& report, const std::string& input);
  // The file's failure for want of memory, the tool's or the stand-in host's.
  static Failure outOfMemory(const std::string& input);
  // The same once its result was written, to `output` (as messages show it).
  static Failure outOfMemoryAfterWriting(const std::string& input, const std::string& output);
  // What the host's error code `error` means ("no memory", "bad layer", ...).
  static const char* errorName(EDError error);
};

}  // namespace tool
