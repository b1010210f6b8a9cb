// Mesh: the stand-in host's in-memory model of one object.
//
// Points are numbered 0..pointCount()-1 and polygons 0..polygonCount()-1 in
// the order in which the host's scans visit them. A polygon is a list of
// point numbers (any length, repeats allowed), its flags (the host's
// EDFLAG_* bits: the user's selection, deleted, a curve's continuity at
// either end), a layer, a type (a tag word: FACE unless the file says
// otherwise), a surface ("Default" unless the file names one) and an
// optional PART tag. Coordinates are not kept: nothing here needs them.
// Layers, polygon offsets and tags are written out only once they differ: a
// mesh on one layer holds one layer number, a mesh of quads alone no
// offsets, a mesh of one PART tag (or none) one tag id.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "host/MeshEdit.h"
#include "standin/TagTable.h"

namespace standin {

class Mesh {
 public:
  // Adds a point on `layer` (1-based); returns its number.
  uint32_t addPoint(int32_t layer = 1);
  // Adds `count` points on `layer`; returns the number of the first.
  uint32_t addPoints(uint32_t count, int32_t layer = 1);
  // Adds a polygon over existing points; returns its number.
  uint32_t addPolygon(const uint32_t* points, uint32_t count, bool selected = true,
                      std::optional<std::string_view> tag = std::nullopt, int32_t layer = 1);
  uint32_t addPolygon(std::initializer_list<uint32_t> points, bool selected = true,
                      std::optional<std::string_view> tag = std::nullopt, int32_t layer = 1);
  void reserve(uint32_t points, uint32_t polygons, uint64_t positions);
  // Room for `count` more polygons of `positions` point numbers in all, for
  // a reader to fill on several threads: each new polygon is a selected
  // face of the default surface, on layer 1 and untagged; the caller must then write, for new
  // polygon k, its end offset (into allPolygonPoints(), nondecreasing, the last one the new
  // positionCount()) at ends[k], its tag id at tags[k], and every point number (each below
  // pointCount()) in between, then call endAppend before any other use of the mesh. Returns
  // the number of the first new polygon.
  struct Appended {
    uint64_t* ends;    // count entries, each the new positionCount() until written
    uint32_t* points;  // positions entries: allPolygonPoints() + the old positionCount()
    int32_t* tags;     // count entries, TagTable::none until written
  };
  uint32_t appendPolygons(uint32_t count, uint64_t positions, Appended* appended);
  // Takes in the ends and tags written since appendPolygons: the ends kept as
  // offsets only if the polygons' sizes differ, the tags only if one is a tag
  // or the mesh has tags.
  void endAppend();

  uint32_t pointCount() const { return pointCount_; }
  uint32_t polygonCount() const { return static_cast<uint32_t>(polygonFlags_.size()); }
  uint64_t positionCount() const { return polygonPoints_.size(); }

  // The polygon's point numbers: polygonSize(p) entries from polygonPoints(p).
  const uint32_t* polygonPoints(uint32_t polygon) const;
  uint32_t polygonSize(uint32_t polygon) const;
  // Every polygon's point numbers back to back (positionCount() entries), and
  // polygonCount()+1 offsets into them: polygon p owns [starts[p], starts[p+1]).
  // The offsets are null while every polygon has one size, commonPolygonSize():
  // polygon p then owns [p * size, (p+1) * size). Valid until the next addPolygon.
  const uint32_t* allPolygonPoints() const { return polygonPoints_.data(); }
  const uint64_t* polygonStarts() const {
    return polygonStarts_.empty() ? nullptr : polygonStarts_.data();
  }
  // The size of every polygon (never 0) while polygonStarts() is null; meaningless otherwise.
  uint32_t commonPolygonSize() const { return commonSize_; }
  // Where polygon p's point numbers begin, for p up to polygonCount() (the end of the last).
  uint64_t polygonStart(uint32_t polygon) const {
    return polygonStarts_.empty() ? uint64_t{polygon} * commonSize_ : polygonStarts_[polygon];
  }
  int32_t pointLayer(uint32_t point) const {
    return pointLayers_.empty() ? pointLayer_ : pointLayers_[point];
  }
  // One layer per point, or empty while every point is on one layer (pointLayer(0)).
  const std::vector<int32_t>& pointLayers() const { return pointLayers_; }
  int32_t polygonLayer(uint32_t polygon) const {
    return polygonLayers_.empty() ? polygonLayer_ : polygonLayers_[polygon];
  }
  // Exchanges every polygon's point numbers with `points`, which must hold
  // positionCount() numbers, each below pointCount(): the polygons then use
  // other points (as after merging points), in the same places.
  void swapPolygonPoints(std::vector<uint32_t>* points);

