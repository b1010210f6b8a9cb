// The scene reader on scenes built in memory: meshes placed by nodes with
// their transformations, a mesh placed twice, a mesh no node places, and
// the join by position of meshes whose every corner is its own vertex.
#include "tool/formats/assimp/AssimpSceneReader.h"

#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tool {

namespace {

// A mesh of `faces` (vertex numbers) over `vertices`; the scene owns it.
aiMesh* meshOf(const std::vector<aiVector3D>& vertices,
               const std::vector<std::vector<unsigned>>& faces) {
  auto* mesh = new aiMesh();
  mesh->mNumVertices = static_cast<unsigned>(vertices.size());
  mesh->mVertices = new aiVector3D[vertices.size()];
  for (size_t v = 0; v < vertices.size(); ++v) mesh->mVertices[v] = vertices[v];
  mesh->mNumFaces = static_cast<unsigned>(faces.size());
  mesh->mFaces = new aiFace[faces.size()];
  for (size_t f = 0; f < faces.size(); ++f) {
    mesh->mFaces[f].mNumIndices = static_cast<unsigned>(faces[f].size());
    mesh->mFaces[f].mIndices = new unsigned[faces[f].size()];
    for (size_t k = 0; k < faces[f].size(); ++k) mesh->mFaces[f].mIndices[k] = faces[f][k];
  }
  return mesh;
}

aiNode* nodeOf(const char* name, std::vector<unsigned> meshes, const aiMatrix4x4& transform) {
  auto* node = new aiNode(name);
  node->mTransformation = transform;
  node->mNumMeshes = static_cast<unsigned>(meshes.size());
  node->mMeshes = new unsigned[meshes.size()];
  for (size_t k = 0; k < meshes.size(); ++k) node->mMeshes[k] = meshes[k];
  return node;
}

struct Read {
  standin::Mesh mesh;
  std::vector<double> positions;
  std::vector<PolygonStroke> strokes;
  uint64_t joinedCorners = 0;
  uint64_t joinedPoints = 0;
  std::string error;
  bool ok = false;
};

Read readScene(const aiScene& scene) {
  Read read;
  AssimpSceneReader reader("scene", {&read.mesh, &read.positions, &read.strokes});
  const Outcome<void> scanned = reader.read(scene);
  read.ok = scanned.ok();
  if (!scanned) read.error = scanned.failure().message;
  read.joinedCorners = reader.joinedCorners();
  read.joinedPoints = reader.joinedPoints();
  return read;
}

std::vector<uint32_t> pointsOf(const standin::Mesh& mesh, uint32_t polygon) {
  return {mesh.polygonPoints(polygon), mesh.polygonPoints(polygon) + mesh.polygonSize(polygon)};
}

}  // namespace

// Mesh 0: a square as two triangles, every corner its own vertex.
// The root places it as it is; its child moves it by (10, 0, 0) and
// places it again. Mesh 1, one triangle, no node places.
//
//   3----2     7----6
//   |  / |     |  / |      8 . 9 . 10  (mesh 1, after the tree)
//   0----1     4----5
//   root       child (+10 x)
TEST(AssimpSceneReader, ReadPlacesEachMeshWhereItsNodesPutItAndJoinsCornersByPosition) {
  aiScene scene;
  const std::vector<aiVector3D> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0},
                                          {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  scene.mNumMeshes = 2;
  scene.mMeshes = new aiMesh*[2];
  scene.mMeshes[0] = meshOf(square, {{0, 1, 2}, {3, 4, 5}});
  scene.mMeshes[1] = meshOf({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}, {{0, 1, 2}});
  aiMatrix4x4 moved;
  aiMatrix4x4::Translation(aiVector3D(10, 0, 0), moved);
  scene.mRootNode = nodeOf("root", {0}, aiMatrix4x4());
  aiNode* children[] = {nodeOf("child", {0}, moved)};
  scene.mRootNode->addChildren(1, children);

  const Read read = readScene(scene);
  ASSERT_TRUE(read.ok) << read.error;
  ASSERT_EQ(read.mesh.pointCount(), 11u);
  ASSERT_EQ(read.mesh.polygonCount(), 5u);
  EXPECT_EQ(pointsOf(read.mesh, 0), (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(pointsOf(read.mesh, 1), (std::vector<uint32_t>{0, 2, 3}));
  EXPECT_EQ(pointsOf(read.mesh, 2), (std::vector<uint32_t>{4, 5, 6}));
  EXPECT_EQ(pointsOf(read.mesh, 3), (std::vector<uint32_t>{4, 6, 7}));
  EXPECT_EQ(pointsOf(read.mesh, 4), (std::vector<uint32_t>{8, 9, 10}));
  // A lone triangle, too, has a vertex per corner.
  EXPECT_EQ(read.joinedCorners, 15u);
  EXPECT_EQ(read.joinedPoints, 11u);
  // The placed copy is moved; the rest keep their coordinates exactly.
  EXPECT_EQ(std::vector<double>(read.positions.begin() + 12, read.positions.begin() + 15),
            (std::vector<double>{10, 0, 0}));
  EXPECT_EQ(std::vector<double>(read.positions.begin() + 24, read.positions.end()),
            (std::vector<double>{0, 0, 5, 1, 0, 5, 0, 1, 5}));
  EXPECT_TRUE(read.strokes.empty()) << "every polygon is a surface";
}

// Corners that are not numbers are never one point; a mesh that shares a
// vertex is taken as it is, even where two vertices lie together.
TEST(AssimpSceneReader, ReadJoinsOnlyNumbersAndOnlyInMeshesWithoutSharing) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<aiVector3D> vertices;
    std::vector<std::vector<unsigned>> faces;
    uint32_t points;
  };
  const Case cases[] = {
      {"NotANumberStaysApart",
       {{nan, 0, 0}, {1, 0, 0}, {nan, 0, 0}, {1, 0, 0}},
       {{0, 1}, {2, 3}},
       3},
      {"SharingMeshKeepsItsVertices", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{0, 1}, {1, 2}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    aiScene scene;
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { meshOf(c.vertices, c.faces) };
    scene.mRootNode = nodeOf("root", {0}, aiMatrix4x4());
    const Read read = readScene(scene);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.mesh.pointCount(), c.points);
    EXPECT_EQ(read.strokes, std::vector<PolygonStroke>(c.faces.size(), PolygonStroke::line));
  }
}

TEST(AssimpSceneReader, ReadRefusesAFaceBeyondItsMeshsVertices) {
  aiScene scene;
  scene.mNumMeshes = 1;
  scene.mMeshes = new aiMesh* [1] { meshOf({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 7}}) };
  scene.mRootNode = nodeOf("root", {0}, aiMatrix4x4());
  const Read read = readScene(scene);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, "scene: mesh 0, face 0 uses vertex 7, but the mesh has 2");
}

}  // namespace tool
