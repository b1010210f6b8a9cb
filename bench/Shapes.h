// Shapes: the generated meshes that the benchmarks time.
//
// Each shape stresses another side of an activation: one connected grid (one
// long flood), many separate sheets (many short floods), a chain of
// triangles that share one point each (the deepest stack), and many tiny
// parts whose polygons come in random order (no locality at all). Every
// polygon is selected and untagged; every point and polygon is on layer 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/Mesh.h"

namespace bench {

struct Shape {
  std::string name;      // "grid", "sheets", "chain" or "random"
  std::string sizeName;  // "1M", "4M", ...
  uint32_t scale;        // polygons are about scale * 2^20 (or the tiny size)
  bool tiny;             // a few thousand polygons, for the smoke run
};

// The generated shapes: four kinds at 1M and 4M polygons, or at a tiny size.
std::vector<Shape> generatedShapes(bool tiny);

// Fills an empty mesh with the shape.
void buildShape(const Shape& shape, standin::Mesh* mesh);

// w x h quads over a (w+1) x (h+1) lattice of points, row by row.
void addGrid(standin::Mesh* mesh, uint32_t w, uint32_t h);
// `count` separate grids of side x side quads, one after the other.
void addSheets(standin::Mesh* mesh, uint32_t count, uint32_t side);
// `count` triangles (2i, 2i+1, 2i+2): each shares one point with the next.
void addChain(standin::Mesh* mesh, uint32_t count);
// `count` separate 2 x 2 quad patches, their polygons shuffled with `seed`.
void addShuffledPatches(standin::Mesh* mesh, uint32_t count, uint64_t seed);

}  // namespace bench
