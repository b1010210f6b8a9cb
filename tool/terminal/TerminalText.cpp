/*
 * Copies text from left to right, keeping printable ASCII and valid UTF-8 sequences and writing
 * other bytes as hex escapes. Each sequence is checked whole before it is copied.
 */
#include "tool/terminal/TerminalText.h"

namespace tool {

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscaped(std::string* out, unsigned char byte) {
  *out += "\\x";
  // High half first: 0x1B becomes \x1b.
  out->push_back(hexDigits[byte >> 4]);
  out->push_back(hexDigits[byte & 0xF]);
}

// The length of the valid UTF-8 sequence at text[at] that is no control
// (2 to 4 bytes), or 0.
size_t printableSequence(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Leads 0x80 to 0xC1 and above 0xF4 never start a valid sequence, so they give 0.
  const size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                        : lead >= 0xE0 && lead <= 0xEF ? 3
                        : lead >= 0xC2 && lead <= 0xDF ? 2
                                                       : 0;
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (lead == 0xC2 && second < 0xA0) return 0;                                       // C1 controls
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xF0 && second < 0x90)) return 0;  // overlong
  // ED A0 would begin the surrogates at U+D800, and F4 90 would be U+110000, past the last code
  // point.
  if ((lead == 0xED && second >= 0xA0) || (lead == 0xF4 && second >= 0x90))
    return 0;  // not Unicode
  return length;
}

}  // namespace

std::string TerminalText::escaped(std::string_view text, bool keepNewlines) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(static_cast<char>(byte));
      ++at;
    } else if (byte == '\n' && keepNewlines) {
      out.push_back('\n');
      ++at;
    } else if (const size_t length = byte >= 0x80 ? printableSequence(text, at) : 0; length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else {
      // Only one byte is consumed, so the byte after a broken lead is judged afresh: C2 41 gives
      // \xc2A.
      appendEscaped(&out, byte);
      ++at;
    }
  }
  return out;
}

}  // namespace tool
