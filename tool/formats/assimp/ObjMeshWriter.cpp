/*
 * Builds the text of a mesh in a string buffer and hands it to the stream in pieces of about a
 * megabyte, so the whole text is not held at once. Points go out first and polygons after them,
 * both through the same buffer; the last, partly filled piece is written at the end of write. Text
 * already handed over stays in the stream when a later step fails.
 */
#include "tool/formats/assimp/ObjMeshWriter.h"

#include <cassert>
#include <charconv>
#include <cstdint>

#include "standin/TagTable.h"
#include "tool/formats/obj/ObjGroupLine.h"

namespace tool {

namespace {

// Flushed to the stream whenever this much text is waiting.
constexpr size_t flushBytes = size_t{1} << 20;

// Without a format or precision, to_chars gives the shortest digits that read back to the same
// double, whatever the locale; it writes no terminating zero, hence the explicit end.
void appendNumber(std::string* text, double value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text->append(digits, result.ptr);
}

void appendIndex(std::string* text, uint64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  text->append(digits, result.ptr);
}

// Below the threshold it returns true without looking at the stream, so a stream error shows only
// at the next real write.
bool flush(std::string* text, std::ostream& out, bool always) {
  if (!always && text->size() < flushBytes) return true;
  out.write(text->data(), static_cast<std::streamsize>(text->size()));
  text->clear();
  return static_cast<bool>(out);
}

// The failure of a stream that takes no more.
Failure streamFailed() {
  return Failure::ofRun("cannot write the OBJ text");
}

}  // namespace

Outcome<void> ObjMeshWriter::write(const standin::Mesh& mesh, const std::vector<double>& positions,
                                   const std::string& source, std::ostream& out) {
  assert(positions.size() == uint64_t{mesh.pointCount()} * 3 && "three coordinates per point");
  assert(source.find_first_of("\r\n") == std::string::npos && "the source is one line");
  std::string text = "# the parts of " + source + ", written by autoparts\n";
  if (!writePoints(positions, &text, out)) return streamFailed();
  if (Outcome<void> polygons = writePolygons(mesh, &text, out); !polygons) return polygons;
  if (!flush(&text, out, true)) return streamFailed();
  return {};
}

bool ObjMeshWriter::writePoints(const std::vector<double>& positions, std::string* text,
                                std::ostream& out) {
  for (size_t k = 0; k < positions.size(); k += 3) {
    *text += 'v';
    for (size_t c = 0; c < 3; ++c) {
      *text += ' ';
      appendNumber(text, positions[k + c]);
    }
    *text += '\n';
    if (!flush(text, out, false)) return false;
  }
  return true;
}

Outcome<void> ObjMeshWriter::writePolygons(const standin::Mesh& mesh, std::string* text,
                                           std::ostream& out) {
  // Starting at none means leading polygons without a tag get no group line; tags A, A, none, A
  // give three lines, one at each change.
  int32_t group = standin::TagTable::none;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    // A group statement where the tag changes.
    const int32_t tag = mesh.tagId(polygon);
    if (tag != group) {
      const std::string* name = mesh.tag(polygon);
      if (name != nullptr && ObjGroupLine::breaksLine(*name)) {
        return Failure::ofRun("part name of polygon " + std::to_string(polygon + 1) +
                              " holds a line break, which an OBJ group name cannot");
      }
      ObjGroupLine::append(name, "\n", text);
      group = tag;
    }
    const uint32_t size = mesh.polygonSize(polygon);
    const uint32_t* points = mesh.polygonPoints(polygon);
    *text += size >= 3 ? 'f' : size == 2 ? 'l' : 'p';
    for (uint32_t k = 0; k < size; ++k) {
      *text += ' ';
      // Widened before adding, so the largest 32-bit number plus one does not wrap to 0.
      appendIndex(text, uint64_t{points[k]} + 1);
    }
    *text += '\n';
    if (!flush(text, out, false)) return streamFailed();
  }
  return {};
}

}  // namespace tool