  bool selected(uint32_t polygon) const { return (polygonFlags_[polygon] & EDFLAG_SELECTED) != 0; }
  void setSelected(uint32_t polygon, bool selected);
  // Unselects every polygon (as the host does when an edit ends asking it to).
  void clearSelection();
  // The polygon's EDFLAG_* bits, its selection included; setFlags takes any
  // combination of the four (polygonFlagBits), the selection among them.
  static constexpr int polygonFlagBits =
      EDFLAG_SELECTED | EDFLAG_DELETED | EDFLAG_CURVE_START | EDFLAG_CURVE_END;
  int flags(uint32_t polygon) const { return polygonFlags_[polygon]; }
  // Every polygon's flags at once, polygonCount() entries; valid until the next addPolygon.
  const uint8_t* allPolygonFlags() const { return polygonFlags_.data(); }
  void setFlags(uint32_t polygon, int flags);

  // The polygon's type, a tag word (ED_TAG_FACE, 'CURV', 'PTCH', ...).
  EDTagType type(uint32_t polygon) const {
    return polygonTypes_.empty() ? ED_TAG_FACE : polygonTypes_[polygon];
  }
  void setType(uint32_t polygon, EDTagType type);
  // The polygon's surface name ("Default" unless set), and its id among the
  // mesh's surface names (TagTable::none for "Default", set or not). The
  // text stays in place for the mesh's lifetime.
  const std::string& surface(uint32_t polygon) const;
  int32_t surfaceId(uint32_t polygon) const {
    return polygonSurfaces_.empty() ? TagTable::none : polygonSurfaces_[polygon];
  }
  void setSurface(uint32_t polygon, std::string_view surface);
  // The same for the `count` polygons from `first` on, the name looked up once.
  void setSurfaces(uint32_t first, uint32_t count, std::string_view surface);
  // Modeler's surface of polygons that name none: "Default".
  static const std::string& defaultSurface();
  // Whether every polygon is a face of the default surface: no types or surfaces were set.
  bool plainFaces() const { return polygonTypes_.empty() && polygonSurfaces_.empty(); }

  // PART tag: null when the polygon has none.
  const std::string* tag(uint32_t polygon) const;
  int32_t tagId(uint32_t polygon) const {
    return polygonTags_.empty() ? commonTag_ : polygonTags_[polygon];
  }
  // Whether some polygon may have a tag (false: none has).
  bool tagged() const { return !polygonTags_.empty() || commonTag_ != TagTable::none; }
  void setTag(uint32_t polygon, std::optional<std::string_view> tag);
  void setTagId(uint32_t polygon, int32_t id);
  // A copy of every polygon's tag id, polygonCount() entries (ids of tags()
  // or TagTable::none). swapTagIds exchanges them with `ids`, which must
  // hold polygonCount() such ids: `ids` then holds the old ones, or nothing
  // when every polygon had one tag (or none).
  std::vector<int32_t> tagIds() const;
  void swapTagIds(std::vector<int32_t>* ids);
  TagTable& tags() { return tags_; }
  const TagTable& tags() const { return tags_; }

  // What the point's buffer holds when an edit begins (0 unless preset);
  // lets tests put any value into the buffer of a point no scan visits.
  void presetPointBuffer(uint32_t point, uint32_t value);
  uint32_t pointBufferPreset(uint32_t point) const;
  bool hasPointPresets() const { return !pointPresets_.empty(); }

 private:
  // Whether one more polygon of `size` points keeps every polygon of one size.
  bool keepsCommonSize(uint32_t size) const;
  // Writes out what a constant stood for: the first `polygons` polygons' offsets, the layers.
  void keepStarts(uint32_t polygons);
  void keepPointLayers();
  void keepPolygonLayers();
  void keepTags(uint32_t polygons);

  uint32_t pointCount_ = 0;
  int32_t pointLayer_ = 1;                // every point's layer while pointLayers_ is empty
  std::vector<int32_t> pointLayers_;      // empty, or per point, 1-based layer
  std::vector<uint32_t> pointPresets_;    // empty, or one initial buffer value per point
  uint32_t commonSize_ = 0;               // every polygon's size while polygonStarts_ is empty
  std::vector<uint64_t> polygonStarts_;   // empty, or polygonCount()+1 offsets into polygonPoints_
  std::vector<uint64_t> appendedEnds_;    // the ends an unfinished appendPolygons asks for
  std::vector<int32_t> appendedTags_;     // its tags while polygonTags_ is empty, else empty
  std::vector<uint32_t> polygonPoints_;   // point numbers, each below pointCount()
  std::vector<uint8_t> polygonFlags_;     // per polygon, EDFLAG_* bits within polygonFlagBits
  std::vector<EDTagType> polygonTypes_;   // empty while every polygon is a face, else per polygon
  std::vector<int32_t> polygonSurfaces_;  // empty while none was set, else per polygon an id
                                          // in surfaces_ or TagTable::none ("Default")
  int32_t polygonLayer_ = 1;              // every polygon's layer while polygonLayers_ is empty
  std::vector<int32_t> polygonLayers_;    // empty, or per polygon, 1-based layer
  int32_t commonTag_ = TagTable::none;    // every polygon's tag id while polygonTags_ is empty
  std::vector<int32_t> polygonTags_;      // empty while every polygon has commonTag_, else per
                                          // polygon, id in tags_ or TagTable::none
  TagTable tags_;
  TagTable surfaces_;  // the surface names set
};

}  // namespace standin
