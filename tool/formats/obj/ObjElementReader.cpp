/*
 * Builds, in a second pass over an OBJ input, the tables from which its parts can be written as
 * separate files. read() hands each statement to take(), which stores definition lines in file
 * order and passes polygons to takePolygon(); there the points come from the mesh and resolve()
 * turns the other two fields of a corner into numbers counted from 0. A Pass carries the polygon
 * counter, the states in force and any failure between calls. Positive numbers can be judged only
 * once the whole input has been seen, so checkHighest() has to run after the rescan.
 */
#include "tool/formats/obj/ObjElementReader.h"

#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "tool/formats/obj/ObjRescanner.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

namespace {

const char* const kindNames[2] = {"texture point", "normal"};

// A corner's texture point and normal fields ("i", "i/t", "i//n", "i/t/n"),
// each 0 when the corner has none; false when a field is no number.
bool cornerFields(std::string_view word, int64_t fields[2]) {
  fields[0] = fields[1] = 0;
  const size_t slash = word.find('/');
  if (slash == std::string_view::npos) return true;
  // The point field before the first slash is skipped, since the mesh already holds the resolved
  // point. For `5//9` p starts on the second slash: field 0 stays 0, the slash is stepped over and
  // field 1 becomes 9.
  const char* p = word.data() + slash + 1;
  const char* end = word.data() + word.size();
  for (int field = 0; field < 2 && p <= end; ++field) {
    if (p < end && *p != '/') {
      // A sign, then digits; beyond 64 bits the largest of the sign.
      const bool negative = *p == '-';
      // from_chars accepts no sign for an unsigned type, so one sign is stepped over here; a
      // second one, as in `+-3`, fails the parse.
      if (*p == '+' || negative) ++p;
      uint64_t magnitude = 0;
      const std::from_chars_result taken = std::from_chars(p, end, magnitude);
      // A written 0 is refused because numbering starts at 1 and 0 already means that the field is
      // absent.
      if (taken.ptr == p || magnitude == 0) return false;
      if (taken.ec != std::errc() || magnitude > uint64_t{INT64_MAX}) magnitude = INT64_MAX;
      fields[field] = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
      p = taken.ptr;
    }
    if (p == end) return true;
    if (*p != '/') return false;
    ++p;
  }
  return p >= end;
}

// Notes that `inForce` stands over `polygon` in `*perPolygon`, which stays
// empty while none does (the polygons before the first then have none).
void keepInForce(std::vector<uint32_t>* perPolygon, uint32_t inForce, uint32_t polygon) {
  if (perPolygon->empty() && inForce == ObjElements::none) return;
  // Calls come once per polygon and in order, so this fills only before the first entry: a first
  // state at polygon 3 gives none to 0 to 2 and its own index to 3. After that the size already
  // equals polygon.
  perPolygon->resize(polygon, ObjElements::none);
  perPolygon->push_back(inForce);
}

// The statement's bytes without its final line ending.
std::string_view withoutEnding(const ObjStatement& statement) {
  return {statement.begin, static_cast<size_t>(statement.eol - statement.begin)};
}

}  // namespace

Outcome<ObjElements> ObjElementReader::read() const {
  ObjElements elements;
  elements.lineEnding = lineEnding_;
  elements.keywords.reserve(mesh_.polygonCount());
  elements.cornerStarts.reserve(size_t{mesh_.polygonCount()} + 1);
  elements.corners.reserve(static_cast<size_t>(mesh_.positionCount()));
  Pass pass;
  pass.elements = &elements;
  Outcome<void> rescanned = ObjRescanner(source_).rescan(
      [this, &pass](const ObjStatement& statement) { return take(statement, &pass); });
  // The pass's own fault first, then the rescan's, then a file that ended early.
  if (!pass.fault.empty()) return Failure::ofRun(std::move(pass.fault));
  if (!rescanned) return std::move(rescanned).failure();
  // Surplus polygons are caught in takePolygon(); this catches an input that now holds fewer.
  if (pass.polygon != mesh_.polygonCount()) return Failure::ofRun(ObjRescanner(source_).changed());
  Outcome<void> highest = checkHighest(pass);
  if (!highest) return std::move(highest).failure();
  return elements;
}

