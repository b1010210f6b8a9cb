#include "tool/results/Report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tool {

namespace {

// The length of the UTF-8 sequence at `text[at]`, or 0 when the bytes there are not one.
size_t utf8Length(const std::string& text, size_t at) {
  // Plain char may be signed, so without the cast a byte such as 0xc3 could be negative and pass
  // the test for ASCII below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(at);
  // 0xc0 and 0xc1 are refused as leads because they could only start overlong forms of ASCII, and
  // 0xf5 upwards because they would pass U+10FFFF.
  size_t length = lead < 0x80                   ? 1
                  : lead >= 0xc2 && lead < 0xe0 ? 2
                  : lead >= 0xe0 && lead < 0xf0 ? 3
                  : lead >= 0xf0 && lead < 0xf5 ? 4
                                                : 0;
  // This must come before the loop, which reads the following bytes: a sequence cut off by the end
  // of the text counts as invalid.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xc0) != 0x80) return 0;
  }
  // No overlong forms, surrogates or values past U+10FFFF.
  if (length == 3 &&
      ((lead == 0xe0 && byte(at + 1) < 0xa0) || (lead == 0xed && byte(at + 1) >= 0xa0))) {
    return 0;
  }
  // F0 80 80 80 would be an overlong U+0000, and F4 90 80 80 would be U+110000, one past the last
  // code point.
  if (length == 4 &&
      ((lead == 0xf0 && byte(at + 1) < 0x90) || (lead == 0xf4 && byte(at + 1) >= 0x90))) {
    return 0;
  }
  return length;
}

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    const size_t length = utf8Length(text, at);
    char escape[8];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || length == 0) {
      // Control characters, and bytes that are not UTF-8 as the Latin-1 character of their value.
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text, at, length);
      at += length;
      continue;
    }
    ++at;
  }
  return out + "\"";
}

std::string jsonText(const std::optional<std::string>& text) {
  return text ? jsonString(*text) : "null";
}

// `value` (finite, 2^53 or more in magnitude, so a whole number) as the
// shortest digits that read back to it, followed by the zeros its
// magnitude asks for.
std::string largeNumber(double value) {
  char form[40];
  const std::to_chars_result result =
      std::to_chars(form, form + sizeof form, value, std::chars_format::scientific);
  const std::string scientific(form, result.ptr);  // [-]d.ddde+XX
  const size_t e = scientific.find('e');
  std::string plain;
  for (size_t k = 0; k < e; ++k) {
    if (scientific[k] != '.') plain += scientific[k];
  }
  const size_t lead = value < 0 ? 1 : 0;
  const size_t places = static_cast<size_t>(std::strtol(scientific.c_str() + e + 1, nullptr, 10));
  return plain + std::string(places + 1 + lead - plain.size(), '0');
}

// The shortest decimal that reads back to `value` (finite), in plain
// digits, never with an exponent; -0 is written 0, as a position it is the
// same point.
std::string number(double value) {
  char digits[400];  // the longest plain double: 309 digits, or 0. and 325 decimals
  // Up to 2^53 the fixed form's shortest is the value's; beyond, it gives
  // every digit of the binary value, so the shortest digits get zeros.
  if (std::fabs(value) >= 0x1p53) return largeNumber(value);
  const std::to_chars_result result = std::to_chars(
      digits, digits + sizeof digits, value == 0 ? 0.0 : value, std::chars_format::fixed);
  return std::string(digits, result.ptr);
}

std::string point(const double xyz[3]) {
  return "[" + number(xyz[0]) + ", " + number(xyz[1]) + ", " + number(xyz[2]) + "]";
}

// A figure worked out from the positions (an area, a centroid), which the
// positions' rounding leaves up to `spread` from the figure of the file's
// own decimals: the shortest decimal within `spread` of `value`, so that a
// square of side 0.3 far from the origin has area 0.09.
std::string measure(double value, double spread) {
  if (!std::isfinite(value) || !(spread > 0)) return number(value);
  if (std::fabs(value) <= spread) return "0";
  // Fewer digits leave steps of a hundred spreads at least: the nearest
  // such decimal, were it within the spread, is also the nearest with the
  // first precision tried, which then reads back to it.
  const double digits = std::floor(std::log10(std::fabs(value))) - std::floor(std::log10(spread));
  const int first = static_cast<int>(std::max(0.0, std::min(15.0, digits - 2)));
  for (int precision = first; precision < 16; ++precision) {
    char digits[40];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value,
                                                       std::chars_format::scientific, precision);
    double rounded = value;
    std::from_chars(digits, written.ptr, rounded);
    if (std::fabs(rounded - value) <= spread) return number(rounded);
  }
  return number(value);
}

