#include "standin/Mesh.h"

#include <algorithm>
#include <cassert>

namespace standin {

uint32_t Mesh::addPoint(int32_t layer) {
  return addPoints(1, layer);
}

uint32_t Mesh::addPoints(uint32_t count, int32_t layer) {
  const uint32_t first = pointCount();
  // One layer for all points until a point is on another.
  if (pointLayers_.empty() && count > 0 && layer != pointLayer_) {
    if (first == 0)
      pointLayer_ = layer;
    else
      keepPointLayers();
  }
  if (!pointLayers_.empty()) pointLayers_.insert(pointLayers_.end(), count, layer);
  pointCount_ += count;
  if (!pointPresets_.empty()) pointPresets_.resize(pointCount_, 0);
  return first;
}

uint32_t Mesh::addPolygon(const uint32_t* points, uint32_t count, bool selected,
                          std::optional<std::string_view> tag, int32_t layer) {
  assert(appendedEnds_.empty() && "an append is ended before the mesh is used");
  const uint32_t number = polygonCount();
  for (uint32_t i = 0; i < count; ++i) {
    assert(points[i] < pointCount() && "a polygon uses points of the mesh only");
  }
  // Offsets and layers written out only once polygons differ in them.
  if (!keepsCommonSize(count)) keepStarts(number);
  if (number == 0) commonSize_ = count;
  if (polygonLayers_.empty() && layer != polygonLayer_) {
    if (number == 0)
      polygonLayer_ = layer;
    else
      keepPolygonLayers();
  }
  polygonPoints_.insert(polygonPoints_.end(), points, points + count);
  if (!polygonStarts_.empty()) polygonStarts_.push_back(polygonPoints_.size());
  polygonFlags_.push_back(selected ? EDFLAG_SELECTED : 0);
  if (!polygonLayers_.empty()) polygonLayers_.push_back(layer);
  if (!polygonTypes_.empty()) polygonTypes_.push_back(ED_TAG_FACE);
  if (!polygonSurfaces_.empty()) polygonSurfaces_.push_back(TagTable::none);
  // One tag id for all polygons until a polygon has another.
  const int32_t id = tag ? tags_.intern(*tag) : TagTable::none;
  if (polygonTags_.empty() && number == 0) commonTag_ = id;
  if (id != commonTag_) keepTags(number);
  if (!polygonTags_.empty()) polygonTags_.push_back(id);
  return number;
}

bool Mesh::keepsCommonSize(uint32_t size) const {
  // Empty polygons are always given offsets, so that a common size is never 0.
  return polygonStarts_.empty() && size != 0 && (polygonCount() == 0 || size == commonSize_);
}

void Mesh::keepStarts(uint32_t polygons) {
  if (!polygonStarts_.empty()) return;
  polygonStarts_.resize(size_t{polygons} + 1);
  for (uint32_t p = 0; p <= polygons; ++p) polygonStarts_[p] = uint64_t{p} * commonSize_;
}

void Mesh::keepPointLayers() {
  pointLayers_.assign(pointCount_, pointLayer_);
}

void Mesh::keepPolygonLayers() {
  polygonLayers_.assign(polygonCount(), polygonLayer_);
}

void Mesh::keepTags(uint32_t polygons) {
  if (polygonTags_.empty()) polygonTags_.assign(polygons, commonTag_);
}

uint32_t Mesh::addPolygon(std::initializer_list<uint32_t> points, bool selected,
                          std::optional<std::string_view> tag, int32_t layer) {
  return addPolygon(points.begin(), static_cast<uint32_t>(points.size()), selected, tag, layer);
}

void Mesh::reserve(uint32_t points, uint32_t polygons, uint64_t positions) {
  // Layers, offsets and tags are not reserved: most meshes never write them out.
  (void)points;
  polygonPoints_.reserve(positions);
  polygonFlags_.reserve(polygons);
}

uint32_t Mesh::appendPolygons(uint32_t count, uint64_t positions, Appended* appended) {
  assert(appendedEnds_.empty() && "one append at a time");
  const uint32_t first = polygonCount();
  const uint64_t firstPosition = positionCount();
  polygonPoints_.resize(firstPosition + positions);
  appendedEnds_.assign(count, firstPosition + positions);
  // The new polygons are on layer 1: the others' layer written out first if it is another.
  if (polygonLayers_.empty() && polygonLayer_ != 1 && count > 0) {
    if (first == 0)
      polygonLayer_ = 1;
    else
      keepPolygonLayers();
  }
  polygonFlags_.resize(polygonFlags_.size() + count, EDFLAG_SELECTED);
  if (!polygonLayers_.empty()) polygonLayers_.resize(polygonLayers_.size() + count, 1);
  if (!polygonTypes_.empty()) polygonTypes_.resize(polygonTypes_.size() + count, ED_TAG_FACE);
  if (!polygonSurfaces_.empty()) {
    polygonSurfaces_.resize(polygonSurfaces_.size() + count, TagTable::none);
  }
  // The tags beside the mesh's until one of them is a tag.
  if (polygonTags_.empty()) {
    appendedTags_.assign(count, TagTable::none);
    appended->tags = appendedTags_.data();
  } else {
    polygonTags_.resize(polygonTags_.size() + count, TagTable::none);
    appended->tags = polygonTags_.data() + first;
  }
  appended->ends = appendedEnds_.data();
  appended->points = polygonPoints_.data() + firstPosition;
  return first;
}

void Mesh::endAppend() {
  const auto count = static_cast<uint32_t>(appendedEnds_.size());
  const uint32_t first = polygonCount() - count;
  // The new polygons' sizes, against the common one.
  uint64_t start = polygonStart(first);
  bool common = polygonStarts_.empty();
  for (uint32_t k = 0; k < count && common; ++k) {
    const uint64_t size = appendedEnds_[k] - start;
    common = appendedEnds_[k] > start && size == (first == 0 && k == 0 ? size : commonSize_);
    if (first == 0 && k == 0) commonSize_ = static_cast<uint32_t>(size);
    start = appendedEnds_[k];
  }
  if (!common) {
    keepStarts(first);
    polygonStarts_.insert(polygonStarts_.end(), appendedEnds_.begin(), appendedEnds_.end());
  }
  assert(polygonStart(polygonCount()) == positionCount() && "the last end is the positions' end");
  std::vector<uint64_t>().swap(appendedEnds_);
  // The tags written beside the mesh's, kept only if one differs from the common one.
  if (!appendedTags_.empty()) {
    if (first == 0) commonTag_ = appendedTags_[0];
    const int32_t common = commonTag_;
    const bool differ = std::any_of(appendedTags_.begin(), appendedTags_.end(),
                                    [common](int32_t id) { return id != common; });
    if (differ) {
      keepTags(first);
      polygonTags_.insert(polygonTags_.end(), appendedTags_.begin(), appendedTags_.end());
    }
  }
  std::vector<int32_t>().swap(appendedTags_);
}

const uint32_t* Mesh::polygonPoints(uint32_t polygon) const {
  assert(polygon < polygonCount() && "polygon number out of range");
  return polygonPoints_.data() + polygonStart(polygon);
}

uint32_t Mesh::polygonSize(uint32_t polygon) const {
  assert(polygon < polygonCount() && "polygon number out of range");
  if (polygonStarts_.empty()) return commonSize_;
  return static_cast<uint32_t>(polygonStarts_[polygon + 1] - polygonStarts_[polygon]);
}

void Mesh::swapPolygonPoints(std::vector<uint32_t>* points) {
  assert(points->size() == polygonPoints_.size() && "one point number per corner");
  // The offsets stay, so each polygon keeps its size; the caller gets the old numbers back.
  polygonPoints_.swap(*points);
}

void Mesh::setSelected(uint32_t polygon, bool selected) {
  const int others = polygonFlags_[polygon] & ~EDFLAG_SELECTED;
  polygonFlags_[polygon] = static_cast<uint8_t>(others | (selected ? EDFLAG_SELECTED : 0));
}

void Mesh::clearSelection() {
  for (uint8_t& flags : polygonFlags_) flags &= static_cast<uint8_t>(~EDFLAG_SELECTED);
}

void Mesh::setFlags(uint32_t polygon, int flags) {
  assert((flags & ~polygonFlagBits) == 0 && "a polygon carries the host's four flags only");
  polygonFlags_[polygon] = static_cast<uint8_t>(flags);
}

void Mesh::setType(uint32_t polygon, EDTagType type) {
  // Every polygon is a face until some polygon is not.
  if (polygonTypes_.empty() && type == ED_TAG_FACE) return;
  if (polygonTypes_.empty()) polygonTypes_.assign(polygonCount(), ED_TAG_FACE);
  polygonTypes_[polygon] = type;
}

const std::string& Mesh::surface(uint32_t polygon) const {
  const int32_t id = surfaceId(polygon);
  return id == TagTable::none ? defaultSurface() : surfaces_.text(id);
}

void Mesh::setSurface(uint32_t polygon, std::string_view surface) {
  // "Default" is one surface, however it was given: no id of its own.
  const bool plain = surface == defaultSurface();
  if (polygonSurfaces_.empty() && plain) return;
  if (polygonSurfaces_.empty()) polygonSurfaces_.assign(polygonCount(), TagTable::none);
  polygonSurfaces_[polygon] = plain ? TagTable::none : surfaces_.intern(surface);
}

void Mesh::setSurfaces(uint32_t first, uint32_t count, std::string_view surface) {
  assert(uint64_t{first} + count <= polygonCount() && "the polygons exist");
  const bool plain = surface == defaultSurface();
  if (count == 0 || (polygonSurfaces_.empty() && plain)) return;
  if (polygonSurfaces_.empty()) polygonSurfaces_.assign(polygonCount(), TagTable::none);
  const int32_t id = plain ? TagTable::none : surfaces_.intern(surface);
  std::fill_n(polygonSurfaces_.begin() + first, count, id);
}

const std::string& Mesh::defaultSurface() {
  static const std::string surface = "Default";
  return surface;
}

const std::string* Mesh::tag(uint32_t polygon) const {
  const int32_t id = tagId(polygon);
  return id == TagTable::none ? nullptr : &tags_.text(id);
}

void Mesh::setTag(uint32_t polygon, std::optional<std::string_view> tag) {
  setTagId(polygon, tag ? tags_.intern(*tag) : TagTable::none);
}

void Mesh::setTagId(uint32_t polygon, int32_t id) {
  assert(polygon < polygonCount() && "polygon number out of range");
  assert((id == TagTable::none || (id >= 0 && id < tags_.size())) && "unknown tag id");
  // One tag id for all polygons until a polygon has another.
  if (polygonTags_.empty() && (id == commonTag_ || polygonCount() == 1)) {
    commonTag_ = id;
    return;
  }
  keepTags(polygonCount());
  polygonTags_[polygon] = id;
}

std::vector<int32_t> Mesh::tagIds() const {
  if (polygonTags_.empty()) return std::vector<int32_t>(polygonCount(), commonTag_);
  return polygonTags_;
}

void Mesh::swapTagIds(std::vector<int32_t>* ids) {
  assert(ids->size() == polygonCount() && "one tag id per polygon");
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
