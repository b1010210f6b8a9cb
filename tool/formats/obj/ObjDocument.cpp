/*
 * Turns an OBJ input into a mesh plus a record of where its bytes came from, and writes the mesh
 * back out against that source. Each way of reading fills source_ first and then goes through the
 * one read(), which takes the name and size from there. What read() keeps (line ending, count of
 * tags, strokes, perhaps coordinates) serves the later calls. Coordinates not kept are scanned
 * again from the source when asked for.
 */
#include "tool/formats/obj/ObjDocument.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "tool/files/InputFile.h"
#include "tool/files/MemorySource.h"
#include "tool/files/SystemDisk.h"
#include "tool/formats/obj/ObjElementReader.h"
#include "tool/formats/obj/ObjGroupLine.h"
#include "tool/formats/obj/ObjGroupWriter.h"
#include "tool/formats/obj/ObjReader.h"
#include "tool/formats/obj/ObjRescanner.h"

namespace tool {

Outcome<std::unique_ptr<ObjDocument>> ObjDocument::readFile(const std::string& path,
                                                            const ProgressCallback& progress,
                                                            unsigned threads, bool positions,
                                                            threads::ThreadPool* pool) {
  Outcome<std::shared_ptr<InputFile>> opened = SystemDisk().open(path);
  if (!opened) return std::move(opened).failure();
  const std::shared_ptr<InputFile> input = std::move(opened).value();
  // Refused here as a failure of the input, since readOpened() only asserts it.
  if (!input->rereadable()) return Failure::ofInput(input->name() + ": not a regular file");
  return readOpened(input, progress, threads, positions, pool);
}

Outcome<std::unique_ptr<ObjDocument>> ObjDocument::readOpened(
    const std::shared_ptr<InputFile>& input, const ProgressCallback& progress, unsigned threads,
    bool positions, threads::ThreadPool* pool) {
  assert(input->rereadable() && "a stream is read into bytes first");
  // Note what the file is, so that writing can tell if it changed.
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  ObjSource& source = document->source_;
  source.name = input->name();
  source.input = input;
  source.size = static_cast<size_t>(input->status().size);
  source.modified = input->status().modified;
  // With no pool the count is 1 whatever was asked (null and 8 give 1); with a pool, 0 is raised
  // to 1.
  document->threads_ = pool == nullptr ? 1 : std::max(1u, threads);
  document->pool_ = pool;
  // From the file's start, through the opening it stays on.
  Outcome<void> rewound = input->rewind();
  // The caller may have read from `input` already, so parsing and the content hash would otherwise
  // begin partway.
  if (!rewound) return std::move(rewound).failure();
  Outcome<void> read = document->read(input->bytes(), progress, positions);
  if (!read) return std::move(read).failure();
  return document;
}

Outcome<std::unique_ptr<ObjDocument>> ObjDocument::readBytes(const char* data, size_t size,
                                                             const std::string& name) {
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  ObjSource& source = document->source_;
  source.name = name;
  // Only the pointer is kept, so the caller's bytes must stay alive and unchanged for as long as
  // the document goes back to its source.
  source.bytes = data;
  source.size = size;
  MemorySource bytes(std::string_view(data, size));
  Outcome<void> read = document->read(bytes, {}, false);
  if (!read) return std::move(read).failure();
  return document;
}

Outcome<std::unique_ptr<ObjDocument>> ObjDocument::readOwnedBytes(std::string bytes,
                                                                  const std::string& name) {
  std::unique_ptr<ObjDocument> document(new ObjDocument());
  ObjSource& source = document->source_;
  // Moved in before data() is taken: a short string holds its characters inside the object, so a
  // pointer taken from the parameter would not follow the move. The document lives on the heap, so
  // handing on its unique_ptr leaves this address as it is.
  source.owned = std::move(bytes);
  source.name = name;
  source.bytes = source.owned.data();
  source.size = source.owned.size();
  MemorySource owned(source.owned);
  Outcome<void> read = document->read(owned, {}, false);
  if (!read) return std::move(read).failure();
  return document;
}

Outcome<void> ObjDocument::read(ByteSource& bytes, const ProgressCallback& progress, bool keep) {
  ObjReader::Options options;
  options.positions = keep;
  options.threads = threads_;
  options.pool = pool_;
  options.size = source_.size;
  ObjReader reader(source_.name, &mesh_, options);
  Outcome<void> read = reader.read(bytes, progress);
  // The mesh may be partly filled here; the callers drop the whole document on failure.
  if (!read) return read;
  // What writing and the passes after reading need of it.
  lineEnding_ = reader.lineEnding();
  // Ids below this count are names that came from the input; writable() checks only those from it
  // on.
  tagsRead_ = mesh_.tags().size();
  if (source_.input != nullptr) source_.contentHash = reader.contentHash();
  strokes_ = std::move(reader.strokes());
  if (keep) positions_ = std::move(reader.positions());
  return {};
}

void ObjDocument::releaseInput() {
  // Noted before the reset, which clears the pointer it is told from.
  source_.released = source_.input != nullptr;
  source_.input.reset();
}

Outcome<std::vector<double>> ObjDocument::pointPositions() const {
  // Hands out a copy, so the kept coordinates remain for the next call.
  if (positions_) return *positions_;
  return ObjRescanner(source_).positions(mesh_.pointCount(), pool_, threads_);
}

Outcome<std::vector<double>> ObjDocument::takePointPositions() {
  if (!positions_) return pointPositions();
  std::vector<double> xyz = std::move(*positions_);
  // A moved-from vector would still count as kept; with the optional emptied, a later call scans
  // the source again.
  positions_.reset();
  return xyz;
}

Outcome<std::vector<PolygonStroke>> ObjDocument::polygonStrokes() const {
  return strokes_;
}

namespace {

// A part name as messages show it: quoted, control bytes and quotes escaped.
std::string quotedName(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
    // byte; unsigned, it is shown as it stands.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '"' || c == '\\') {
      shown += std::string("\\") + c;
    } else if (byte < 0x20 || byte == 0x7F) {
      const char digits[] = "0123456789abcdef";
      // Two hex digits, high half first: byte 0x1B gives \x1b.
      shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 0xF];
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

}  // namespace

Outcome<void> ObjDocument::writable() const {
  // Each name given since reading checked once, at its first polygon.
  std::vector<uint8_t> checked(static_cast<size_t>(mesh_.tags().size()), 0);
  for (uint32_t q = 0; q < mesh_.polygonCount(); ++q) {
    const int32_t id = mesh_.tagId(q);
    // `none` is tested first because it is no index into `checked`. With 3 tags read and 5 in the
    // table, only ids 3 and 4 get past this.
    if (id == standin::TagTable::none || id < tagsRead_ || checked[static_cast<size_t>(id)] != 0) {
      continue;
    }
    checked[static_cast<size_t>(id)] = 1;
    const std::string& text = mesh_.tags().text(id);
    const char* fault = ObjGroupLine::nameFault(text);
    if (fault == nullptr) continue;
    // Polygons are numbered from 1 in the message; widening to 64 bits before adding keeps the sum
    // from wrapping.
    return Failure::ofRun(source_.name + ": polygon " + std::to_string(uint64_t{q} + 1) +
                          " has the part name " + quotedName(text) +
                          ", which an OBJ group name cannot hold: " + fault);
  }
  return {};
}

Outcome<ObjElements> ObjDocument::objStatements() const {
  return ObjElementReader(source_, mesh_, lineEnding_).read();
}

Outcome<void> ObjDocument::write(std::ostream& out) const {
  // Part names a group line cannot hold refuse the whole file.
  Outcome<void> fits = writable();
  // The check comes before the writer is given `out`, which is what makes the added words true.
  if (!fits) return Failure::ofRun(std::move(fits).failure().message + "; nothing was written");
  // One pass over the input, the group statements rewritten.
  return ObjGroupWriter(mesh_, source_, lineEnding_).write(out);
}

}  // namespace tool
