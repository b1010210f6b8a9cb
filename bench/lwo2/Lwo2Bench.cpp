// autoparts-lwo2-bench: what a whole autoparts run on a large LWO2 object
// costs, beside reading it alone and beside Debian's assimp importing it.
//
// Usage: autoparts-lwo2-bench [--polygons N] [--side S] [--file PATH] [--runs R]
//                             [--threads N] [--huge-pages]
//
// Makes (once) an LWO2 object of N quads in square grids, each grid one
// part, spread over four layers, every polygon with a surface and a third
// of them with a PART name of their own. Then measures in separate child
// processes, so that each has its own peak memory: the LWO2 reader alone,
// the autoparts executable (read, run the plug-in, write), and `assimp
// info` (the assimp-utils importer) when it is installed. Prints wall time
// and peak resident memory, best of R runs, and the best time of each of
// the tool's steps (--timings); with --huge-pages the tool also runs with
// --huge-pages, and --threads N is handed to it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ProcessFigures.h"
#include "bench/ToolRuns.h"
#include "tool/formats/lwo2/BigEndian.h"
#include "tool/formats/lwo2/Lwo2Document.h"

namespace {

constexpr const char* usage =
    "usage: autoparts-lwo2-bench [--polygons N] [--side S] [--file PATH] [--runs R]\n"
    "                            [--threads N] [--huge-pages]\n"
    "Makes (once) an LWO2 object of N quads (default 2000000) in square grids of S x S\n"
    "quads (default 200) at PATH (default /tmp/autoparts-bench.lwo), then times the LWO2\n"
    "reader alone, the whole autoparts run and assimp's import of it, each in a process\n"
    "of its own, best of R runs (default 3), with the tool's steps.\n";

void f4(std::string* out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  tool::lwo2::putBe32(out, bits);
}
void chunk(FILE* file, const char* id, const std::string& body) {
  std::string head(id, 4);
  tool::lwo2::putBe32(&head, static_cast<uint32_t>(body.size()));
  std::fwrite(head.data(), 1, head.size(), file);
  std::fwrite(body.data(), 1, body.size(), file);
  if (body.size() & 1) std::fputc(0, file);
}

// Writes the object: four layers, each a run of `side`-wide grids of quads.
bool makeFile(const std::string& path, uint64_t polygons, uint64_t side) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite("FORM\0\0\0\0LWO2", 1, 12, file);
  std::string tags("Default\0panel\0", 14);
  chunk(file, "TAGS", tags);
  const uint64_t perLayer = (polygons + 3) / 4;
  uint64_t written = 0;
  for (uint32_t layer = 0; layer < 4 && written < polygons; ++layer) {
    std::string layr;
    tool::lwo2::putBe16(&layr, layer);
    tool::lwo2::putBe16(&layr, 0);
    for (int i = 0; i < 3; ++i) f4(&layr, 0);
    layr.append(2, '\0');
    chunk(file, "LAYR", layr);
    const uint64_t count = std::min(perLayer, polygons - written);
    // Points of every grid, then the quads, their surfaces and PART names.
    std::string points, quads("FACE"), surfaces("SURF"), parts("PART");
    uint64_t firstPoint = 0;
    uint64_t done = 0;
    for (uint64_t grid = 0; done < count; ++grid) {
      const uint64_t rows = std::min<uint64_t>(side, (count - done + side - 1) / side);
      for (uint64_t y = 0; y <= rows; ++y) {
        for (uint64_t x = 0; x <= side; ++x) {
          f4(&points, static_cast<float>(x) * 0.01f + grid);
          f4(&points, static_cast<float>(y) * 0.01f);
          f4(&points, static_cast<float>(layer));
        }
      }
      for (uint64_t y = 0; y < rows && done < count; ++y) {
        for (uint64_t x = 0; x < side && done < count; ++x, ++done) {
          const auto a = static_cast<uint32_t>(firstPoint + y * (side + 1) + x);
          const auto b = static_cast<uint32_t>(a + side + 1);
          tool::lwo2::putBe16(&quads, 4);
          tool::lwo2::putVx(&quads, a);
          tool::lwo2::putVx(&quads, a + 1);
          tool::lwo2::putVx(&quads, b + 1);
          tool::lwo2::putVx(&quads, b);
          tool::lwo2::putVx(&surfaces, static_cast<uint32_t>(done));
          tool::lwo2::putBe16(&surfaces, 0);
          if (grid % 3 == 0) {
            tool::lwo2::putVx(&parts, static_cast<uint32_t>(done));
            tool::lwo2::putBe16(&parts, 1);
          }
        }
      }
      firstPoint += (rows + 1) * (side + 1);
    }
    chunk(file, "PNTS", points);
    chunk(file, "POLS", quads);
    chunk(file, "PTAG", surfaces);
    chunk(file, "PTAG", parts);
    written += count;
  }
  // The FORM's size, now that it is known.
  const long end = std::ftell(file);
  std::string size;
  tool::lwo2::putBe32(&size, static_cast<uint32_t>(end - 8));
  std::fseek(file, 4, SEEK_SET);
  std::fwrite(size.data(), 1, 4, file);
  return std::fclose(file) == 0;
}

