// ObjDocument: a Wavefront OBJ file as a mesh for the plug-in.
//
// The plug-in needs only the mesh's topology and its PART tags, and the file
// must come back unchanged except for its groups, so the document keeps no
// copy of the text and does not parse coordinates: reading counts the `v`
// statements (the points, in file order) and takes the point lists of the
// `f`, `p` and `l` statements (the polygons, in file order); writing walks
// the input again, copies every statement byte for byte and rewrites only
// the group statements from the tags. Memory is the mesh plus one read
// buffer.
//
// Groups and tags (kept here and nowhere else):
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

#include "tool/InputFile.h"
#include "tool/MeshDocument.h"
#include "tool/ProgressCallback.h"
#include "tool/obj/ObjStatementReader.h"

namespace tool {

class ObjDocument : public MeshDocument {
 public:
  // Reads the file at `path` in one pass. Null with `*error` set to
  // "FILE:LINE: what" on any fault of the file; never asserts on its bytes.
  // With `threads` above 1 the file is read in pieces of 4 MiB parsed on
  // that many threads at once (the same document as one thread reads, and
  // the same message on a fault, which one thread then finds); writing uses
  // them too.
  static std::unique_ptr<ObjDocument> readFile(const std::string& path, std::string* error,
                                               const ProgressCallback& progress = {},
                                               unsigned threads = 1);
  // Reads the open regular file `input` from its start, in pieces on
  // `threads` threads as readFile does. The document keeps the file and
  // writes from its bytes, read again through the same descriptor; writing
  // fails if they are no longer those read.
  static std::unique_ptr<ObjDocument> readOpened(const std::shared_ptr<InputFile>& input,
                                                 std::string* error,
                                                 const ProgressCallback& progress = {},
                                                 unsigned threads = 1);
  // Reads `size` bytes at `data`, named `name` in messages. The bytes are
  // not copied: they must outlive the document, which writes from them.
  static std::unique_ptr<ObjDocument> readBytes(const char* data, size_t size,
                                                const std::string& name, std::string* error);
  // The same for bytes that the document takes over (a stream read whole).
  static std::unique_ptr<ObjDocument> readOwnedBytes(std::string bytes, const std::string& name,
                                                     std::string* error);

  const char* formatName() const override { return "OBJ"; }
  bool pointPositions(std::vector<float>* xyz, std::string* error) const override;
  bool polygonStrokes(std::vector<PolygonStroke>* strokes, std::string* error) const override;
  bool write(std::ostream& out, std::string* error) const override;
  void releaseInput() override;

  // The tag a group statement gives the faces after it (`words` is
  // positioned after the `g`): its first name, or none.
  static std::optional<std::string_view> groupTag(ObjWords words);
  // The group statement that puts the faces after it under `tag` (null: no
  // tag), ended with `lineEnding`.
  static std::string groupStatement(const std::string* tag, std::string_view lineEnding);

 private:
  ObjDocument() = default;

