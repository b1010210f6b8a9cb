// Lwo2Document: a LightWave object file (LWO2), read into the stand-in
// host's Mesh and written back with the PART tags the run left.
//
// Users keep their meshes in the host's own object format, where parts are
// exactly what the plug-in writes: PART polygon tags, a PTAG chunk of type
// PART pointing into the TAGS string list. The document keeps the file's
// bytes whole and reads only what the host shows the plug-in: TAGS, LAYR,
// PNTS, POLS and PTAG chunks of types PART and SURF. Every other chunk
// (surface definitions, vertex maps, clips, envelopes, bounding boxes, ...)
// is carried unread.
//
// The file is an IFF FORM of type LWO2: a four-character ID, a big-endian
// 32-bit size and the data of each chunk, padded to an even length.
//
// What the plug-in sees:
// - Points in file order, PNTS chunk by PNTS chunk; polygons in file order,
//   POLS chunk by POLS chunk, of every polygon type (faces, curves,
//   patches, subdivision patches, metaballs, bones).
// - Layers: an element's layer is the LAYR chunk's number plus 1, which is
//   the layer number Modeler shows (LAYR 0 is layer 1). Elements before the
//   first LAYR chunk are on layer 1.
// - Each polygon indexes the points of its own LAYR chunk only.
// - A polygon's PART tag is the TAGS name that a PTAG PART entry of its POLS
//   chunk gives it (the last such entry when there are several); without
//   one it has no tag.
// - A polygon's type is its POLS chunk's (FACE, CURV, PTCH, SUBD, MBAL,
//   BONE); a curve carries its continuity flags (EDFLAG_CURVE_START and
//   _END, the first two flag bits of its vertex count). Its surface is the
//   TAGS name a PTAG SURF entry gives it, "Default" without one; SURF
//   entries that name no polygon or tag of the file are passed over, as
//   the run needs no surface.
//
// What write() changes, and nothing else:
// - TAGS: names that the run introduced are appended; existing entries keep
//   their bytes and indices, so SURF and other PTAG references stay valid.
//   A file without TAGS gets one before its first layer when needed.
// - The PTAG PART chunk of every POLS chunk in which some polygon's tag
//   changed is rewritten (inserted after the POLS chunk when there was
//   none; further PART chunks of the same POLS chunk are folded into it).
// Every other chunk is copied byte for byte, in order; FORM and chunk sizes
// are recomputed. A file written without changes is the input itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tool/files/InputFile.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"

namespace tool {

class Lwo2Document : public MeshDocument {
 public:
  // True when the file's first `size` bytes at `head` start an IFF FORM of
  // one of LightWave's types ("LW..": LWO2, and the LWOB, LWLO and LWO3
  // objects that get a message from the reader), or of any other type (a
  // modo LXOB object, a picture) whose size holds a zero byte, which the
  // reader names by its kind. Other bytes, even a text line that happens to
  // begin with "FORM", are left to other formats.
  static bool recognises(const unsigned char* head, size_t size);

  // Reads an object from the file at `path`. A failure (status 2) whose
  // message says where ("FILE: offset N (0xN): what is wrong") when the
  // file cannot be read or is not a readable LWO2 object; never asserts on
  // the file's bytes.
  static Outcome<std::unique_ptr<Lwo2Document>> readFile(const std::string& path,
                                                         const ProgressCallback& progress = {});
  // The same for `size` bytes at `data` (copied; the caller may free
  // them), named `name` in messages.
  static Outcome<std::unique_ptr<Lwo2Document>> readBytes(const char* data, size_t size,
                                                          const std::string& name);
  // Reads the open file `input` whole: a regular file from its start, a
  // stream from where it stands. The document keeps the bytes; the file
  // is not read again.
  static Outcome<std::unique_ptr<Lwo2Document>> readOpened(const std::shared_ptr<InputFile>& input,
                                                           const ProgressCallback& progress = {});
  // Reads `bytes`, which the document takes over (a stream read whole).
  static Outcome<std::unique_ptr<Lwo2Document>> readOwnedBytes(std::string bytes,
                                                               const std::string& name);

