// ObjSerialReader: the one-thread reader of an OBJ text, statement by
// statement in one pass, into the mesh the plug-in sees.
//
// Every fault of a file is found and told here ("FILE:LINE: what"); the
// reader in pieces hands any file it cannot take to this one. The points
// are counted (their coordinates kept only when asked for), the polygons
// take their point lists: a negative index counts back from the points
// before its polygon, a positive one may name a point defined later, which
// the file must hold once it is read whole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/obj/ObjStatementGrammar.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjSerialReader {
 public:
  // Reads into `*mesh` (empty; not owned, must outlive the reader), naming
  // `name` in messages; with `keep` the points' coordinates and the
  // polygons' strokes are kept as they are read.
  ObjSerialReader(const std::string& name, standin::Mesh* mesh, bool keep = false)
      : grammar_(name), mesh_(*mesh), keep_(keep) {}

  // Reads every statement of `reader`, calling `progress` now and then with
  // the bytes read of `total`. False with `*error` set on any fault of the
  // file, the mesh then in any state.
  bool read(ObjStatementReader& reader, const ProgressCallback& progress, uint64_t total,
            std::string* error);
  // The first line ending of the input, for new lines ("\n" when it has none).
  const std::string& lineEnding() const { return lineEnding_; }
  // With `keep`, after read(): three coordinates per point in file order,
  // and per polygon how it is drawn (none while every one is a surface);
  // for the caller to move away. Empty without `keep`.
  std::vector<double>& positions() { return positions_; }
  std::vector<PolygonStroke>& strokes() { return strokes_; }

 private:
  // The polygon being read, each index resolved as the grammar hands it
  // on: a negative one against the points before the polygon, a positive
  // one perhaps to a point defined later.
  struct Polygon {
    int64_t defined = 0;           // points before the polygon
    std::vector<uint32_t> points;  // its points; 0 in place of one before the first
    int64_t highest = 0;           // the largest index of a point not yet defined, or 0
    int64_t beforeFirst = 0;       // the first negative index before the first point, or 0

    void push_back(int64_t index) {
      const int64_t point = index > 0 ? index - 1 : defined + index;
      if (point < 0 && beforeFirst == 0) beforeFirst = index;
      if (point >= defined && index > highest) highest = index;
      points.push_back(static_cast<uint32_t>(point < 0 ? 0 : point));
    }
    size_t size() const { return points.size(); }
    // Back to `count` points: only ever to none.
    void resize(size_t count) {
      points.resize(count);
      highest = 0;
      beforeFirst = 0;
    }
  };

  bool readPoint(const ObjStatement& statement, std::string* error);
  // Whether polygon_, as parsed, names only points there can be.
  bool checkPolygon(const ObjStatement& statement, std::string* error);
  // Adds the polygon of polygon_ under the tag groupId_.
  void addPolygon();
  // Notes how the polygon just added is drawn in strokes_.
  void keepStroke();
  // Whether every point named before its definition is in the file, read
  // whole; false with `*error` set at the first polygon naming one past it.
  bool checkForwardReferences(std::string* error) const;

  ObjStatementGrammar grammar_;                // what each statement says
  standin::Mesh& mesh_;                        // what is read
  bool keep_;                                  // the coordinates and strokes are kept
  std::vector<double> positions_;              // with keep_, three per point read; else empty
  std::vector<PolygonStroke> strokes_;         // with keep_, per polygon once one is no surface
  std::string lineEnding_ = "\n";              // the first line ending of the input
  int32_t groupId_ = standin::TagTable::none;  // the tag of faces read now
  uint32_t pendingPoints_ = 0;                 // points read but not yet added to the mesh
  Polygon polygon_;                            // the polygon being read
  // Polygons that name points defined after them: the largest such index
  // and its line, each entry's index larger than those before it.
  std::vector<std::pair<int64_t, uint64_t>> forward_;
};

}  // namespace tool
