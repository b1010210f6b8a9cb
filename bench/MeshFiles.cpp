/*
 * Writes a mesh to disk as raw arrays or as OBJ text, checking each write. Errors go through one
 * helper, and a partly written file is left in place.
 */
#include "bench/MeshFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace bench {

namespace {

// Closes the file on early returns, where the result of fclose no longer matters.
struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Reads errno, so call it right after the failed call; it returns false for callers to pass on.
bool fail(const std::string& path, std::string* error) {
  *error = path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

bool writeBinaryMesh(const standin::Mesh& mesh, const std::string& path, std::string* error) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail(path, error);
  const uint64_t counts[3] = {mesh.polygonCount(), mesh.pointCount(), mesh.positionCount()};
  // Every polygon's start, whether the mesh keeps them or knows them from one size.
  std::vector<uint64_t> starts(counts[0] + 1);
  // The extra last entry is the end of the last polygon: two quads give 0, 4, 8.
  for (uint32_t q = 0; q < starts.size(); ++q) starts[q] = mesh.polygonStart(q);
  const bool written =
      std::fwrite("APMESH1\n", 1, 8, file.get()) == 8 &&
      std::fwrite(counts, sizeof counts, 1, file.get()) == 1 &&
      std::fwrite(starts.data(), sizeof(uint64_t), counts[0] + 1, file.get()) == counts[0] + 1 &&
      std::fwrite(mesh.allPolygonPoints(), sizeof(uint32_t), counts[2], file.get()) == counts[2];
  if (!written) return fail(path, error);
  // Buffered data may fail to be written only here; release() keeps the deleter from closing
  // twice.
  if (std::fclose(file.release()) != 0) return fail(path, error);
  return true;
}

bool writeObjMesh(const standin::Mesh& mesh, const std::string& path, std::string* error) {
  File file(std::fopen(path.c_str(), "w"));
  if (!file) return fail(path, error);
  // No coordinates are kept: every point is written at the origin.
  bool written = true;
  for (uint32_t p = 0; p < mesh.pointCount() && written; ++p) {
    written = std::fputs("v 0 0 0\n", file.get()) >= 0;
  }
  for (uint32_t q = 0; q < mesh.polygonCount() && written; ++q) {
    const uint32_t size = mesh.polygonSize(q);
    const uint32_t* points = mesh.polygonPoints(q);
    written = std::fputc('f', file.get()) != EOF;
    for (uint32_t i = 0; i < size && written; ++i) {
      // OBJ counts vertices from 1, so point 0 becomes 1.
      written = std::fprintf(file.get(), " %u", points[i] + 1) > 0;
    }
    // Testing written first keeps an earlier failure from being overwritten.
    written = written && std::fputc('\n', file.get()) != EOF;
  }
  if (!written) return fail(path, error);
  if (std::fclose(file.release()) != 0) return fail(path, error);
  return true;
}

}  // namespace bench
