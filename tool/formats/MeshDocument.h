// MeshDocument: one mesh file, read into the stand-in host's Mesh.
//
// Each file format (OBJ, LWO2) reads its file into a document that keeps
// whatever it needs to write the file back byte for byte except for the
// PART tags, which it writes from the mesh as the run left them. The
// command-line tool reads a document, runs the plug-in on its mesh through
// the stand-in host, and writes the document out.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"
#include "tool/formats/ObjElements.h"

namespace tool {

// How a picture draws a polygon: filled, as a line through its points in
// order (curves, OBJ `l` statements, bones), or as a dot at each of its
// points (OBJ `p` statements).
enum class PolygonStroke : uint8_t { surface, line, dots };

class MeshDocument {
 public:
  virtual ~MeshDocument() = default;

  // A short name of the format, such as "OBJ" or "LWO2".
  virtual const char* formatName() const = 0;
  // The format write() writes: the input's own, or OBJ for a format the
  // tool reads but does not write.
  virtual const char* writtenFormatName() const { return formatName(); }

  // What the user should know of how the file was read, as a line without
  // its ending ("FILE: what"); empty when nothing needs saying.
  virtual std::string readingNote() const { return {}; }
  // The distance within which the welding check takes points as one: 0
  // (one position) unless the reader joined points by position itself, when
  // near misses are what is left to find.
  virtual double weldingCheckDistance() const { return 0; }

  // The points and polygons in scan order, with selection and tags.
  standin::Mesh& mesh() { return mesh_; }
  const standin::Mesh& mesh() const { return mesh_; }

  // Three coordinates per point, in point order, for pictures; a failure
  // (status 1) when the file's coordinates cannot be read as numbers.
  virtual Outcome<std::vector<double>> pointPositions() const = 0;

  // The same, handed over: positions that the document kept while reading
  // are moved out (the document then keeps none); otherwise they are read
  // as pointPositions() reads them.
  virtual Outcome<std::vector<double>> takePointPositions() { return pointPositions(); }

  // How each polygon is drawn, one entry per polygon, or none at all when
  // every polygon is a surface; a failure (status 1) when the file cannot
  // be read again.
  virtual Outcome<std::vector<PolygonStroke>> polygonStrokes() const {
    return std::vector<PolygonStroke>();
  }

  // The names the file gives its layers, as (layer, name) in file order; a
  // layer may come more than once. None for a format without layer names.
  virtual std::vector<std::pair<int32_t, std::string>> layerNames() const { return {}; }

  // Whether the file's own OBJ statements give its polygons' corners, with
  // their texture points and normals (OBJ documents): objStatements() then
  // gives them. Otherwise a part written as OBJ (--split) holds the mesh's
  // points, at their positions, and polygons alone.
  virtual bool hasObjStatements() const { return false; }
  // Those statements, where hasObjStatements(); a failure (status 1) when
  // the file cannot be read again or names an element it lacks.
  virtual Outcome<ObjElements> objStatements() const {
    return Failure::ofRun(std::string(formatName()) + " files hold no OBJ statements");
  }

  // Whether write() could store the mesh's current tags in this format, as
  // far as that can be told without writing: a failure (status 1) whose
  // message is the reason ("FILE: what does not fit") when the format
  // cannot hold them. A dry run tells the user so.
  virtual Outcome<void> writable() const { return {}; }

  // Writes the file with the mesh's current tags; a failure (status 1)
  // when the output cannot be made (nothing is then promised of `out`).
  virtual Outcome<void> write(std::ostream& out) const = 0;

  // Closes the input file the document reads again to write, once it has
  // been written for the last time: Windows refuses to replace a file that
  // is open, as --in-place does. Afterwards write() and the positions fail.
  virtual void releaseInput() {}

  // What the system told of the input when it was opened (readDocument
  // notes it), so that --in-place replaces only the very file it read.
  const FileStatus& inputStatus() const { return inputStatus_; }
  void noteInputStatus(const FileStatus& status) { inputStatus_ = status; }
  // Which file was read, as the system names it (on Windows too, where the
  // status carries no identity); none for a document of bytes or a stream.
  const std::optional<FileIdentity>& inputIdentity() const { return inputIdentity_; }
  void noteInputIdentity(const FileIdentity& identity) { inputIdentity_ = identity; }

 protected:
  standin::Mesh mesh_;  // what the plug-in sees; tags change with the run

 private:
  FileStatus inputStatus_;  // the input as opened; default for a document of bytes
  std::optional<FileIdentity> inputIdentity_;  // the input as opened; empty: not a file
};

}  // namespace tool
