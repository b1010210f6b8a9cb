/*
 * Flattens a tree of placed meshes into one growing list of points and polygons. The walk carries
 * a combined transformation down from the root. Each placing of a mesh first appends its points,
 * which yields a table from vertex to point number, then its faces, whose corners are looked up in
 * that table. Coordinates go in step with points and strokes with polygons, since they are matched
 * by position alone. The first failure ends the walk and is passed straight up.
 */
#include "tool/formats/assimp/AssimpSceneReader.h"

#include <assimp/scene.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace tool {

namespace {

// A position as a key: the three coordinates' bits, -0 taken as 0.
struct PositionKey {
  uint32_t bits[3];
  bool operator==(const PositionKey& other) const {
    return std::memcmp(bits, other.bits, sizeof bits) == 0;
  }
};

// Multiplying after each xor makes the order of the coordinates count, so (1, 2, 3) and (3, 2, 1)
// generally hash differently. It reads the same bits that operator== compares, so equal keys hash
// alike.
struct PositionHash {
  size_t operator()(const PositionKey& key) const {
    uint64_t h = 1469598103934665603u;
    for (const uint32_t b : key.bits) h = (h ^ b) * 1099511628211u;
    return static_cast<size_t>(h);
  }
};

// Keys are compared byte by byte, where -0 and 0 differ in the sign bit, so both are stored as 0.
// NaNs with equal bits would match here, which is why pointsOf keeps them out.
PositionKey keyOf(const aiVector3D& v) {
  PositionKey key{};
  const float xyz[3] = {v.x == 0 ? 0.0f : v.x, v.y == 0 ? 0.0f : v.y, v.z == 0 ? 0.0f : v.z};
  std::memcpy(key.bits, xyz, sizeof xyz);
  return key;
}

// Whether every vertex of the mesh is the corner of exactly one face.
bool oneVertexPerCorner(const aiMesh& mesh) {
  // Two separate triangles over vertices 0 to 5 pass; two triangles over four vertices fail at the
  // second use of a shared one. An index out of range also answers false, leaving addFaces to
  // report it.
  std::vector<uint8_t> used(mesh.mNumVertices, 0);
  for (uint32_t f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    for (uint32_t k = 0; k < face.mNumIndices; ++k) {
      const uint32_t vertex = face.mIndices[k];
      if (vertex >= mesh.mNumVertices || used[vertex] != 0) return false;
      used[vertex] = 1;
    }
  }
  // A vertex no face uses rules the mesh out too, so true means as many vertices as corners, which
  // pointsOf relies on for its count of joined corners.
  for (const uint8_t u : used) {
    if (u == 0) return false;
  }
  return true;
}

bool isIdentity(const double* t) {
  static const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  return std::memcmp(t, identity, sizeof identity) == 0;
}

}  // namespace

AssimpSceneReader::AssimpSceneReader(const std::string& name, const Target& target,
                                     bool joinCorners)
    : name_(name), target_(target), joinCorners_(joinCorners) {}

Outcome<void> AssimpSceneReader::read(const aiScene& scene) {
  const Transform identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::vector<bool> placed(scene.mNumMeshes, false);
  // The tree first, then the meshes no node places.
  if (scene.mRootNode != nullptr) {
    Outcome<void> tree = readNode(scene, *scene.mRootNode, identity, &placed);
    if (!tree) return tree;
  }
  for (uint32_t m = 0; m < scene.mNumMeshes; ++m) {
    if (placed[m]) continue;
    if (Outcome<void> added = addMesh(*scene.mMeshes[m], m, identity); !added) return added;
  }
  // Strokes are gathered for every polygon because a dot or line may come late; only now is it
  // known that none did.
  if (!anyStroke_) target_.strokes->clear();
  return {};
}

Outcome<void> AssimpSceneReader::readNode(const aiScene& scene, const aiNode& node,
                                          const Transform& parent, std::vector<bool>* placed) {
  // This node's transformation after its parent's.
  const aiMatrix4x4& m = node.mTransformation;
  const double own[12] = {m.a1, m.a2, m.a3, m.a4, m.b1, m.b2, m.b3, m.b4, m.c1, m.c2, m.c3, m.c4};
  Transform transform;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The matrix's last row is taken as 0 0 0 1, so only the last column adds the parent's
      // shift: under a parent that doubles x and shifts it by 5, a child's shift of 3 becomes 5 +
      // 2 * 3 = 11. Starting from 0 also turns a -0 entry into 0, which the bytewise isIdentity
      // would otherwise reject.
      double sum = column == 3 ? parent[row * 4 + 3] : 0;
      for (int k = 0; k < 3; ++k) sum += parent[row * 4 + k] * own[k * 4 + column];
      transform[row * 4 + column] = sum;
    }
  }
  for (uint32_t k = 0; k < node.mNumMeshes; ++k) {
    const uint32_t index = node.mMeshes[k];
    if (index >= scene.mNumMeshes) {
      return Failure::ofInput(name_ + ": node '" + node.mName.C_Str() + "' places mesh " +
                              std::to_string(index) + ", but the scene has " +
                              std::to_string(scene.mNumMeshes));
    }
    (*placed)[index] = true;
    Outcome<void> added = addMesh(*scene.mMeshes[index], index, transform);
    if (!added) return added;
  }
  for (uint32_t k = 0; k < node.mNumChildren; ++k) {
    Outcome<void> child = readNode(scene, *node.mChildren[k], transform, placed);
    if (!child) return child;
  }
  return {};
}