  bool read(ObjStatementReader& reader, std::string* error, const ProgressCallback& progress,
            uint64_t total);
  // read()'s steps for one `v` statement (`pending` points not yet added)
  // and for one polygon statement (`words` after its keyword), whose
  // points go to `*points`; false with `*error` set on a fault.
  bool readPoint(const ObjStatement& statement, ObjWords words, uint32_t pending,
                 std::string* error) const;
  // Polygons that name points the file defines after them: the largest
  // such index and its line, each entry larger than those before it.
  using ForwardReferences = std::vector<std::pair<int64_t, uint64_t>>;
  bool readPolygon(const ObjStatement& statement, ObjWords words, std::vector<uint32_t>* points,
                   ForwardReferences* forward, std::string* error) const;
  // One word of a polygon resolved to its point; `*highest` raised to an
  // index of a point not yet defined.
  bool resolvePointWord(std::string_view word, std::string_view keyword, int64_t defined,
                        uint64_t line, int64_t* highest, std::vector<uint32_t>* points,
                        std::string* error) const;
  // Adds the polygon of `points` under the tag `groupId`.
  void addPolygon(const std::vector<uint32_t>& points, int32_t groupId);
  // Whether every point named before its definition is in the file, read
  // whole; false with `*error` set at the first polygon naming one past it.
  bool checkForwardReferences(const ForwardReferences& forward, std::string* error) const;
  // What parsing a piece of the input found (see ObjDocument.cpp).
  struct Piece;
  // The writer's pass over the statements (see ObjDocument.cpp).
  class Writer;
  // Reads the regular file `fd` from its start into the mesh, in pieces
  // parsed on threads_ threads. False, with the mesh in any state, on
  // anything the one-thread reader must report or that cannot be read.
  bool readInPieces(int fd, const ProgressCallback& progress);
  // Parses the piece's bytes on their own (any thread); false on anything
  // that needs the one-thread reader.
  bool parsePiece(Piece* piece) const;
  // Adds the parsed pieces to the mesh in order (their polygons on threads_
  // threads), after the group `*groupId` in force before them, which they
  // update; false when an index names no point or a limit is passed.
  // `*laterPoint` is raised to the largest index of a point defined after
  // its polygon.
  bool addPieces(const std::vector<Piece>& pieces, int32_t* groupId, int64_t* laterPoint);
  // Reserves the mesh's room for the whole file, as dense as its first `bytes` in `pieces`.
  void reserveFor(const std::vector<Piece>& pieces, size_t bytes);
  // Whether the `v` statement at `line`, with `words` positioned after its
  // keyword, begins with three numbers; false with `*error` set if not.
  bool checkPoint(ObjWords words, uint64_t line, std::string* error) const;
  // Runs `visit` on every statement of the input again, in order.
  bool rescan(const std::function<bool(const ObjStatement&)>& visit, std::string* error) const;
  // Where the writer stands: the state its choice of group statements needs.
  struct WriteState {
    uint32_t polygon = 0;        // polygons written so far
    int32_t current = -1;        // the tag of the group in force (TagTable::none: none)
    bool stated = false;         // a group statement has been written
    uint64_t written = 0;        // bytes of output so far
    bool formHead = false;       // the output begins with "FORM"
    std::string held;            // a group dropped while nothing was written
    int32_t heldId = -1;         // its tag
    bool endsInLoneCr = false;   // the output so far ends in a line ending that is a lone CR
    std::string afterLoneCr;     // a group dropped just after it, kept if a blank line follows
    int32_t afterLoneCrId = -1;  // its tag
  };
  // Whether the writer, entering a piece in state `a`, chooses as in state
  // `b`: the same polygon and group in force, and the head of the output
  // (where the FORM guard and the held group matter) behind both or the same.
  static bool sameChoices(const WriteState& a, const WriteState& b);
  // The output of the pieces read on threads_ threads, each formed on a
  // thread of its own and handed to `out` in order.
  bool writeInPieces(std::ostream& out, std::string* error) const;
  // writeInPieces()'s steps. Whether the input file is as first read, then
  // rewound to its start; false with `*error` set if not.
  bool rewindUnchanged(std::string* error) const;
  // Reads the bytes of pieces [first, last) into `*buffer`; false with
  // `*error` set when the file holds fewer.
  bool readPieces(size_t first, size_t last, std::vector<char>* buffer, std::string* error) const;
  // The bytes of piece `piece` within `buffer`, which holds the pieces from `first` on.
  std::pair<const char*, const char*> pieceBytes(const std::vector<char>& buffer, size_t first,
                                                 size_t piece) const;
  // What forming a run of pieces at once produced (see ObjDocument.cpp).
  struct FormedPieces;
  // Forms the pieces of `*formed`, from `first` on, whose bytes `buffer`
  // holds, on threads_ threads, each from where its predecessor most likely
  // ends (the first from `state`).
  void formAtOnce(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                  const WriteState& state) const;
  // Hands the output of `*formed` to `out` in order after `*state`, which
  // it updates, forming again each piece entered other than its predecessor
  // left; false with `*error` set on a fault.
  bool handOnInOrder(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                     WriteState* state, std::ostream& out, std::string* error) const;
  // Forms the output of input bytes [begin, end) into `*out` from `*state`
  // on, which it updates (`start`: they begin the input); false with
  // `*fault` set when the input has more polygons than the mesh.
  bool writeStretch(const char* begin, const char* end, bool start, WriteState* state,
                    std::string* out, std::string* fault) const;

  std::string name_;                  // the path, or the name given with the bytes
  std::shared_ptr<InputFile> input_;  // the file read, read again to write; null: bytes_
  bool released_ = false;             // input_ was let go: nothing can be read again
  std::string owned_;                 // the bytes, when the document holds them itself
  const char* bytes_ = nullptr;       // the input when input_ is null (owned_ or the caller's)
  size_t size_ = 0;                   // input size in bytes
  int64_t modified_ = 0;              // the file's modification time (ns) when read
  uint64_t contentHash_ = 0;          // ContentHash of the file's bytes as first read
  std::string lineEnding_ = "\n";     // the first line ending of the input, for new lines
  unsigned threads_ = 1;              // threads reading and writing the file, >= 1
  // Where the pieces read on several threads began: input offset and the
  // polygons before it, in order; empty when one thread read the file.
  std::vector<std::pair<uint64_t, uint32_t>> pieceStarts_;
};

}  // namespace tool
