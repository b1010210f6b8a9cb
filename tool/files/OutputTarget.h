// OutputTarget: whether the tool may write a file, decided before any work.
//
// The mesh (-o FILE, --in-place) and the picture (--preview) are written
// under a temporary name and renamed over their target at the end, which
// is right for a regular file and wrong for anything else: renaming over a
// device, a FIFO or a link would replace the node itself. So before the
// input is even read, each target is checked:
//   - a symbolic link is followed: the file it names is written and the
//     link stays (a link to nothing is refused);
//   - anything that exists and is not a regular file (a folder, a device,
//     a FIFO, a socket) is refused, and on Windows a device's name (NUL,
//     CON, COM1.png) in any folder; standard output is written with `-o -`;
//   - a file with several hard links is refused, since replacing it would
//     leave the other names with the old bytes;
//   - a file or folder the user may not write is refused, as cp does, and
//     so is another user's file in a sticky folder (mode 1777, as /tmp),
//     which the final rename could not replace.
#pragma once

#include <string>

#include "tool/files/Failure.h"

namespace tool {

class OutputTarget {
 public:
  // Checks the target `path` as the user gave it: the file to create or
  // replace (`path`, or the file that the link `path` names), or a Failure
  // that says why, naming `path`. Its status is exitBadInput (2) for what
  // is no file to replace (a device, FIFO, folder, dangling link, hard
  // links) and exitFailure (1) when the user may not write it or its
  // folder, or there is no such folder.
  static Outcome<std::string> check(const std::string& path);
};

}  // namespace tool
