// ReferenceActivation: what one activation must leave in a mesh, worked out
// from the mesh and the host's coverage alone.
//
// The plug-in finds parts by flooding per-point polygon lists inside the
// host's scans; this works the same answer out another way (a union-find
// over point indices, with the naming rules applied to plain strings), so
// that tests and fuzzers can compare the two polygon by polygon. It models
// what the host shows the plug-in: covered points numbered in mesh order,
// uncovered points holding their preset buffer values, and a point index
// valid only below the number of covered points.
//
// Memory is linear in the mesh; no recursion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"

class ReferenceActivation {
 public:
  // `host` gives only the coverage (which points and polygons the scans
  // visit); the mesh must hold the tags from before the run.
  ReferenceActivation(const standin::Mesh& mesh, const standin::Host& host);

  // Whether a selected polygon whose PART tag is `text` (null: none) is named.
  static bool takesName(const std::string* text);
  // The part name of part number `part`: the prefix and its five lowest digits.
  static std::string nameOf(uint32_t part);

  uint32_t pointCount = 0;                       // covered points: the point count
  uint32_t partCount = 0;                        // parts found among covered polygons
  uint64_t named = 0;                            // polygons whose tag the run writes
  std::vector<uint32_t> pointBuffers;            // per mesh point, its buffer after the run
  std::vector<uint32_t> parts;                   // per polygon, part number; 0 when not covered
  std::vector<std::optional<std::string>> tags;  // per polygon, PART tag after the run
};
