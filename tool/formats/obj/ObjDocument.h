// ObjDocument: a Wavefront OBJ file as a mesh for the plug-in.
//
// The plug-in needs only the mesh's topology and its PART tags, and the file
// must come back unchanged except for its groups, so the document keeps no
// copy of the text: reading counts the `v` statements (the points, in file
// order; their coordinates parsed and kept only when asked for, so that the
// tool's report, picture and welding check need no second read), takes
// the point lists of the `f`, `p` and `l` statements (the polygons, in file
// order, drawn as their keyword says) and gives each polygon the surface
// its `usemtl` names ("Default" before any); writing walks the input
// again, copies every statement byte for byte and rewrites only the group
// statements from the tags. Memory is the mesh plus the read buffers (and,
// when kept, 24 bytes a point; a byte a polygon of a file not all faces).
//
// The work is done by the format's units, each of one job:
//   - ObjStatementGrammar: what each statement says (the one grammar);
//   - ObjReader: reading, by one path on one thread or several: chunks
//     parsed on their own (ObjChunkParser), added in order (ObjAssembler);
//   - ObjRescanner: the passes after reading (positions when reading did
//     not keep them, the writer's statements);
//   - ObjGroupStep, ObjGroupWriter: writing: what each statement becomes,
//     and the one pass that steps over them (ObjGroupLine: the group
//     statement itself, shared with the tool's other OBJ writers).
//
// Groups and tags:
//   - a face's PART tag is the first name of the group statement it stands
//     under (`g wheel rim` tags its faces "wheel");
//   - a face before any group statement, under a `g` without names, or under
//     `g default` has no tag;
//   - on writing, a face whose tag differs from the group in force gets a
//     new group statement just before it: `g NAME`, or a bare `g` for a face
//     without a tag. An original group statement stays as it was written
//     when it names the tag of the face that follows it; the others are
//     dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/files/ByteSource.h"
#include "tool/files/InputFile.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"
#include "tool/formats/obj/ObjSource.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace threads {
class ThreadPool;
}

namespace tool {

class ObjDocument : public MeshDocument {
 public:
  // Reads the file at `path` in one pass. A Failure of the input (status
  // 2, as every failure of these readers) on the first fault of the file,
  // "FILE:LINE: what"; never asserts on its bytes. With `threads` above 1 and a `pool` (not owned,
  // must outlive the document; null: one thread), the file is read in chunks of 4 MiB, `threads` at
  // a time parsed at once on the pool and the calling thread: the same document, and the same
  // message on a fault, as one thread reads. With `positions` the points' coordinates are kept as
  // they are read, for takePointPositions(), which then reads nothing again; how each polygon is
  // drawn is always kept.
  static Outcome<std::unique_ptr<ObjDocument>> readFile(const std::string& path,
                                                        const ProgressCallback& progress = {},
                                                        unsigned threads = 1,
                                                        bool positions = false,
                                                        threads::ThreadPool* pool = nullptr);
  // Reads the open regular file `input` from its start, in chunks on
  // `threads` threads of `pool` as readFile does. The document keeps the file and
  // writes from its bytes, read again through the same descriptor; writing
  // fails if they are no longer those read.
  static Outcome<std::unique_ptr<ObjDocument>> readOpened(const std::shared_ptr<InputFile>& input,
                                                          const ProgressCallback& progress = {},
                                                          unsigned threads = 1,
                                                          bool positions = false,
                                                          threads::ThreadPool* pool = nullptr);
  // Reads `size` bytes at `data`, named `name` in messages. The bytes are
  // not copied: they must outlive the document, which writes from them.
  static Outcome<std::unique_ptr<ObjDocument>> readBytes(const char* data, size_t size,
                                                         const std::string& name);
  // The same for bytes that the document takes over (a stream read whole).
  static Outcome<std::unique_ptr<ObjDocument>> readOwnedBytes(std::string bytes,
                                                              const std::string& name);

  const char* formatName() const override { return "OBJ"; }
  // Those kept while reading (a copy), else read again from the input.
  Outcome<std::vector<double>> pointPositions() const override;
  // Those kept while reading, handed over; else read again.
  Outcome<std::vector<double>> takePointPositions() override;
  // As read.
  Outcome<std::vector<PolygonStroke>> polygonStrokes() const override;
  bool hasObjStatements() const override { return true; }
  // Read again from the input (ObjElementReader).
  Outcome<ObjElements> objStatements() const override;
  // A failure naming the first polygon and its part name when a part name
  // given since reading cannot be an OBJ group name
  // (ObjGroupLine::nameFault). Names the file itself held stand
  // in its own group statements, which writing keeps as they were.
  Outcome<void> writable() const override;
  // Refuses, as writable() does, before writing anything.
  Outcome<void> write(std::ostream& out) const override;
  void releaseInput() override;

 private:
  ObjDocument() = default;

  // Reads `bytes` into the mesh on threads_ threads of pool_ (ObjReader),
  // keeping the positions with `keep`; the reader's Failure on a fault.
  Outcome<void> read(ByteSource& bytes, const ProgressCallback& progress, bool keep);

  ObjSource source_;                     // the input, read again to write
  std::string lineEnding_ = "\n";        // the first line ending of the input, for new lines
  unsigned threads_ = 1;                 // threads reading the file, >= 1
  threads::ThreadPool* pool_ = nullptr;  // their workers; not null when threads_ > 1
  int32_t tagsRead_ = 0;                 // the tag ids below it are names the file itself gave
  // What reading kept when asked: three coordinates per point (until
  // taken); none: not kept, read again from source_.
  std::optional<std::vector<double>> positions_;
  // Per polygon how it is drawn, as read (empty while all are surfaces).
  std::vector<PolygonStroke> strokes_;
};

}  // namespace tool
