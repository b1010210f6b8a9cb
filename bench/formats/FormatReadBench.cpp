// autoparts-format-read: reads one mesh file once, as the tool reads it or
// through assimp, so that a whole-process timer (farm-bench) can set the
// two side by side on the same file, time and peak memory.
//
// Usage: autoparts-format-read own|assimp FILE
//
// `own` reads an OBJ or LWO2 file with the tool's own reader (one thread,
// positions kept, as --report or --preview read them); `assimp` reads any
// file through assimp as the tool reads the formats it has no reader for
// (an OBJ or LWO2 file too: assimp's own OBJ and LWO importers). Prints the
// points and polygons read on standard output; exit status 1 when the file
// cannot be read, 2 for a bad command line.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tool/files/InputFile.h"
#include "tool/files/SystemDisk.h"
#include "tool/formats/assimp/AssimpDocument.h"
#include "tool/formats/lwo2/Lwo2Document.h"
#include "tool/formats/obj/ObjDocument.h"

namespace {

// The document of `path` read by the tool's own reader for its extension.
std::unique_ptr<tool::MeshDocument> readOwn(const std::string& path, std::string* error) {
  tool::Outcome<std::shared_ptr<tool::InputFile>> input = tool::SystemDisk().open(path);
  if (!input) {
    *error = input.failure().message;
    return nullptr;
  }
  const bool lwo = path.size() >= 4 && path.compare(path.size() - 4, 4, ".lwo") == 0;
  if (lwo) {
    tool::Outcome<std::unique_ptr<tool::Lwo2Document>> read =
        tool::Lwo2Document::readOpened(*input);
    if (read) return std::move(*read);
    *error = read.failure().message;
    return nullptr;
  }
  tool::Outcome<std::unique_ptr<tool::ObjDocument>> read =
      tool::ObjDocument::readOpened(*input, {}, 1, true);
  if (read) return std::move(*read);
  *error = read.failure().message;
  return nullptr;
}

std::unique_ptr<tool::MeshDocument> readThroughAssimp(const std::string& path, std::string* error) {
  tool::Outcome<std::shared_ptr<tool::InputFile>> input = tool::SystemDisk().open(path);
  if (!input) {
    *error = input.failure().message;
    return nullptr;
  }
  tool::Outcome<std::unique_ptr<tool::AssimpDocument>> read =
      tool::AssimpDocument::readOpened(*input, "assimp", "");
  if (read) return std::move(*read);
  *error = read.failure().message;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "own") != 0 && std::strcmp(argv[1], "assimp") != 0)) {
    std::fprintf(stderr, "usage: autoparts-format-read own|assimp FILE\n");
    return 2;
  }
  std::string error;
  const bool own = std::strcmp(argv[1], "own") == 0;
  const auto document = own ? readOwn(argv[2], &error) : readThroughAssimp(argv[2], &error);
  if (document == nullptr) {
    std::fprintf(stderr, "autoparts-format-read: %s\n", error.c_str());
    return 1;
  }
  // The positions, as a run that reports or draws holds them.
  const tool::Outcome<std::vector<double>> positions = document->takePointPositions();
  if (!positions) {
    std::fprintf(stderr, "autoparts-format-read: %s\n", positions.failure().message.c_str());
    return 1;
  }
  std::printf("%u points, %u polygons, %zu coordinates\n", document->mesh().pointCount(),
              document->mesh().polygonCount(), positions->size());
  return 0;
}
