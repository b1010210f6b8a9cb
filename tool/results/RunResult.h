// RunResult: what one run of the plug-in found in a mesh, for every listing.
//
// Made once by RunResultFactory right after the activation, from the part
// numbers the plug-in left in the host's polygon buffers, the tags before
// and after the run and, when they were read, the points' positions; then
// only read. The summary, the part table, the report, the preview and the
// welding hint all take their figures from it, so that they agree.
//
// Per polygon: its part (0 for a polygon no scan covered), whether the user
// selected it and whether the run covered it, its tag before and after.
// Per part in use: its polygons, how many of them were selected, its layer,
// the automatic name the run gave it and every name its polygons carry
// after the run, with positions its points, and measured its box, area and centroid.
// Per tag after the run: its polygons and the parts they lie in.
//
// The result holds what it reports: the tags before and after the run with
// their tables, copied when it is made, so that it stays true whatever
// becomes of the mesh afterwards. What it draws or writes from (the mesh's
// points and polygons) its readers take from the mesh themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/TagTable.h"

namespace tool {

class RunResult {
 public:
  struct Part {
    uint32_t number = 0;                     // 1 or more, as the plug-in numbered it
    int32_t name = standin::TagTable::none;  // the tag id in tagsAfter() of the automatic name
                                             //   its selected polygons carry; none: none
    uint32_t polygons = 0;                   // polygons in the part, at least 1
    uint32_t selected = 0;                   // of them, those selected, at most polygons
    uint32_t points = 0;     // distinct points its polygons use (0 without positions)
    int32_t layer = 1;       // the layer of its first polygon (a part lies on one)
    uint32_t firstName = 0;  // its names are partNames()[firstName, firstName + nameCount)
    uint32_t nameCount = 0;  //   in order of first use
    uint32_t unnamed = 0;    // its polygons without a name after the run
  };
  // A part's figures from the positions, which only the report prints.
  struct Measures {
    bool boxed = false;         // min and max hold: some point has finite coordinates
    double min[3] = {0, 0, 0};  // the box around its points, when boxed
    double max[3] = {0, 0, 0};
    double area = 0;                 // its polygons' vector areas' lengths
    double areaSpread = 0;           // how far the positions' rounding may move area, at least 0
    bool centred = false;            // centroid holds: area is above 0 and above areaSpread
    double centroid[3] = {0, 0, 0};  // the area-weighted centre of its triangles, when centred
  };
  // One name on the polygons of one part.
  struct PartName {
    int32_t tag = 0;        // its id in tagsAfter(), never none
    uint32_t polygons = 0;  // the part's polygons carrying it, at least 1
  };
  struct Name {
    std::string text;        // a tag the mesh holds after the run
    bool automatic = false;  // it begins with "AutoPart"
    uint32_t polygons = 0;   // polygons carrying it after the run, at least 1
    uint32_t parts = 0;      // distinct parts those polygons lie in (0 for other layers only)
  };

  // The mesh's polygons and points when the result was made.
  uint32_t polygonCount() const { return static_cast<uint32_t>(parts_.size()); }
  uint32_t pointCount() const { return pointCount_; }

  // Polygon `polygon` (below polygonCount()): its part number (0: no scan
  // covered it), whether the user selected it, whether the run covered it.
  uint32_t part(uint32_t polygon) const { return parts_[polygon]; }
  bool selected(uint32_t polygon) const { return (flags_[polygon] & selectedFlag) != 0; }
  bool covered(uint32_t polygon) const { return (flags_[polygon] & coveredFlag) != 0; }
  // Its tag id before the run (in tagsBefore()) and after it (in tagsAfter());
  // TagTable::none for none.
  int32_t tagBefore(uint32_t polygon) const {
    return tagsBefore_.empty() ? standin::TagTable::none : tagsBefore_[polygon];
  }
  int32_t tagAfter(uint32_t polygon) const { return tagsAfter_[polygon]; }
  const standin::TagTable& tagsBefore() const { return tableBefore_; }
  const standin::TagTable& tagsAfter() const { return tableAfter_; }
  // Whether some polygon's part name after the run differs from the one it
  // had before it (TagMatch).
  bool tagsChanged() const { return tagsChanged_; }

