// SystemPath: a path as the system's file calls take it, for the units of
// this folder that call them.
//
// On Windows every call on a path uses the wide file functions on the
// path's long form (absolute, prefixed with \\?\), so that a path longer
// than 260 characters is read and written alike; the tool's own (narrow)
// paths are UTF-8 there, as on Linux, so that any name the system can hold
// reaches the file calls. Elsewhere the path goes to the call as it is.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

namespace tool {

class SystemPath {
 public:
#if defined(_WIN32)
  // Windows' C runtime spells close-on-exec "not inherited", and opens files
  // in text mode (CR LF turned into LF) unless told binary.
  static constexpr int readFlags = O_RDONLY | _O_NOINHERIT | _O_BINARY;
#else
  static constexpr int readFlags = O_RDONLY | O_CLOEXEC;
#endif

  // open(2) of `path`: the descriptor, or -1 with errno set.
  static int open(const std::string& path, int flags, int mode = 0);
  // stat(2) of `path`, through links; false with errno set. On Windows
  // only the mode, link count, size and modification time are filled.
  static bool stat(const std::string& path, struct stat* info);
  // access(2) of `path` for `mode` (R_OK, W_OK); false with errno set.
  static bool access(const std::string& path, int mode);
#if defined(_WIN32)
  // The absolute form of `path` (backslashes, no "." or ".."), of any
  // length; empty when the system cannot tell it.
  static std::wstring full(const std::wstring& path);
  // `path` as the wide file calls take it whatever its length: absolute,
  // with the \\?\ prefix that lifts the 260-character limit (MAX_PATH) of
  // the ANSI calls and of plain wide paths.
  static std::wstring longForm(const std::string& path);
#endif
};

}  // namespace tool
