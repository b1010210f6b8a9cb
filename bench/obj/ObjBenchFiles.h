// ObjBenchFiles: the OBJ files the file benchmarks measure, written out.
//
// Each writer makes one shape of mesh, its coordinates written with a few
// decimals as exporters write them, and gives the file's counts, from
// which the plug-in's own memory follows by its design (32 bytes a point,
// 24 a polygon corner). A writer returns false when the file cannot be
// written (what it wrote is then of no use).
#pragma once

#include <cstdint>
#include <string>

class ObjBenchFiles {
 public:
  struct Counts {
    uint64_t points = 0;    // 'v' statements
    uint64_t polygons = 0;  // 'f' statements
    uint64_t corners = 0;   // point references of all the faces
  };

  // Square grids of side x side quads until `polygons` are written, their
  // points shared or, `unwelded`, four of each quad's own, each moved by up
  // to 1e-5 on every axis. With `groups` 0 every third grid stands in a
  // named group and the next in "default"; otherwise the grids stand in
  // `groups` named groups, each a run of neighbouring grids.
  static bool writeGrids(const std::string& path, uint64_t polygons, uint64_t side, bool unwelded,
                         uint64_t groups, Counts* counts);
  // `quads` quads in a chain, each sharing one point with the next: one
  // part, whose flood is as deep as the chain is long.
  static bool writeChain(const std::string& path, uint64_t quads, Counts* counts);
  // `parts` separate square patches of four triangles around a point of
  // their own: many tiny parts, 4 triangles and 5 points each.
  static bool writeTinyParts(const std::string& path, uint64_t parts, Counts* counts);
};
