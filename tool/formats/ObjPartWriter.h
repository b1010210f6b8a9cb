// ObjPartWriter: some polygons of a mesh document written as an OBJ file of
// their own, for --split, which writes each part of a mesh this way.
//
// The file holds the points, texture points and normals its polygons use,
// each once and numbered from 1 in the order the polygons first use them,
// and the polygons in the order given (file order), each with the keyword
// it had (`f`, `l`, `p`). An OBJ document's statements are copied as
// written: points with their weights and colours, texture points, normals,
// every `mtllib` (its relative names from the files' folder, given one), and before a polygon the
// `usemtl` and `s` in force where they change. A polygon's part name after the run stands in a
// group statement (`g NAME`) where it changes, as the document's own writer puts it; a name that no
// group statement can hold (one with a blank, as LWO2 names may have) stands as a bare `g`, the
// file's name still telling it. Comments, objects (`o`), free-form geometry and every other
// statement are left out. A document of another format gives its points at their positions and its
// polygons' points alone: a surface of one point is written as `p`, of two as `l`, a curve or bone
// as `l`, a metaball as `p`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/formats/MeshDocument.h"
#include "tool/formats/ObjElements.h"

namespace tool {

class ObjPartWriter {
 public:
  // Writes polygons of `document` (not owned; it must outlive the writer,
  // its mesh holding the file's own points and the run's tags).
  explicit ObjPartWriter(const MeshDocument& document) : document_(document) {}

  // Gathers what every part's file takes from the document, once: its OBJ
  // statements, or its points at `positions` (three per point; null: read
  // from the document). A failure (status 1) when they cannot be read.
  Outcome<void> prepare(const std::vector<double>* positions);

  // Writes the `count` polygons at `polygons` (numbers below the mesh's
  // polygon count, each once) to `out`, after prepare() succeeded.
  void write(const uint32_t* polygons, size_t count, std::ostream& out);

  // The files are read from another folder than the input: `prefix` (the
  // path from there to the input's folder, ending in '/'; empty: none) is
  // put before each material library that an `mtllib` names by a relative
  // path, so that it names the input's library still.
  void setLibraryFolder(std::string prefix) { libraryFolder_ = std::move(prefix); }

 private:
  // The elements of a document without OBJ statements, from its mesh.
  Outcome<void> elementsOfMesh(const std::vector<double>* positions);
  // Numbers the elements the polygons use, in order of first use, into order_.
  void number(const uint32_t* polygons, size_t count);
  // An `mtllib` statement with its relative names under libraryFolder_.
  void appendLibrary(std::string_view statement, std::string* text) const;
  // One polygon's statement, after the group and states it stands under.
  void writePolygon(uint32_t polygon, std::string* line) const;

  const MeshDocument& document_;  // the mesh and its file
  std::string libraryFolder_;     // put before relative library names; empty: none
  ObjElements elements_;          // set by prepare()
  // Per kind (points, texture points, normals) and element: its number in
  // the file being written, or 0; all 0 between writes.
  std::vector<uint32_t> renumbered_[3];
  // Per kind, the elements the file being written holds, in their order.
  std::vector<uint32_t> order_[3];
};

}  // namespace tool
