// AssimpDocument: a mesh file in one of the formats the Open Asset Import
// Library reads (OFF, PLY, STL, glTF, FBX, COLLADA, 3DS, ...), read into the
// stand-in host's Mesh.
//
// The tool writes no such format: the document is written as an OBJ file
// (ObjMeshWriter) holding its points and polygons under groups named by the
// PART tags the run left. The scene is read with no processing step that
// changes polygons (nothing is triangulated, joined or split); assimp's
// check of the scene's structure refuses a broken one. The polygons are the
// scene's faces, as AssimpSceneReader lays them out, with its rule for the
// meshes whose importer keeps no shared points. Skeletons, cameras, lights,
// materials, texture coordinates, normals and animations are not read.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tool/files/InputFile.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"

namespace tool {

class AssimpDocument : public MeshDocument {
 public:
  // Reads the open file `input` whole (a regular file from its start, a
  // stream from where it stands), in the format named `format` in the
  // summary ("PLY"). The files a regular file refers to (a glTF's buffers)
  // are read from the disk beside it; a stream has none. `ending` (".off",
  // may be empty) is put after the name assimp sees, so that it takes the
  // file as the format its content is in whatever the name's own ending.
  // A failure (status 2, "FILE: what assimp found wrong") when it cannot
  // be read.
  static Outcome<std::unique_ptr<AssimpDocument>> readOpened(
      const std::shared_ptr<InputFile>& input, const std::string& format, const std::string& ending,
      const ProgressCallback& progress = {});
  // Reads `bytes`, which the document takes over, named `name` in messages;
  // `extension` (".ply", may be empty) tells assimp the format where the
  // bytes lack a signature.
  static Outcome<std::unique_ptr<AssimpDocument>> readOwnedBytes(std::string bytes,
                                                                 const std::string& name,
                                                                 const std::string& format,
                                                                 const std::string& extension);

  const char* formatName() const override { return format_.c_str(); }
  const char* writtenFormatName() const override { return "OBJ"; }
  Outcome<std::vector<double>> pointPositions() const override;
  Outcome<std::vector<PolygonStroke>> polygonStrokes() const override;
  // Writes the OBJ file; fails only when a tag holds a line break.
  Outcome<void> write(std::ostream& out) const override;
  std::string readingNote() const override;
  double weldingCheckDistance() const override;

  // The points' coordinates, three per point, as read.
  const std::vector<double>& positions() const { return positions_; }
  // Face corners that were joined by position, and the points they became.
  uint64_t joinedCorners() const { return joinedCorners_; }
  uint64_t joinedPoints() const { return joinedPoints_; }

 private:
  AssimpDocument() = default;
  // Reads `bytes` as the file `assimpName` (the name assimp sees, whose
  // extension it reads), opening the files it refers to when `companions`.
  static Outcome<std::unique_ptr<AssimpDocument>> read(const std::string& bytes,
                                                       const std::string& name,
                                                       const std::string& assimpName,
                                                       bool companions, const std::string& format);

  std::string name_;                    // the file's name for messages
  std::string format_;                  // the format's name in the summary
  std::vector<double> positions_;       // three coordinates per point
  std::vector<PolygonStroke> strokes_;  // one per polygon, or empty when all are surfaces
  uint64_t joinedCorners_ = 0;          // corners joined by position
  uint64_t joinedPoints_ = 0;           // the points they became
};

}  // namespace tool
