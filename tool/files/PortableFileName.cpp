#include "tool/files/PortableFileName.h"

#include <cassert>
#include <cstring>

namespace tool {

namespace {

// Bytes no file name may hold on one of the systems.
bool refusedByte(unsigned char c) {
  return c < 0x20 || c == 0x7f || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// Trailing dots and spaces of `name` as '_', which Windows would drop.
void keepEnd(std::string* name) {
  for (size_t end = name->size(); end > 0 && ((*name)[end - 1] == '.' || (*name)[end - 1] == ' ');
       --end) {
    (*name)[end - 1] = '_';
  }
}

}  // namespace

size_t PortableFileName::characterSize(std::string_view name, size_t at) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(name[k]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  // The sequence's length from its lead byte; overlong forms and surrogates refused.
  size_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    size = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    size = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    size = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (at + size > name.size() || byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (size_t k = 2; k < size; ++k) {
    if (byte(at + k) < 0x80 || byte(at + k) > 0xbf) return 0;
  }
  return size;
}

bool PortableFileName::deviceName(std::string_view name) {
  // Windows reads the name up to its first dot, trailing spaces dropped.
  std::string base(name.substr(0, name.find('.')));
  for (char& c : base) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
    if (base == device) return true;
  }
  if (base.size() < 4 || (base.compare(0, 3, "com") != 0 && base.compare(0, 3, "lpt") != 0)) {
    return false;
  }
  // COM0 to COM9 and LPT0 to LPT9, and with a superscript 1, 2 or 3.
  const std::string_view number = std::string_view(base).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xc2\xb9" ||
         number == "\xc2\xb2" || number == "\xc2\xb3";
}

std::string PortableFileName::of(std::string_view name, size_t limit) {
  assert(limit >= 1 && limit <= longest && "a name limit from 1 to longest");
  // Whole characters, each unfit byte as '_', up to the limit.
  std::string fit;
  for (size_t at = 0; at < name.size();) {
    const size_t size = characterSize(name, at);
    const bool fits = size > 1 || (size == 1 && !refusedByte(static_cast<unsigned char>(name[at])));
    const size_t taken = fits ? size : 1;
    if (fit.size() + taken > limit) break;
    fit += fits ? name.substr(at, taken) : std::string_view("_");
    at += taken;
  }
  if (fit.empty()) fit = "_";
  // No hidden file, and nothing Windows would drop from its end.
  if (fit[0] == '.') fit[0] = '_';
  keepEnd(&fit);
  // A device's name is another name with a '_' before it.
  if (deviceName(fit)) {
    // At the limit, its last character makes room (what is left is no device's name).
    if (fit.size() == limit) {
      while (static_cast<unsigned char>(fit.back()) >= 0x80 &&
             static_cast<unsigned char>(fit.back()) < 0xc0) {
        fit.pop_back();
      }
      fit.pop_back();
    }
    fit.insert(0, 1, '_');
    keepEnd(&fit);
  }
  return fit;
}

}  // namespace tool