int readOnly(const std::string& path) {
  auto read = tool::Lwo2Document::readFile(path);
  if (!read) {
    std::fprintf(stderr, "%s\n", read.failure().message.c_str());
    return 1;
  }
  const std::unique_ptr<tool::Lwo2Document>& document = *read;
  std::fprintf(stderr, "  (reader: %u points, %u polygons)\n", document->mesh().pointCount(),
               document->mesh().polygonCount());
  return 0;
}

void print(const char* what, const std::vector<ProcessFigures>& runs) {
  if (runs.empty()) return;
  const ProcessFigures f = ProcessFigures::best(runs);
  std::printf("%-36s %8.3f %10.1f%s\n", what, f.seconds, f.peakMb,
              f.status == 0 ? "" : "  (failed)");
}

}  // namespace

int main(int argc, char** argv) {
  const FileBenchOptions options =
      FileBenchOptions::parse(argc, argv, "/tmp/autoparts-bench.lwo", usage);
  const std::string& path = options.path;
  // The input, made once per size.
  const std::string output = path + ".out.lwo";
  uint64_t bytes = 0;
  if (!options.ensureInput(makeFile, &bytes)) return 1;
  std::printf("input: %s, %llu quads in 4 layers, %.1f MB\n", path.c_str(),
              static_cast<unsigned long long>(options.polygons), static_cast<double>(bytes) / 1e6);

  const bool haveAssimp = std::system("command -v assimp >/dev/null 2>&1") == 0;
  std::vector<ProcessFigures> reader, assimp;
  std::vector<ToolRuns> tools = ToolRuns::forOptions(options, path, output);
  for (int run = 0; run < options.runs; ++run) {
    reader.push_back(ProcessFigures::measure([&] { return readOnly(path); }));
#ifdef AUTOPARTS_TOOL_PATH
    for (ToolRuns& tool : tools) tool.run(AUTOPARTS_TOOL_PATH, AUTOPARTS_MODULE_PATH);
#endif
    if (haveAssimp) {
      assimp.push_back(ProcessFigures::measure([&] {
        std::freopen("/dev/null", "w", stdout);
        return execProgram({"assimp", "info", path.c_str()});
      }));
    }
  }
  std::printf("%-36s %8s %10s\n", "", "seconds", "peak MB");
  print("LWO2 reader alone", reader);
  for (const ToolRuns& tool : tools) tool.print(36);
  print("assimp info (Debian's importer)", assimp);
  for (const auto* all : {&reader, &assimp}) {
    if (!all->empty() && ProcessFigures::best(*all).status != 0) return 1;
  }
  for (const ToolRuns& tool : tools) {
    if (!tool.figures().empty() && ProcessFigures::best(tool.figures()).status != 0) return 1;
  }
  return 0;
}
