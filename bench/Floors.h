// Floors: the least work that finds the same parts, to time an activation against.
//
// An activation reaches the mesh only through the host's calls and builds
// linked lists before it floods. A plain union-find over the same point
// numbers, straight from the mesh's arrays, is the practical floor for the
// job, and one read of every point number is the memory-bandwidth floor.
#pragma once

#include <cstdint>

#include "standin/Mesh.h"

namespace bench {

// Gives every polygon its part number, 1-based and numbered by the first
// polygon of each part in mesh order (a polygon without points is a part of
// its own), into `parts`, which holds mesh.polygonCount() entries. Union by
// size with path halving over the mesh's point numbers; its three per-point
// arrays are allocated here, as an activation allocates its own. Returns the
// number of parts.
uint32_t unionFindParts(const standin::Mesh& mesh, uint32_t* parts);

// Reads every point number of every polygon once; returns their sum.
uint64_t readAllPositions(const standin::Mesh& mesh);

}  // namespace bench
