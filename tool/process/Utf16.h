// Utf16: the tool's texts (UTF-8) as Windows' wide calls take them, and
// back. Only Windows has it; elsewhere the system takes UTF-8 as it is.
#pragma once

#if defined(_WIN32)
#include <string>

namespace tool {

class Utf16 {
 public:
  // `text` (UTF-8) in UTF-16; empty for an empty text.
  static std::wstring widened(const std::string& text);
  // `wide` (UTF-16) in UTF-8; empty for an empty text.
  static std::string narrowed(const std::wstring& wide);
};

}  // namespace tool
#endif
