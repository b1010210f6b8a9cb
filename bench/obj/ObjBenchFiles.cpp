#include "bench/obj/ObjBenchFiles.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace {

// The place of point (x, y) of grid `grid`.
struct Place {
  double x, y, z;
};
Place placeOf(uint64_t grid, uint64_t x, uint64_t y) {
  return {static_cast<double>(x) * 0.01 + static_cast<double>(grid), static_cast<double>(y) * 0.01,
          std::sin(static_cast<double>(x + y)) * 0.1};
}

// A grid's points, shared by its quads: (side + 1) x (rows + 1) of them.
void writeWeldedPoints(FILE* file, uint64_t grid, uint64_t side, uint64_t rows) {
  for (uint64_t y = 0; y <= rows; ++y) {
    for (uint64_t x = 0; x <= side; ++x) {
      const Place p = placeOf(grid, x, y);
      std::fprintf(file, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
    }
  }
}

// Four points for every quad of the grid, each moved by up to 1e-5 on every
// axis (a fixed sequence), as an exporter that writes faces apart leaves them.
void writeUnweldedPoints(FILE* file, uint64_t grid, uint64_t side, uint64_t quads,
                         uint64_t* noise) {
  const uint64_t corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (uint64_t q = 0; q < quads; ++q) {
    for (const auto& corner : corners) {
      const Place p = placeOf(grid, q % side + corner[0], q / side + corner[1]);
      double moved[3] = {p.x, p.y, p.z};
      for (double& value : moved) {
        *noise = *noise * 6364136223846793005ULL + 1442695040888963407ULL;
        value += (static_cast<double>(*noise >> 11) / 9007199254740992.0 - 0.5) * 2e-5;
      }
      std::fprintf(file, "v %.7f %.7f %.7f\n", moved[0], moved[1], moved[2]);
    }
  }
}

// The group line before grid `grid` of `grids`, if any.
void writeGroup(FILE* file, uint64_t grid, uint64_t grids, uint64_t groups) {
  if (groups == 0) {
    if (grid % 3 == 0) std::fprintf(file, "g panel%" PRIu64 "\n", grid);
    if (grid % 3 == 1) std::fprintf(file, "g default\n");
    return;
  }
  const uint64_t group = grid * groups / grids;
  if (grid == 0 || (grid - 1) * groups / grids != group) {
    std::fprintf(file, "g part%" PRIu64 "\n", group);
  }
}

void writeQuad(FILE* file, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  std::fprintf(file, "f %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", a, b, c, d);
}

}  // namespace

bool ObjBenchFiles::writeGrids(const std::string& path, uint64_t polygons, uint64_t side,
                               bool unwelded, uint64_t groups, Counts* counts) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "# %" PRIu64 " quads in square grids, one part per grid%s\n", polygons,
               unwelded ? ", each quad with points of its own" : "");
  const uint64_t grids = (polygons + side * side - 1) / (side * side);
  uint64_t written = 0;
  uint64_t firstPoint = 1;
  uint64_t noise = 1;
  for (uint64_t grid = 0; written < polygons; ++grid) {
    const uint64_t rows = std::min<uint64_t>(side, (polygons - written + side - 1) / side);
    const uint64_t quads = std::min<uint64_t>(rows * side, polygons - written);
    // Points of the grid, then its faces under their group.
    if (unwelded) {
      writeUnweldedPoints(file, grid, side, quads, &noise);
    } else {
      writeWeldedPoints(file, grid, side, rows);
    }
    writeGroup(file, grid, grids, groups);
    for (uint64_t q = 0; q < quads; ++q, ++written) {
      const uint64_t a =
          unwelded ? firstPoint + 4 * q : firstPoint + (q / side) * (side + 1) + q % side;
      const uint64_t b = unwelded ? a + 3 : a + side + 1;
      const uint64_t c = unwelded ? a + 2 : b + 1;
      writeQuad(file, a, a + 1, c, b);
    }
    firstPoint += unwelded ? 4 * quads : (rows + 1) * (side + 1);
  }
  *counts = Counts{firstPoint - 1, polygons, 4 * polygons};
  return std::fclose(file) == 0;
}

bool ObjBenchFiles::writeChain(const std::string& path, uint64_t quads, Counts* counts) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "# %" PRIu64 " quads in a chain, each sharing one point with the next\n",
               quads);
  // Quad k: points 3k+1 .. 3k+4, its last the next one's first, along a zigzag.
  const uint64_t points = 3 * quads + 1;
  for (uint64_t p = 0; p < points; ++p) {
    const double along = static_cast<double>(p / 3) * 0.01;
    const double across = static_cast<double>(p % 3) * 0.004;
    std::fprintf(file, "v %.4f %.4f %.4f\n", along + across, across, 0.0);
  }
  for (uint64_t q = 0; q < quads; ++q) writeQuad(file, 3 * q + 1, 3 * q + 2, 3 * q + 3, 3 * q + 4);
  *counts = Counts{points, quads, 4 * quads};
  return std::fclose(file) == 0;
}

bool ObjBenchFiles::writeTinyParts(const std::string& path, uint64_t parts, Counts* counts) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "# %" PRIu64 " patches of four triangles, one part each\n", parts);
  // Each patch: four corners of a square and its centre, in rows of 1000 patches.
  const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}};
  for (uint64_t part = 0; part < parts; ++part) {
    const double x = static_cast<double>(part % 1000) * 0.02;
    const double y = static_cast<double>(part / 1000) * 0.02;
    for (const auto& corner : corners) {
      std::fprintf(file, "v %.4f %.4f 0.0000\n", x + corner[0] * 0.01, y + corner[1] * 0.01);
    }
  }
  for (uint64_t part = 0; part < parts; ++part) {
    const uint64_t first = 5 * part + 1;
    for (uint64_t side = 0; side < 4; ++side) {
      std::fprintf(file, "f %" PRIu64 " %" PRIu64 " %" PRIu64 "\n", first + side,
                   first + (side + 1) % 4, first + 4);
    }
  }
  *counts = Counts{5 * parts, 4 * parts, 12 * parts};
  return std::fclose(file) == 0;
}
