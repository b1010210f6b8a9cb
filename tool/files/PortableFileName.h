// PortableFileName: a name from a file's contents made fit to name a file,
// alike on Linux, macOS and Windows.
//
// Part names come from mesh files and may hold anything: separators,
// characters Windows refuses (: * ? " < > |), control bytes, bytes that are
// no UTF-8, the names of Windows' devices (CON, NUL, COM1, ...), trailing
// dots and spaces (which Windows drops), a leading dot (a hidden file, and
// "." or ".."), or more bytes than a folder takes. of() makes one name that
// every one of these systems takes as it is, so that a folder of such files
// copies from one to another unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tool {

class PortableFileName {
 public:
  // The longest name of() gives, in bytes: below every system's limit of
  // 255, leaving room for an extension and a temporary file's affixes.
  static constexpr size_t longest = 200;

  // `name` made fit, at most `limit` bytes (1 to longest): each unfit byte
  // (a separator, a character Windows refuses, a control byte, a byte of no
  // UTF-8 character) becomes '_', as do a leading dot and trailing dots and
  // spaces; a device name of Windows, alone or before an extension, gets a
  // '_' before it; a longer name is cut at a character's end; an empty one
  // is "_". A name already fit comes back as it is.
  static std::string of(std::string_view name, size_t limit = longest);
  // Whether `name` (no folder) is one of Windows' device names before any
  // extension, in any case, trailing spaces dropped (NUL, con.obj, COM1.png).
  static bool deviceName(std::string_view name);

 private:
  // The bytes of the UTF-8 character at name[at], or 0 for none.
  static size_t characterSize(std::string_view name, size_t at);
};

}  // namespace tool