// How far a centroid coordinate may lie from the one of the file's
// decimals: the rounding of the part's largest coordinate and, over several
// polygons, the spread of the areas weighting them across the part's box.
double centroidSpread(const RunResult::Measures& part, uint32_t polygons) {
  double largest = 0, extent = 0;
  for (int axis = 0; axis < 3; ++axis) {
    largest = std::max({largest, std::fabs(part.min[axis]), std::fabs(part.max[axis])});
    extent = std::max(extent, part.max[axis] - part.min[axis]);
  }
  const double weights = polygons > 1 ? part.areaSpread / part.area * extent : 0;
  return 4 * largest * std::numeric_limits<double>::epsilon() + weights;
}

std::string centroidOf(const RunResult::Measures& part, uint32_t polygons) {
  if (!part.centred) return "null";
  const double spread = centroidSpread(part, polygons);
  return "[" + measure(part.centroid[0], spread) + ", " + measure(part.centroid[1], spread) + ", " +
         measure(part.centroid[2], spread) + "]";
}

// Part `k`'s measures, or none (no box, no area) where they were not made.
const RunResult::Measures& measuresOf(const RunResult& result, size_t k) {
  static const RunResult::Measures none;
  return k < result.measures().size() ? result.measures()[k] : none;
}

// A name in the CSV's list of names: ';' and '\\' escaped by a '\\'.
std::string listedName(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A ':' in a name stays as it is. The count after it is digits alone, so the last ':' of an
    // item ends the name: "a:b" on 3 polygons gives a:b:3.
    if (c == ';' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// `text` as a CSV field: quoted when it holds a comma, quote or line break.
std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string Report::entry(const ReportEntry& entry, const RunResult& result) const {
  return format_ == ReportFormat::json ? json(entry, result) : csv(entry, result);
}

std::string Report::entry(const ReportFailure& failure) const {
  if (format_ == ReportFormat::json) {
    return "{\"version\": " + std::to_string(version) +
           ", \"input\": " + jsonString(failure.input) +
           ", \"status\": " + std::to_string(failure.status) +
           ", \"message\": " + jsonString(failure.message) + "}";
  }
  // The 18 commas leave the fields from number to unnamed empty, and one more leads to status, the
  // 20th column. A change to the columns of csvPart() must change this count too.
  return csvField(failure.input) + std::string(18, ',') + "," + std::to_string(failure.status) +
         "," + csvField(failure.message) + "," + std::to_string(version) + "\n";
}

std::string Report::json(const ReportEntry& entry, const RunResult& result) const {
  // The file, then one entry per part and a line per user name.
  std::string out =
      "{\"version\": " + std::to_string(version) + ", \"input\": " + jsonString(entry.input) +
      ", \"format\": " + jsonString(entry.format) + ", \"output\": " + jsonText(entry.output) +
      ", \"status\": 0, \"message\": null" +
      ",\n \"partCount\": " + std::to_string(result.parts().size()) +
      ", \"points\": " + std::to_string(entry.points) +
      ", \"polygons\": " + std::to_string(entry.polygons) +
      ", \"selected\": " + std::to_string(entry.selected) +
      ",\n \"coincidentPoints\": " + std::to_string(entry.coincidentPoints) +
      ", \"partsIfWelded\": " + std::to_string(entry.partsIfWelded) + ",\n \"parts\": [";
  const char* separator = "\n  ";
  for (size_t k = 0; k < result.parts().size(); ++k) {
    out += separator;
    separator = ",\n  ";
    out += jsonPart(result.parts()[k], measuresOf(result, k), result);
  }
  out += result.parts().empty() ? "],\n \"userNames\": [" : "\n ],\n \"userNames\": [";
  separator = "\n  ";
  bool userNames = false;
  for (const RunResult::Name& name : result.names()) {
    if (name.automatic) continue;
    userNames = true;
    out += separator;
    separator = ",\n  ";
    out += "{\"name\": " + jsonString(name.text) +
           ", \"polygons\": " + std::to_string(name.polygons) +
           ", \"parts\": " + std::to_string(name.parts) + "}";
  }
  out += userNames ? "\n ]}" : "]}";
  return out;
}

std::string Report::jsonPart(const RunResult::Part& part, const RunResult::Measures& measures,
                             const RunResult& result) {
  // The first version's fields on one line, the later ones on the next.
  std::string out = "{\"number\": " + std::to_string(part.number) +
                    ", \"name\": " + jsonText(result.nameOf(part)) +
                    ", \"polygons\": " + std::to_string(part.polygons) +
                    ", \"selected\": " + std::to_string(part.selected) +
                    ", \"points\": " + std::to_string(part.points) + ", \"bbox\": " +
                    (measures.boxed ? "{\"min\": " + point(measures.min) +
                                          ", \"max\": " + point(measures.max) + "}"
                                    : std::string("null")) +
                    ",\n   \"layer\": " + std::to_string(part.layer) +
                    ", \"area\": " + measure(measures.area, measures.areaSpread) +
                    ", \"centroid\": " + centroidOf(measures, part.polygons) + ", \"names\": [";
  for (uint32_t k = 0; k < part.nameCount; ++k) {
    const RunResult::PartName& name = result.partNames()[part.firstName + k];
    out += (k == 0 ? "{\"name\": " : ", {\"name\": ") +
           jsonString(result.tagsAfter().text(name.tag)) +
           ", \"polygons\": " + std::to_string(name.polygons) + "}";
  }
  return out + "], \"unnamed\": " + std::to_string(part.unnamed) + "}";
}

std::string Report::csv(const ReportEntry& entry, const RunResult& result) const {
  std::string out;
  const std::string input = csvField(entry.input);
  for (size_t k = 0; k < result.parts().size(); ++k) {
    out += input + "," + csvPart(result.parts()[k], measuresOf(result, k), result) + ",0,," +
           std::to_string(version) + "\n";
  }
  return out;
}

std::string Report::csvPart(const RunResult::Part& part, const RunResult::Measures& measures,
                            const RunResult& result) {
  std::string out = std::to_string(part.number) + "," + csvField(result.nameOf(part).value_or("")) +
                    "," + std::to_string(part.polygons) + "," + std::to_string(part.selected) +
                    "," + std::to_string(part.points);
  for (const double* corner : {measures.min, measures.max}) {
    for (int axis = 0; axis < 3; ++axis) {
      out += "," + (measures.boxed ? number(corner[axis]) : std::string());
    }
  }
  out += "," + std::to_string(part.layer) + "," + measure(measures.area, measures.areaSpread);
  const double spread = measures.centred ? centroidSpread(measures, part.polygons) : 0;
  for (int axis = 0; axis < 3; ++axis) {
    out += "," + (measures.centred ? measure(measures.centroid[axis], spread) : std::string());
  }
  std::string names;
  for (uint32_t k = 0; k < part.nameCount; ++k) {
    const RunResult::PartName& name = result.partNames()[part.firstName + k];
    names += (k == 0 ? "" : ";") + listedName(result.tagsAfter().text(name.tag)) + ":" +
             std::to_string(name.polygons);
  }
  return out + "," + csvField(names) + "," + std::to_string(part.unnamed);
}

std::string Report::document(const std::vector<std::string>& entries, bool several) const {
  std::string out;
  if (format_ == ReportFormat::csv) {
    out =
        "input,number,name,polygons,selected,points,min_x,min_y,min_z,max_x,max_y,max_z,layer,"
        "area,centroid_x,centroid_y,centroid_z,names,unnamed,status,message,version\n";
    for (const std::string& entry : entries) out += entry;
    return out;
  }
  // Only the first text is looked at here, so `several` must be true whenever there is more than
  // one.
  if (!several)
    return (entries.empty() || entries.front().empty() ? "null" : entries.front()) + "\n";
  out = "[";
  for (const std::string& entry : entries) {
    // A size of 1 means that just "[" has been written, so the first text kept gets no comma even
    // when empty ones precede it: "", A, B gives [, A, B and ] on lines of their own, with a comma
    // after A.
    if (!entry.empty()) out += (out.size() == 1 ? "\n" : ",\n") + entry;
  }
  return out + (out.size() == 1 ? "]\n" : "\n]\n");
}

}  // namespace tool
