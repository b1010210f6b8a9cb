/*
 * Rewrites assembly text in one forward pass over its lines. Outside a pointer section, a line
 * only has its slot references renamed; a pointer section's directive is replaced, and each
 * three-line slot after it becomes a label and a data word. Labels and references go through the
 * same renaming, so they still match. The output is stored only on success, and the first
 * malformed slot ends the pass.
 */
#include "macos/AssemblySlots.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace macos {

namespace {

constexpr const char* slotSuffix = "$non_lazy_ptr";

bool symbolChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$' || c == '.';
}

// `line` with each `L<name>$non_lazy_ptr` written `l<name>$slot`.
std::string renamed(const std::string& line) {
  std::string out = line;
  // The search resumes at the replacement, which no longer holds the suffix, so further references
  // on the line are found too. `-` ends the backward walk: `L_a$non_lazy_ptr-L0$pb` becomes
  // `l_a$slot-L0$pb`.
  for (size_t at = out.find(slotSuffix); at != std::string::npos; at = out.find(slotSuffix, at)) {
    size_t begin = at;
    while (begin > 0 && symbolChar(out[begin - 1])) --begin;
    if (out[begin] == 'L') out[begin] = 'l';
    out.replace(at, std::string(slotSuffix).size(), "$slot");
  }
  return out;
}

// The text of `line` without its leading and trailing blanks.
std::string trimmed(const std::string& line) {
  const size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  // getline leaves the `\r` of a CRLF line, which would make the operand of `.long 0` differ from
  // "0".
  return line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
}

// The word after `directive` on `line` (".indirect_symbol\tname"), or empty.
std::string operand(const std::string& line, const std::string& directive) {
  const std::string text = trimmed(line);
  if (text.compare(0, directive.size(), directive) != 0) return {};
  return trimmed(text.substr(directive.size()));
}

bool startsSlots(const std::string& line) {
  const std::string text = trimmed(line);
  return text.rfind(".section", 0) == 0 && text.find("__IMPORT,__pointers") != std::string::npos;
}

}  // namespace

bool AssemblySlots::rewrite(const std::string& assembly, std::string* out, std::string* error) {
  std::vector<std::string> lines;
  std::istringstream input(assembly);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  std::ostringstream result;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!startsSlots(lines[i])) {
      result << renamed(lines[i]) << '\n';
      continue;
    }
    result << "\t.section\t__DATA,__data\n\t.p2align\t2\n";
    // Each slot: its label, `.indirect_symbol SYMBOL`, `.long 0`.
    while (i + 1 < lines.size() && trimmed(lines[i + 1]).find(slotSuffix) != std::string::npos) {
      const std::string symbol =
          i + 2 < lines.size() ? operand(lines[i + 2], ".indirect_symbol") : "";
      const std::string value = i + 3 < lines.size() ? operand(lines[i + 3], ".long") : "";
      // A slot cut short by the end of the text has an empty operand and fails here too. The label
      // is at index i + 1, hence line i + 2 counted from 1.
      if (symbol.empty() || value != "0") {
        *error = std::to_string(i + 2) + ": a pointer slot that is not a label, " +
                 ".indirect_symbol and .long 0";
        return false;
      }
      result << renamed(trimmed(lines[i + 1])) << "\n\t.long\t" << symbol << '\n';
      // Leaves i on the slot's `.long`, so i + 1 is the next label or the line the outer loop
      // resumes with.
      i += 3;
    }
  }
  *out = result.str();
  return true;
}

}  // namespace macos
