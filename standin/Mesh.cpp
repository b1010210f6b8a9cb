/*
 * Stores polygons of any length in flat arrays: polygonPoints_ holds the corners back to back, and
 * polygonStarts_ holds the offsets that cut them into polygons. Elements are only added at the
 * end, so their numbers stay stable, and the adding methods grow the per-polygon arrays together.
 * Range checks are asserts, so they vanish under NDEBUG.
 */
#include "standin/Mesh.h"

#include <cassert>

namespace standin {

uint32_t Mesh::addPoint(int32_t layer) {
  return addPoints(1, layer);
}

uint32_t Mesh::addPoints(uint32_t count, int32_t layer) {
  const uint32_t first = pointCount();
  pointLayers_.insert(pointLayers_.end(), count, layer);
  // The preset table is either empty or has one entry per point; once in use it must grow with the
  // points, or pointBufferPreset would read past its end.
  if (!pointPresets_.empty()) pointPresets_.resize(pointLayers_.size(), 0);
  return first;
}

uint32_t Mesh::addPolygon(const uint32_t* points, uint32_t count, bool selected,
                          std::optional<std::string_view> tag, int32_t layer) {
  const uint32_t number = polygonCount();
  for (uint32_t i = 0; i < count; ++i) {
    assert(points[i] < pointCount() && "a polygon uses points of the mesh only");
  }
  polygonPoints_.insert(polygonPoints_.end(), points, points + count);
  // Pushed after the corners, so it is this polygon's end and the next one's start: a triangle and
  // then a quad give 0, 3, 7.
  polygonStarts_.push_back(polygonPoints_.size());
  polygonSelected_.push_back(selected ? 1 : 0);
  polygonLayers_.push_back(layer);
  polygonTags_.push_back(tag ? tags_.intern(*tag) : TagTable::none);
  return number;
}

uint32_t Mesh::addPolygon(std::initializer_list<uint32_t> points, bool selected,
                          std::optional<std::string_view> tag, int32_t layer) {
  return addPolygon(points.begin(), static_cast<uint32_t>(points.size()), selected, tag, layer);
}

void Mesh::reserve(uint32_t points, uint32_t polygons, uint64_t positions) {
  pointLayers_.reserve(points);
  polygonStarts_.reserve(polygons + size_t{1});
  polygonPoints_.reserve(positions);
  polygonSelected_.reserve(polygons);
  polygonLayers_.reserve(polygons);
  polygonTags_.reserve(polygons);
}

uint32_t Mesh::appendPolygons(uint32_t count, uint64_t positions, Appended* appended) {
  const uint32_t first = polygonCount();
  const uint64_t firstPosition = positionCount();
  polygonPoints_.resize(firstPosition + positions);
  // The old last offset already is the first new polygon's start, so only ends are added. One
  // triangle plus 2 polygons of 7 positions turns 0, 3 into 0, 3, 10, 10, and ends then points at
  // the first 10.
  polygonStarts_.resize(polygonStarts_.size() + count, firstPosition + positions);
  polygonSelected_.resize(polygonSelected_.size() + count, 1);
  polygonLayers_.resize(polygonLayers_.size() + count, 1);
  polygonTags_.resize(polygonTags_.size() + count, TagTable::none);
  // Taken after the resizes, which may move the arrays; adding more polygons later can leave these
  // pointers dangling.
  appended->ends = polygonStarts_.data() + first + 1;
  appended->points = polygonPoints_.data() + firstPosition;
  appended->tags = polygonTags_.data() + first;
  return first;
}

const uint32_t* Mesh::polygonPoints(uint32_t polygon) const {
  assert(polygon < polygonCount() && "polygon number out of range");
  return polygonPoints_.data() + polygonStarts_[polygon];
}

uint32_t Mesh::polygonSize(uint32_t polygon) const {
  assert(polygon < polygonCount() && "polygon number out of range");
  return static_cast<uint32_t>(polygonStarts_[polygon + 1] - polygonStarts_[polygon]);
}

void Mesh::swapPolygonPoints(std::vector<uint32_t>* points) {
  assert(points->size() == polygonPoints_.size() && "one point number per corner");
  // The offsets stay, so each polygon keeps its size; the caller gets the old numbers back.
  polygonPoints_.swap(*points);
}

void Mesh::setSelected(uint32_t polygon, bool selected) {
  polygonSelected_[polygon] = selected ? 1 : 0;
}

const std::string* Mesh::tag(uint32_t polygon) const {
  const int32_t id = polygonTags_[polygon];
  return id == TagTable::none ? nullptr : &tags_.text(id);
}

void Mesh::setTag(uint32_t polygon, std::optional<std::string_view> tag) {
  polygonTags_[polygon] = tag ? tags_.intern(*tag) : TagTable::none;
}

void Mesh::setTagId(uint32_t polygon, int32_t id) {
  assert((id == TagTable::none || (id >= 0 && id < tags_.size())) && "unknown tag id");
  polygonTags_[polygon] = id;
}

void Mesh::swapTagIds(std::vector<int32_t>* ids) {
  assert(ids->size() == polygonTags_.size() && "one tag id per polygon");
  polygonTags_.swap(*ids);
}

void Mesh::presetPointBuffer(uint32_t point, uint32_t value) {
  assert(point < pointCount() && "point number out of range");
  // The first preset creates the table, with 0 for the other points.
  if (pointPresets_.empty()) pointPresets_.resize(pointCount(), 0);
  pointPresets_[point] = value;
}

uint32_t Mesh::pointBufferPreset(uint32_t point) const {
  return pointPresets_.empty() ? 0 : pointPresets_[point];
}

}  // namespace standin
