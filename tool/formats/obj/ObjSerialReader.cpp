#include "tool/formats/obj/ObjSerialReader.h"

#include <algorithm>
#include <limits>

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

// Points and polygons a file may hold: their numbers must fit below the
// largest 32-bit number, which means none.
constexpr uint64_t countLimit = std::numeric_limits<uint32_t>::max() - 1;

}  // namespace

bool ObjSerialReader::read(ObjStatementReader& reader, const ProgressCallback& progress,
                           uint64_t total, std::string* error) {
  uint64_t statements = 0;
  bool endingSeen = false;
  ObjStatement statement;
  while (reader.next(&statement)) {
    // Report progress every so many statements.
    if (progress && (++statements & 0xffff) == 0) progress(reader.consumed(), total);
    if (!endingSeen && statement.eol != statement.end) {
      lineEnding_ = std::string(statement.lineEnding());
      endingSeen = true;
    }
    polygon_.defined = mesh_.pointCount() + int64_t{pendingPoints_};
    polygon_.resize(0);
    if (!grammar_.parse(statement, &polygon_)) {
      *error = grammar_.error();
      return false;
    }
    switch (grammar_.kind()) {
      case Kind::point:
        if (!readPoint(statement, error)) return false;
        if (keep_) grammar_.appendCoordinates(&positions_);
        break;
      case Kind::group:
        groupId_ = grammar_.tag() ? mesh_.tags().intern(*grammar_.tag()) : standin::TagTable::none;
        break;
      case Kind::polygon:
        if (pendingPoints_ > 0) mesh_.addPoints(pendingPoints_);
        pendingPoints_ = 0;
        if (!checkPolygon(statement, error)) return false;
        addPolygon();
        if (keep_) keepStroke();
        break;
      case Kind::other:
        break;
    }
  }
  if (pendingPoints_ > 0) mesh_.addPoints(pendingPoints_);
  if (!reader.error().empty()) {
    *error = reader.error();
    return false;
  }
  if (!checkForwardReferences(error)) return false;
  if (progress) progress(total, total);
  return true;
}

bool ObjSerialReader::readPoint(const ObjStatement& statement, std::string* error) {
  // Coordinates are kept by copying the statement; the grammar checked them.
  if (mesh_.pointCount() + uint64_t{pendingPoints_} < countLimit) {
    ++pendingPoints_;
    return true;
  }
  *error = grammar_.where(statement.line) + "too many points (the limit is " +
           std::to_string(countLimit) + ")";
  return false;
}

bool ObjSerialReader::checkPolygon(const ObjStatement& statement, std::string* error) {
  // A negative index reaches back only to the first point; a positive one
  // past the points defined so far is checked once the file is read.
  const int64_t defined = polygon_.defined;
  if (polygon_.beforeFirst != 0) {
    *error = grammar_.where(statement.line) + "point " + std::to_string(polygon_.beforeFirst) +
             " is out of range: " + std::to_string(defined) +
             (defined == 1 ? " point is" : " points are") + " defined before this line";
    return false;
  }
  // Only an index past every earlier one can be the first past the last point.
  const int64_t highest = polygon_.highest;
  if (highest > 0 && (forward_.empty() || highest > forward_.back().first)) {
    forward_.emplace_back(highest, statement.line);
  }
  if (mesh_.polygonCount() < countLimit) return true;
  *error = grammar_.where(statement.line) + "too many polygons";
  return false;
}

void ObjSerialReader::addPolygon() {
  // A polygon that names points defined later goes in unchecked; the
  // points are there by the end of the file, or the file is refused.
  const std::vector<uint32_t>& points = polygon_.points;
  const auto count = static_cast<uint32_t>(points.size());
  if (polygon_.highest == 0) {
    mesh_.setTagId(mesh_.addPolygon(points.data(), count), groupId_);
    return;
  }
  standin::Mesh::Appended appended{};
  mesh_.appendPolygons(1, count, &appended);
  std::copy(points.begin(), points.end(), appended.points);
  *appended.tags = groupId_;
  mesh_.endAppend();
}

void ObjSerialReader::keepStroke() {
  // Nothing while every polygon so far is a surface; then one per polygon.
  const PolygonStroke stroke = grammar_.stroke();
  if (strokes_.empty() && stroke == PolygonStroke::surface) return;
  strokes_.resize(mesh_.polygonCount(), PolygonStroke::surface);
  strokes_.back() = stroke;
}

bool ObjSerialReader::checkForwardReferences(std::string* error) const {
  // The first polygon that names a point past the last is the first whose
  // largest such index passes every one before it.
  const int64_t points = mesh_.pointCount();
  for (const auto& [index, line] : forward_) {
    if (index <= points) continue;
    *error = grammar_.where(line) + "point " + std::to_string(index) +
             " is out of range: the file has " + std::to_string(points) +
             (points == 1 ? " point" : " points");
    return false;
  }
  return true;
}

}  // namespace tool