  // Every part number in use, in part order.
  const std::vector<Part>& parts() const { return partList_; }
  // The automatic name `part` carries, or none.
  std::optional<std::string> nameOf(const Part& part) const {
    if (part.name == standin::TagTable::none) return std::nullopt;
    return tagsAfter().text(part.name);
  }
  // Each part's measures, in the order of parts(), when they were made
  // (positions read for a report); else none.
  const std::vector<Measures>& measures() const { return measures_; }
  // The names of every part, part after part (see Part::firstName).
  const std::vector<PartName>& partNames() const { return partNames_; }
  // Every tag after the run, in order of first use in the polygon order.
  const std::vector<Name>& names() const { return names_; }
  // Polygons without a tag after the run.
  uint32_t untagged() const { return untagged_; }

  // Polygons the run could name: selected and covered.
  uint32_t selectedPolygons() const { return selectedPolygons_; }
  // Of them, those given an automatic name, and those that still carry a
  // name of the user's, with the distinct names among those.
  uint64_t named() const { return named_; }
  uint64_t userKept() const { return userKept_; }
  uint64_t userNamesKept() const { return userNamesKept_; }
  // Automatic names given to more than one part (part numbers 100000 apart).
  uint64_t repeatedNames() const { return repeatedNames_; }

  // Whether the positions were read; then three coordinates per point, and
  // per point the part whose polygons use it (0: none does).
  bool hasPositions() const { return positionsRead_; }
  const std::vector<double>& positions() const { return positions_; }
  const std::vector<uint32_t>& pointParts() const { return pointParts_; }
  // Lets the positions and the points' parts go once nothing reads them:
  // hasPositions() is then false.
  void releasePositions() {
    positionsRead_ = false;
    positions_ = std::vector<double>();
    pointParts_ = std::vector<uint32_t>();
  }

 private:
  friend class RunResultFactory;
  static constexpr uint8_t selectedFlag = 1;
  static constexpr uint8_t coveredFlag = 2;

  uint32_t pointCount_ = 0;           // the mesh's points
  std::vector<uint32_t> parts_;       // per polygon, 0 or a number in partList_
  std::vector<uint8_t> flags_;        // per polygon, selectedFlag | coveredFlag
  std::vector<int32_t> tagsBefore_;   // per polygon, an id of tableBefore_ or none; empty: all none
  standin::TagTable tableBefore_;     // the tags before the run
  std::vector<int32_t> tagsAfter_;    // per polygon, an id of tableAfter_ or none
  standin::TagTable tableAfter_;      // the tags after the run
  bool tagsChanged_ = false;          // some polygon's tag text differs from before
  std::vector<Part> partList_;        // by part number in use, ascending
  std::vector<Measures> measures_;    // per entry of partList_ when measured, else empty
  std::vector<Name> names_;           // first use order
  std::vector<PartName> partNames_;   // grouped by part, in partList_ order
  uint32_t untagged_ = 0;             // polygons without a tag after the run
  uint32_t selectedPolygons_ = 0;     // selected and covered
  uint64_t named_ = 0;                // selected polygons given an automatic name
  uint64_t userKept_ = 0;             // selected polygons still carrying a name of the user's
  uint64_t userNamesKept_ = 0;        // distinct names among those
  uint64_t repeatedNames_ = 0;        // automatic names the run gave to more than one part
  bool positionsRead_ = false;        // positions_ and pointParts_ hold
  std::vector<double> positions_;     // three per point when read, else empty
  std::vector<uint32_t> pointParts_;  // per point when positions_ are, else empty
};

}  // namespace tool
