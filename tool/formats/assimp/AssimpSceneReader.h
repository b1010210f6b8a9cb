// AssimpSceneReader: the polygons of a scene assimp read, as one mesh.
//
// assimp gives a scene: a tree of nodes, each placing some of the scene's
// meshes with its transformation. The reader walks the tree depth first,
// parent before children, and adds every mesh a node places, in the node's
// order, as the file's own polygons: each face is one polygon, its corners
// in the face's order (a face of one point is drawn as dots, of two as a
// line). Nothing is triangulated or reordered. A mesh placed by several
// nodes is added once for each; a mesh no node places is added after the
// tree, where it stands. Every polygon is on layer 1, selected and without
// a PART tag.
//
// Points are the mesh's vertices, shared as assimp shares them, with one
// exception: an importer that gives every face corner a vertex of its own
// (STL, FBX, 3DS, COLLADA and others keep no sharing) would make every face
// a part. In such a mesh, told by each vertex being used exactly once
// (unless the caller knows that the importer keeps the file's sharing),
// vertices at the same position (the same coordinates, -0 as 0; never a
// coordinate that is not a number) are one point. Points of different
// meshes, or of two placings of one mesh, are never joined.
//
// Positions are the vertices' coordinates placed by their nodes'
// transformations, in double precision; a node chain that is the identity
// keeps the file's coordinates exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/formats/MeshDocument.h"

struct aiMesh;
struct aiNode;
struct aiScene;

namespace tool {

class AssimpSceneReader {
 public:
  // What the reader fills; every pointer must be non-null and outlive it.
  struct Target {
    standin::Mesh* mesh;                  // points and polygons are appended
    std::vector<double>* positions;       // three coordinates per point appended
    std::vector<PolygonStroke>* strokes;  // one per polygon, or empty when all are surfaces
  };

  // `name` names the file in messages; `joinCorners` false keeps every
  // mesh's vertices as they come (for importers that keep the file's sharing).
  AssimpSceneReader(const std::string& name, const Target& target, bool joinCorners = true);

  // Adds the scene's polygons. A failure (status 2, "FILE: what") when a
  // face uses a vertex its mesh lacks or the mesh would exceed the host's
  // numbers; the target then holds part of the scene.
  Outcome<void> read(const aiScene& scene);

  // Face corners that were joined by position, and the points they became
  // (both 0 when every mesh kept its sharing).
  uint64_t joinedCorners() const { return joinedCorners_; }
  uint64_t joinedPoints() const { return joinedPoints_; }

 private:
  using Transform = double[12];  // rows of a 3x4 matrix: x' = t[0..2]·p + t[3], ...

  Outcome<void> readNode(const aiScene& scene, const aiNode& node, const Transform& parent,
                         std::vector<bool>* placed);
  Outcome<void> addMesh(const aiMesh& mesh, uint32_t index, const Transform& transform);
  // The point of each vertex: the mesh's own, or joined by position.
  std::vector<uint32_t> pointsOf(const aiMesh& mesh, const Transform& transform);
  uint32_t addPoint(const float* xyz, const Transform& transform);
  Outcome<void> addFaces(const aiMesh& mesh, uint32_t index, const std::vector<uint32_t>& points);

  std::string name_;               // the file's name in messages
  Target target_;                  // where the scene goes
  bool joinCorners_;               // whether meshes of one vertex per corner are joined
  uint64_t joinedCorners_ = 0;     // corners of per-corner meshes
  uint64_t joinedPoints_ = 0;      // the points those corners became
  std::vector<uint32_t> corners_;  // one face's points, reused
  bool anyStroke_ = false;         // a polygon that is not a surface was added
};

}  // namespace tool
