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

bool flush(std::string* text, std::ostream& out, bool always) {
  if (!always && text->size() < flushBytes) return true;
  out.write(text->data(), static_cast<std::streamsize>(text->size()));
  text->clear();
  return static_cast<bool>(out);
}

}  // namespace

bool ObjMeshWriter::write(const standin::Mesh& mesh, const std::vector<double>& positions,
                          const std::string& source, std::ostream& out, std::string* error) {
  assert(positions.size() == uint64_t{mesh.pointCount()} * 3 && "three coordinates per point");
  assert(source.find_first_of("\r\n") == std::string::npos && "the source is one line");
  error->clear();
  std::string text = "# the parts of " + source + ", written by autoparts\n";
  if (writePoints(positions, &text, out) && writePolygons(mesh, &text, out, error) &&
      flush(&text, out, true)) {
    return true;
  }
  if (error->empty()) *error = "cannot write the OBJ text";
  return false;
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

bool ObjMeshWriter::writePolygons(const standin::Mesh& mesh, std::string* text, std::ostream& out,
                                  std::string* error) {
  int32_t group = standin::TagTable::none;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    // A group statement where the tag changes.
    const int32_t tag = mesh.tagId(polygon);
    if (tag != group) {
      const std::string* name = mesh.tag(polygon);
      if (name != nullptr && ObjGroupLine::breaksLine(*name)) {
        *error = "part name of polygon " + std::to_string(polygon + 1) +
                 " holds a line break, which an OBJ group name cannot";
        return false;
      }
      ObjGroupLine::append(name, "\n", text);
      group = tag;
    }
    const uint32_t size = mesh.polygonSize(polygon);
    const uint32_t* points = mesh.polygonPoints(polygon);
    *text += size >= 3 ? 'f' : size == 2 ? 'l' : 'p';
    for (uint32_t k = 0; k < size; ++k) {
      *text += ' ';
      appendIndex(text, uint64_t{points[k]} + 1);
    }
    *text += '\n';
    if (!flush(text, out, false)) return false;
  }
  return true;
}

}  // namespace tool
