/*
 * Turns a chosen set of polygons into OBJ text with element numbers of its own. prepare() must
 * succeed first: it fills the element tables from the document's statements or from its mesh, and
 * sizes the renumbering tables to match. After that write() may run once per part; it numbers the
 * elements its polygons use, writes them, then writes the polygons through those numbers. The
 * renumbering tables are shared by all writes, so each write() ends by zeroing the entries it set.
 */
#include "tool/formats/ObjPartWriter.h"

#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "standin/TagTable.h"
#include "tool/formats/obj/ObjGroupLine.h"

namespace tool {

namespace {

using Corner = ObjElements::Corner;

// `value` as the shortest decimal that reads back to it: to the single-
// precision number it is, where it is one (as LWO2 coordinates are), else
// to the double; -0 is written 0.
void appendNumber(double value, std::string* text) {
  char digits[32];
  // Casting a double beyond float's range is undefined, so the range is tested before the cast.
  // Infinities and NaN fail the test too and are printed as doubles.
  const bool inSingleRange = std::fabs(value) <= std::numeric_limits<float>::max();
  const float single = inSingleRange ? static_cast<float>(value) : 0.0f;
  // The float nearest 0.1 is 0.10000000149011612 as a double; it survives the trip through float,
  // so it prints as 0.1.
  const std::to_chars_result result = value == 0 ? std::to_chars(digits, digits + sizeof digits, 0)
                                      : inSingleRange && static_cast<double>(single) == value
                                          ? std::to_chars(digits, digits + sizeof digits, single)
                                          : std::to_chars(digits, digits + sizeof digits, value);
  text->append(digits, result.ptr);
}

// The keyword a polygon of `size` points drawn as `stroke` takes in OBJ.
char keywordOf(PolygonStroke stroke, uint32_t size) {
  // Dots are tested before the two-point case, so two points drawn as dots give `p`, while two
  // points of a surface give `l`.
  if (size == 1 || stroke == PolygonStroke::dots) return 'p';
  if (size == 2 || stroke == PolygonStroke::line) return 'l';
  return 'f';
}

}  // namespace

Outcome<void> ObjPartWriter::prepare(const std::vector<double>* positions) {
  if (document_.hasObjStatements()) {
    Outcome<ObjElements> statements = document_.objStatements();
    if (!statements) return std::move(statements).failure();
    elements_ = std::move(*statements);
  } else {
    Outcome<void> made = elementsOfMesh(positions);
    if (!made) return made;
  }
  // One slot per element, where 0 means not numbered yet. number() indexes these by element
  // without a check, so they are sized after elements_ is final.
  renumbered_[0].assign(elements_.points.size(), 0);
  renumbered_[1].assign(elements_.textures.size(), 0);
  renumbered_[2].assign(elements_.normals.size(), 0);
  return {};
}

Outcome<void> ObjPartWriter::elementsOfMesh(const std::vector<double>* positions) {
  const standin::Mesh& mesh = document_.mesh();
  // Declared outside the branch because `positions` may point into it until the end of the method.
  Outcome<std::vector<double>> read = std::vector<double>();
  if (positions == nullptr) {
    read = document_.pointPositions();
    if (!read) return std::move(read).failure();
    positions = &*read;
  }
  const Outcome<std::vector<PolygonStroke>> drawn = document_.polygonStrokes();
  if (!drawn) return drawn.failure();
  const std::vector<PolygonStroke>& strokes = *drawn;
  assert(positions->size() == size_t{3} * mesh.pointCount() && "three coordinates per point");
  // Starting from a fresh value also puts back the leading 0 of cornerStarts, on which the ranges
  // below build.
  elements_ = ObjElements();
  // Each point as `v x y z`.
  std::string statement;
  for (uint32_t point = 0; point < mesh.pointCount(); ++point) {
    statement = "v";
    for (int axis = 0; axis < 3; ++axis) {
      statement += ' ';
      appendNumber((*positions)[size_t{3} * point + axis], &statement);
    }
    elements_.points.push_back(elements_.keep(statement));
  }
  // Each polygon's points, its keyword from its stroke.
  elements_.corners.reserve(static_cast<size_t>(mesh.positionCount()));
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    const uint32_t* points = mesh.polygonPoints(polygon);
    const uint32_t size = mesh.polygonSize(polygon);
    // Texture and normal stay none, so writePolygon() writes bare point numbers for these corners.
    for (uint32_t k = 0; k < size; ++k) elements_.corners.push_back(Corner{points[k]});
    // A triangle followed by a quad gives cornerStarts {0, 3, 7}: the quad's corners are 3 to 6.
    elements_.cornerStarts.push_back(elements_.corners.size());
    const PolygonStroke stroke = strokes.empty() ? PolygonStroke::surface : strokes[polygon];
    elements_.keywords.push_back(keywordOf(stroke, size));
  }
  return {};
}

// Relies on renumbered_ being all 0 on entry. Corners using points 7, 2, 7, 9 give order_[0] = {7,
// 2, 9}, and points 7, 2 and 9 get the numbers 1, 2 and 3.
void ObjPartWriter::number(const uint32_t* polygons, size_t count) {
  for (std::vector<uint32_t>& order : order_) order.clear();
  const auto take = [this](int kind, uint32_t element) {
    // The test for none comes first, since none would index far past the table.
    if (element == ObjElements::none || renumbered_[kind][element] != 0) return;
    order_[kind].push_back(element);
    // The size is taken after the push, so numbers start at 1 and 0 stays free as the mark for
    // unused.
    renumbered_[kind][element] = static_cast<uint32_t>(order_[kind].size());
  };
  for (size_t k = 0; k < count; ++k) {
    const uint32_t polygon = polygons[k];
    for (uint64_t c = elements_.cornerStarts[polygon]; c < elements_.cornerStarts[polygon + 1];
         ++c) {
      const Corner& corner = elements_.corners[static_cast<size_t>(c)];
      take(0, corner.point);
      take(1, corner.texture);
      take(2, corner.normal);
    }
  }
}

