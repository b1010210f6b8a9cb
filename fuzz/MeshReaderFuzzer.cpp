// libFuzzer target: the command-line tool's mesh-file readers on arbitrary
// bytes.
//
// Every input goes through the format registry, as a file would: the
// content picks the format. A reader may refuse the input (with a message),
// but never crashes, hangs or reads outside it. What it accepts must write
// back, and the written file must read back to the same points, polygons
// (point lists in order) and PART tags; any difference aborts with a
// description. The same bytes read as OBJ on one thread in one chunk, and
// in chunks of a few bytes on one thread and on several, with the input's
// size known or not, must give the same mesh or the same message.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "threads/ThreadPool.h"
#include "tool/files/MemorySource.h"
#include "tool/formats/FormatRegistry.h"
#include "tool/formats/obj/ObjReader.h"

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mesh file does not read back the same: %s\n", what.c_str());
  std::abort();
}

void expectSameMesh(const standin::Mesh& read, const standin::Mesh& reread) {
  if (read.pointCount() != reread.pointCount()) {
    fail(std::to_string(read.pointCount()) + " points, " + std::to_string(reread.pointCount()) +
         " after writing");
  }
  if (read.polygonCount() != reread.polygonCount()) {
    fail(std::to_string(read.polygonCount()) + " polygons, " +
         std::to_string(reread.polygonCount()) + " after writing");
  }
  for (uint32_t q = 0; q < read.polygonCount(); ++q) {
    const std::string where = "polygon " + std::to_string(q + 1);
    const uint32_t size = read.polygonSize(q);
    if (size != reread.polygonSize(q)) fail(where + " changed its number of points");
    for (uint32_t i = 0; i < size; ++i) {
      if (read.polygonPoints(q)[i] != reread.polygonPoints(q)[i]) {
        fail(where + " changed point " + std::to_string(i + 1));
      }
    }
    const std::string* before = read.tag(q);
    const std::string* after = reread.tag(q);
    if ((before == nullptr) != (after == nullptr) || (before != nullptr && *before != *after)) {
      fail(where + " changed its tag from " + (before ? "\"" + *before + "\"" : "(none)") + " to " +
           (after ? "\"" + *after + "\"" : "(none)"));
    }
  }
}

// The OBJ reading of `bytes` on `threads` threads in chunks of `chunkBytes`
// (the input's size told the reader when `sized`): the mesh, its surfaces
// and strokes and its first line ending, or the failure's message.
struct ObjRead {
  standin::Mesh mesh;
  std::vector<tool::PolygonStroke> strokes;
  std::string message;
  std::string lineEnding;
};

ObjRead readObj(std::string_view bytes, unsigned threads, size_t chunkBytes, bool sized = true) {
  static threads::ThreadPool pool(3);
  ObjRead read;
  tool::ObjReader::Options options;
  options.threads = threads;
  options.pool = threads > 1 ? &pool : nullptr;
  options.chunkBytes = chunkBytes;
  options.size = sized ? bytes.size() : 0;
  tool::ObjReader reader("input", &read.mesh, options);
  tool::MemorySource source(bytes);
  const tool::Outcome<void> done = reader.read(source);
  if (!done) read.message = done.failure().message;
  read.strokes = reader.strokes();
  read.lineEnding = reader.lineEnding();
  return read;
}

// `cut` reads the bytes as one thread reads them in one chunk.
void expectSameObjReadAs(const ObjRead& one, const ObjRead& cut) {
  if (one.message != cut.message) {
    fail("one thread says \"" + one.message + "\", in chunks \"" + cut.message + "\"");
  }
  if (!one.message.empty()) return;
  if (one.lineEnding != cut.lineEnding) fail("the first line ending differs in chunks");
  expectSameMesh(one.mesh, cut.mesh);
  if (one.strokes != cut.strokes) fail("the strokes differ in chunks");
  for (uint32_t q = 0; q < one.mesh.polygonCount(); ++q) {
    if (one.mesh.surface(q) != cut.mesh.surface(q)) fail("a surface differs in chunks");
  }
}

// One thread in one chunk, and in small chunks on one thread and on
// several, the input's size known or not, read the bytes alike.
void expectSameObjRead(std::string_view bytes) {
  const ObjRead one = readObj(bytes, 1, tool::ObjReader::defaultChunkBytes);
  expectSameObjReadAs(one, readObj(bytes, 3, 1 + bytes.size() % 13));
  expectSameObjReadAs(one, readObj(bytes, 1, 1 + bytes.size() % 5));
  expectSameObjReadAs(one, readObj(bytes, 1, 1 + bytes.size() % 7, false));
  expectSameObjReadAs(one, readObj(bytes, 2, 1 + bytes.size() % 11, false));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  expectSameObjRead(std::string_view(bytes, size));
  tool::Outcome<std::unique_ptr<tool::MeshDocument>> read =
      tool::readDocument(bytes, size, "input");
  if (!read) {
    if (read.failure().message.empty()) fail("refused without a message");
    return 0;
  }
  const std::unique_ptr<tool::MeshDocument>& document = *read;

  // What was accepted writes back ...
  std::ostringstream out;
  const tool::Outcome<void> wrote = document->write(out);
  if (!wrote) fail("accepted, but cannot be written: " + wrote.failure().message);
  const std::string written = out.str();

  // ... and reads back the same.
  const tool::Outcome<std::unique_ptr<tool::MeshDocument>> back =
      tool::readDocument(written.data(), written.size(), "written");
  if (!back) fail("the written file is refused: " + back.failure().message);
  const std::unique_ptr<tool::MeshDocument>& reread = *back;
  if (std::string(reread->formatName()) != document->formatName()) {
    fail(std::string("read as ") + document->formatName() + ", written file read as " +
         reread->formatName());
  }
  expectSameMesh(document->mesh(), reread->mesh());
  return 0;
}