Outcome<void> AssimpSceneReader::addMesh(const aiMesh& mesh, uint32_t index,
                                         const Transform& transform) {
  // The host numbers points and polygons in 32 bits.
  const uint64_t limit = std::numeric_limits<uint32_t>::max();
  // Adding in 64 bits keeps the sum from wrapping, and the test comes before anything of this mesh
  // is appended.
  if (uint64_t{target_.mesh->pointCount()} + mesh.mNumVertices >= limit ||
      uint64_t{target_.mesh->polygonCount()} + mesh.mNumFaces >= limit) {
    return Failure::ofInput(name_ + ": mesh " + std::to_string(index) +
                            " has more points or faces than " + "a mesh can hold");
  }
  const std::vector<uint32_t> points = pointsOf(mesh, transform);
  return addFaces(mesh, index, points);
}

std::vector<uint32_t> AssimpSceneReader::pointsOf(const aiMesh& mesh, const Transform& transform) {
  std::vector<uint32_t> points(mesh.mNumVertices);
  if (!joinCorners_ || !oneVertexPerCorner(mesh)) {
    // The importer's sharing is the file's: each vertex a point.
    for (uint32_t v = 0; v < mesh.mNumVertices; ++v) {
      points[v] = addPoint(&mesh.mVertices[v].x, transform);
    }
    return points;
  }
  // One vertex per corner: corners at one position are one point.
  std::unordered_map<PositionKey, uint32_t, PositionHash> byPosition;
  byPosition.reserve(mesh.mNumVertices);
  const uint32_t before = target_.mesh->pointCount();
  for (uint32_t v = 0; v < mesh.mNumVertices; ++v) {
    const aiVector3D& p = mesh.mVertices[v];
    const bool number = !std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z);
    // A vertex with a NaN skips the lookup and gets its own point. Positions are compared before
    // the transformation, and the map lives for one call, so two placings stay apart.
    const auto found = number ? byPosition.find(keyOf(p)) : byPosition.end();
    if (found != byPosition.end()) {
      points[v] = found->second;
      continue;
    }
    points[v] = addPoint(&p.x, transform);
    if (number) byPosition.emplace(keyOf(p), points[v]);
  }
  joinedCorners_ += mesh.mNumVertices;
  joinedPoints_ += target_.mesh->pointCount() - before;
  return points;
}

uint32_t AssimpSceneReader::addPoint(const float* xyz, const Transform& transform) {
  std::vector<double>& positions = *target_.positions;
  // Multiplying by the identity could change values: -0 plus 0 gives 0, and an infinite coordinate
  // times 0 makes the others NaN.
  if (isIdentity(transform)) {
    positions.insert(positions.end(), {double{xyz[0]}, double{xyz[1]}, double{xyz[2]}});
  } else {
    for (int row = 0; row < 3; ++row) {
      const double* t = transform + row * 4;
      positions.push_back(t[0] * xyz[0] + t[1] * xyz[1] + t[2] * xyz[2] + t[3]);
    }
  }
  return target_.mesh->addPoint();
}

Outcome<void> AssimpSceneReader::addFaces(const aiMesh& mesh, uint32_t index,
                                          const std::vector<uint32_t>& points) {
  std::vector<PolygonStroke>& strokes = *target_.strokes;
  for (uint32_t f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    // A face without corners yields neither polygon nor stroke, so the two lists stay in step.
    if (face.mNumIndices == 0) continue;
    corners_.clear();
    for (uint32_t k = 0; k < face.mNumIndices; ++k) {
      if (face.mIndices[k] >= mesh.mNumVertices) {
        return Failure::ofInput(name_ + ": mesh " + std::to_string(index) + ", face " +
                                std::to_string(f) + " uses vertex " +
                                std::to_string(face.mIndices[k]) + ", but the mesh has " +
                                std::to_string(mesh.mNumVertices));
      }
      corners_.push_back(points[face.mIndices[k]]);
    }
    target_.mesh->addPolygon(corners_.data(), static_cast<uint32_t>(corners_.size()));
    // Dots and lines are drawn as such; surfaces are the rule.
    const PolygonStroke stroke = face.mNumIndices == 1   ? PolygonStroke::dots
                                 : face.mNumIndices == 2 ? PolygonStroke::line
                                                         : PolygonStroke::surface;
    anyStroke_ = anyStroke_ || stroke != PolygonStroke::surface;
    strokes.push_back(stroke);
  }
  return {};
}

}  // namespace tool