// Needs the numbers number() has set for this polygon. A corner with point 4, texture 2 and normal
// 3 is written `4/2/3`; without the texture `4//3`, without the normal `4/2`, with neither `4`.
void ObjPartWriter::writePolygon(uint32_t polygon, std::string* line) const {
  *line += elements_.keywords[polygon];
  for (uint64_t c = elements_.cornerStarts[polygon]; c < elements_.cornerStarts[polygon + 1]; ++c) {
    const Corner& corner = elements_.corners[static_cast<size_t>(c)];
    *line += ' ' + std::to_string(renumbered_[0][corner.point]);
    if (corner.texture == ObjElements::none && corner.normal == ObjElements::none) continue;
    *line += '/';
    if (corner.texture != ObjElements::none)
      *line += std::to_string(renumbered_[1][corner.texture]);
    if (corner.normal != ObjElements::none) {
      *line += '/' + std::to_string(renumbered_[2][corner.normal]);
    }
  }
  *line += elements_.lineEnding;
}

void ObjPartWriter::appendLibrary(std::string_view statement, std::string* text) const {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t at = 0;
  while (at < statement.size() && blank(statement[at])) ++at;
  while (at < statement.size() && !blank(statement[at])) ++at;  // the keyword
  text->append(statement.substr(0, at));
  for (;;) {
    while (at < statement.size() && blank(statement[at])) text->push_back(statement[at++]);
    if (at == statement.size()) return;
    const size_t word = at;
    while (at < statement.size() && !blank(statement[at])) ++at;
    // Blanks were skipped and the end ruled out, so the word has at least one character and
    // name[0] is valid.
    const std::string_view name = statement.substr(word, at - word);
    // A comment ends the names; an absolute path (/x, \\server, C:) stays.
    if (name[0] == '#') {
      text->append(statement.substr(word));
      return;
    }
    const bool absolute = name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':');
    if (!absolute) text->append(libraryFolder_);
    text->append(name);
  }
}

void ObjPartWriter::write(const uint32_t* polygons, size_t count, std::ostream& out) {
  const std::string& ending = elements_.lineEnding;
  std::string text;
  for (const ObjElements::Span& library : elements_.libraries) {
    appendLibrary(elements_.textOf(library), &text);
    text.append(ending);
  }
  // The elements in the order the polygons first use them.
  number(polygons, count);
  // The order must match the kinds used in number(): 0 points, 1 texture points, 2 normals.
  const std::vector<ObjElements::Span>* spans[3] = {&elements_.points, &elements_.textures,
                                                    &elements_.normals};
  for (int kind = 0; kind < 3; ++kind) {
    // OBJ numbers elements by their place in the file, so writing them in the sequence of order_
    // is what makes the numbers in renumbered_ true.
    for (const uint32_t element : order_[kind]) {
      text.append(elements_.textOf((*spans[kind])[element])).append(ending);
    }
  }
  // The polygons, each under its group, material and smoothing group,
  // each written where its statement changes (none stands before the first).
  const standin::Mesh& mesh = document_.mesh();
  int32_t group = standin::TagTable::none;  // the tag of the group in force; none: a bare `g`
  // Statements are compared by text, not by index: a second `usemtl red` further on in the source
  // is not written again while the first is in force. The views point into elements_.text, which
  // does not change during a write.
  std::string_view states[2];
  for (size_t k = 0; k < count; ++k) {
    const uint32_t polygon = polygons[k];
    // A name no group statement holds (LWO2's "front wheel") is left out.
    const std::string* tag = mesh.tag(polygon);
    const bool fit = tag != nullptr && ObjGroupLine::nameFault(*tag) == nullptr;
    // Names that do not fit share the id none with untagged polygons, so a run of them gets one
    // bare `g` at most.
    const int32_t id = fit ? mesh.tagId(polygon) : standin::TagTable::none;
    if (id != group) {
      ObjGroupLine::append(fit ? tag : nullptr, ending, &text);
      group = id;
    }
    const uint32_t inForce[2] = {
        elements_.materials.empty() ? ObjElements::none : elements_.materials[polygon],
        elements_.smoothing.empty() ? ObjElements::none : elements_.smoothing[polygon]};
    for (int state = 0; state < 2; ++state) {
      if (inForce[state] == ObjElements::none) continue;
      const std::string_view stated = elements_.textOf(elements_.states[inForce[state]]);
      if (stated == states[state]) continue;
      states[state] = stated;
      text.append(stated).append(ending);
    }
    writePolygon(polygon, &text);
    // Polygon text is passed on once 65536 bytes have gathered, which bounds the buffer while
    // polygons are written; the element statements before them are gathered whole.
    if (text.size() >= 1 << 16) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Every number back to 0 for the next file.
  for (int kind = 0; kind < 3; ++kind) {
    // Going through order_ resets just the entries this file used, so the cost follows the part's
    // size and not the mesh's. An entry left over would make number() skip that element in the
    // next file.
    for (const uint32_t element : order_[kind]) renumbered_[kind][element] = 0;
  }
}

}  // namespace tool
