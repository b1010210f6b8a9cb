// MeshFiles: the generated meshes written out, for tools outside this binary.
//
// The scipy comparison reads a mesh's polygon-point indices straight into
// arrays, so it gets them in a plain binary form that needs no parsing; OBJ
// is for feeding a generated mesh back through `--mesh`.
//
// Binary form, little-endian: the 8 bytes "APMESH1\n"; three 64-bit counts
// (polygons, points, positions); polygons+1 64-bit offsets into the point
// numbers; then positions 32-bit point numbers.
#pragma once

#include <string>

#include "standin/Mesh.h"

namespace bench {

// Write the mesh to `path`; false with `*error` set ("PATH: reason").
bool writeBinaryMesh(const standin::Mesh& mesh, const std::string& path, std::string* error);
bool writeObjMesh(const standin::Mesh& mesh, const std::string& path, std::string* error);

}  // namespace bench