bool ObjElementReader::take(const ObjStatement& statement, Pass* pass) const {
  ObjElements& elements = *pass->elements;
  ObjWords words(statement);
  const std::string_view keyword = words.next();
  // Each kind of statement a part's file needs, by its keyword.
  if (keyword == "v") {
    elements.points.push_back(elements.keep(withoutEnding(statement)));
  } else if (keyword == "vt") {
    elements.textures.push_back(elements.keep(withoutEnding(statement)));
  } else if (keyword == "vn") {
    elements.normals.push_back(elements.keep(withoutEnding(statement)));
  } else if (keyword == "mtllib") {
    elements.libraries.push_back(elements.keep(withoutEnding(statement)));
  } else if (keyword == "usemtl" || keyword == "s") {
    uint32_t& inForce = keyword == "s" ? pass->smoothing : pass->material;
    // Both keywords share the states list, and the value in force is the index its line is about
    // to take there, so it must be set before the push.
    inForce = static_cast<uint32_t>(elements.states.size());
    elements.states.push_back(elements.keep(withoutEnding(statement)));
  } else if (keyword == "f" || keyword == "l" || keyword == "p") {
    return takePolygon(statement, pass);
  }
  return true;
}

bool ObjElementReader::takePolygon(const ObjStatement& statement, Pass* pass) const {
  ObjElements& elements = *pass->elements;
  const uint32_t polygon = pass->polygon++;
  if (polygon >= mesh_.polygonCount()) {
    pass->fault = ObjRescanner(source_).changed();
    return false;
  }
  const uint32_t* points = mesh_.polygonPoints(polygon);
  const uint32_t size = mesh_.polygonSize(polygon);
  ObjWords words(statement);
  words.next();
  uint32_t corner = 0;
  for (std::string_view word = words.next(); !word.empty() && word[0] != '#'; word = words.next()) {
    int64_t fields[2];
    // Too many corners or a field that does not parse is reported as a changed file, not as a
    // syntax fault. The count is tested first, which keeps points[corner++] within the polygon.
    if (corner == size || !cornerFields(word, fields)) {
      pass->fault = ObjRescanner(source_).changed();
      return false;
    }
    ObjElements::Corner taken;
    taken.point = points[corner++];
    if (!resolve(statement, 0, fields[0], &taken.texture, pass) ||
        !resolve(statement, 1, fields[1], &taken.normal, pass)) {
      return false;
    }
    elements.corners.push_back(taken);
  }
  if (corner != size) {
    pass->fault = ObjRescanner(source_).changed();
    return false;
  }
  elements.cornerStarts.push_back(elements.corners.size());
  elements.keywords.push_back(ObjWords(statement).next()[0]);
  keepInForce(&elements.materials, pass->material, polygon);
  keepInForce(&elements.smoothing, pass->smoothing, polygon);
  return true;
}

bool ObjElementReader::resolve(const ObjStatement& statement, int kind, int64_t value,
                               uint32_t* number, Pass* pass) const {
  if (value == 0) return true;
  const ObjElements& elements = *pass->elements;
  const int64_t defined =
      static_cast<int64_t>(kind == 0 ? elements.textures.size() : elements.normals.size());
  // A negative number counts back from the last one so far; a positive one
  // past them is checked at the end.
  if (value < 0) {
    // -value cannot overflow, as cornerFields() keeps the magnitude within INT64_MAX. With 5
    // defined so far, -2 gives 5 - 2 = 3, the fourth one, and -6 is refused.
    if (-value > defined) {
      pass->fault = ObjStatementGrammar(source_.name).where(statement.line) + kindNames[kind] +
                    " " + std::to_string(value) + " is out of range: " + std::to_string(defined) +
                    " " + kindNames[kind] + (defined == 1 ? " is" : "s are") +
                    " defined before this line";
      return false;
    }
    *number = static_cast<uint32_t>(defined + value);
    return true;
  }
  // Only a number past every earlier one can be the first past the last.
  std::vector<std::pair<int64_t, uint64_t>>& forward = pass->forward[kind];
  // Of 3, 7, 5, 9 the list keeps 3, 7, 9; 5 needs no entry, because it can be out of range only if
  // the earlier 7 is too.
  if (forward.empty() || value > forward.back().first) forward.emplace_back(value, statement.line);
  *number = value > ObjStatementGrammar::largestIndex ? ObjElements::none
                                                      : static_cast<uint32_t>(value - 1);
  return true;
}

Outcome<void> ObjElementReader::checkHighest(const Pass& pass) const {
  const ObjElements& elements = *pass.elements;
  // Texture points are checked before normals, so a bad texture number is reported even when a bad
  // normal stands on an earlier line.
  for (int kind = 0; kind < 2; ++kind) {
    const auto defined =
        static_cast<int64_t>(kind == 0 ? elements.textures.size() : elements.normals.size());
    for (const auto& [value, line] : pass.forward[kind]) {
      // The values rise in file order, so the first one above the count is also the earliest: with
      // 6 defined, 3, 7, 9 reports 7.
      if (value <= defined) continue;
      return Failure::ofRun(ObjStatementGrammar(source_.name).where(line) + kindNames[kind] + " " +
                            std::to_string(value) + " is out of range: the file has " +
                            std::to_string(defined) + " " + kindNames[kind] +
                            (defined == 1 ? "" : "s"));
    }
  }
  return {};
}

}  // namespace tool