  const char* formatName() const override { return "LWO2"; }
  Outcome<std::vector<double>> pointPositions() const override;
  Outcome<std::vector<PolygonStroke>> polygonStrokes() const override;
  Outcome<void> writable() const override;
  Outcome<void> write(std::ostream& out) const override;
  // Each LAYR chunk's layer and name (empty when it has none).
  std::vector<std::pair<int32_t, std::string>> layerNames() const override { return layerNames_; }

  // The file's TAGS names in order (SURF and PART names alike).
  const std::vector<std::string>& tagNames() const { return tagNames_; }

 private:
  // One chunk of the FORM, as found in the file.
  struct Chunk {
    uint32_t id;      // four characters, big-endian
    uint64_t offset;  // of its 8-byte header in bytes_
    uint32_t size;    // of its data, without the pad byte
  };
  // The polygons of one POLS chunk, which its PTAG chunks index from 0.
  struct PolygonBlock {
    uint32_t chunk;                       // index of the POLS chunk in chunks_
    uint32_t firstPolygon;                // mesh number of its first polygon
    uint32_t polygonCount;                // its polygons, numbered on from firstPolygon
    std::vector<uint32_t> partTagChunks;  // PTAG PART chunks that refer to it, in order
  };

  Lwo2Document() = default;
  static Outcome<std::unique_ptr<Lwo2Document>> read(std::string bytes, const std::string& name);
  // The reading steps; each failure (status 2) says where in the file.
  Outcome<void> parse();
  Outcome<void> readForm();
  // readForm's first step: the FORM's ID, type and size; `*formEnd` one past it.
  Outcome<void> readFormHeader(uint64_t* formEnd);
  // parse's last step: points, polygons and PART tags, layer by layer.
  Outcome<void> readLayers();
  Outcome<void> readTags(const Chunk& chunk);
  Outcome<void> readPolygons(uint32_t chunkIndex, int32_t layer, uint32_t layerFirstPoint,
                             uint32_t layerPointCount);
  Outcome<void> readPartTags(uint32_t chunkIndex, PolygonBlock* block);
  // The surfaces a PTAG SURF chunk gives the polygons of `block`; never a failure.
  void readSurfaceTags(uint32_t chunkIndex, const PolygonBlock& block);
  // write()'s steps: the plan of every chunk (see Lwo2Document.cpp), then the bytes.
  struct WritePlan;
  // Every step of the plan; a failure (status 1) saying what does not fit.
  Outcome<void> planWrite(WritePlan* plan) const;
  // Whether every part name the run gave can be a TAGS name; a failure
  // naming the first polygon and its name otherwise.
  Outcome<void> namesFit() const;
  int32_t tagIndexOf(int32_t id, WritePlan* plan) const;
  Outcome<void> planPartTags(WritePlan* plan) const;
  Outcome<void> writePartBody(const PolygonBlock& block, WritePlan* plan, std::string* body) const;
  void planTagsChunk(WritePlan* plan) const;
  void planChunks(WritePlan* plan) const;
  Outcome<void> planFormSize(WritePlan* plan) const;
  void writePlanned(const WritePlan& plan, std::ostream& out) const;
  // The message for a fault at byte `offset`: "FILE: offset N (0xN): what".
  std::string faultAt(uint64_t offset, std::string_view what) const;
  std::string_view data(const Chunk& chunk) const;

  std::string bytes_;                  // the whole file, never changed
  std::string name_;                   // the file's name for messages
  std::vector<Chunk> chunks_;          // every chunk of the FORM, in file order
  std::vector<std::string> tagNames_;  // every TAGS name, in order
  std::vector<int32_t> tagIdIndex_;    // mesh tag id -> first TAGS index with its text
  std::vector<int32_t> tagIndexId_;    // TAGS index -> mesh tag id of its text
  int32_t lastTagsChunk_ = -1;         // index in chunks_ of the last TAGS chunk, or -1
  std::vector<uint32_t> pointChunks_;  // indices in chunks_ of the PNTS chunks, in order
  std::vector<PolygonBlock> blocks_;   // one per POLS chunk, in file order
  std::vector<int32_t> readTagIds_;    // per polygon, its mesh tag id as read
  std::vector<std::pair<int32_t, std::string>> layerNames_;  // per LAYR chunk, in file order
};

}  // namespace tool
