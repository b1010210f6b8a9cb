// RunningProgram: what the process is: the user it acts as and the path of
// its own program file.
#pragma once

#include <cstdint>
#include <string>

namespace tool {

class RunningProgram {
 public:
  // The user the process acts as (its effective user id; 0 on Windows).
  static uint32_t userId();
  // The running program's path as the system names it, or `argv0` where
  // the system does not name the program (empty when `argv0` is null too).
  static std::string path(const char* argv0);
};

}  // namespace tool
