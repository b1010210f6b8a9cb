// libFuzzer target: the command-line tool's mesh-file readers on arbitrary
// bytes.
//
// Every input goes through the format registry, as a file would: the
// content picks the format. A reader may refuse the input (with a message),
// but never crashes, hangs or reads outside it. What it accepts must write
// back, and the written file must read back to the same points, polygons
// (point lists in order) and PART tags; any difference aborts with a
// description.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tool/formats/FormatRegistry.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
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
