#include "tool/formats/obj/ObjChunkParser.h"

#include <cassert>
#include <limits>
#include <string>

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

// The chunk's point indices as the grammar hands them on: 32 bits each, an
// index beyond them kept aside (see ObjChunk::indices).
class ChunkIndices {
 public:
  explicit ChunkIndices(ObjChunk& chunk) : chunk_(chunk) {}

  void push_back(int64_t index) {
    if (index > std::numeric_limits<int32_t>::max() ||
        index < std::numeric_limits<int32_t>::min()) {
      chunk_.wide.push_back(index);
      index = 0;
    }
    chunk_.indices.push_back(static_cast<int32_t>(index));
  }
  size_t size() const { return chunk_.indices.size(); }
  // Back to `count` indices, the wide ones among those dropped dropped too.
  void resize(size_t count) {
    for (size_t i = count; i < chunk_.indices.size(); ++i) {
      if (chunk_.indices[i] == 0) chunk_.wide.pop_back();
    }
    chunk_.indices.resize(count);
  }

 private:
  ObjChunk& chunk_;  // whose indices and wide indices grow
};

// The run of `names` that a group or material statement starts at the chunk's next polygon.
void startRun(std::vector<ObjChunk::Run>* runs, standin::TagTable* names, uint32_t polygon,
              const std::optional<std::string_view>& name) {
  const int32_t id = name ? names->intern(*name) : standin::TagTable::none;
  // A run that holds no polygon yet gives way to the one after it.
  if (!runs->empty() && runs->back().polygon == polygon) {
    runs->back().name = id;
    return;
  }
  runs->push_back({polygon, id});
}

// Notes how the polygon just parsed is drawn: nothing while every one is a surface.
void keepStroke(ObjChunk* chunk, PolygonStroke stroke) {
  if (chunk->strokes.empty() && stroke == PolygonStroke::surface) return;
  chunk->strokes.resize(chunk->sizes.size(), PolygonStroke::surface);
  chunk->strokes.back() = stroke;
}

// What a statement that is no point, polygon or group may say: a material.
void takeOther(ObjChunk* chunk, const ObjStatement& statement) {
  const std::optional<std::string_view> material = ObjStatementGrammar::materialName(statement);
  if (!material) return;
  const auto polygon = static_cast<uint32_t>(chunk->sizes.size());
  startRun(&chunk->surfaces, &chunk->surfaceNames, polygon,
           material->empty() ? std::nullopt : material);
}

// Empties `chunk`, keeping the room of its lists.
void clear(ObjChunk* chunk) {
  chunk->points = 0;
  chunk->sizes.clear();
  chunk->before.clear();
  chunk->indices.clear();
  chunk->wide.clear();
  chunk->groups.clear();
  chunk->groupNames = standin::TagTable();
  chunk->surfaces.clear();
  chunk->surfaceNames = standin::TagTable();
  chunk->positions.clear();
  chunk->strokes.clear();
  chunk->lines = 0;
  chunk->lineEnding.clear();
  chunk->fault.reset();
}

}  // namespace

void ObjChunkParser::parse(const char* data, size_t size, uint64_t offset, bool inputStart,
                           bool positions, ObjChunk* into) {
  ObjChunk& chunk = *into;
  clear(&chunk);
  chunk.data = data;
  chunk.size = size;
  chunk.offset = offset;
  chunk.inputStart = inputStart;
  ObjStatementReader reader(data, size, std::string(), inputStart, offset);
  ObjStatementGrammar grammar{std::string()};
  ChunkIndices indices(chunk);
  ObjStatement statement;
  while (reader.next(&statement)) {
    if (chunk.lineEnding.empty() && statement.eol != statement.end) {
      chunk.lineEnding = std::string(statement.lineEnding());
    }
    const size_t first = indices.size();
    if (!grammar.parse(statement, &indices)) {
      // The chunk ends before the statement at fault.
      indices.resize(first);
      chunk.fault = grammar.fault();
      break;
    }
    switch (grammar.kind()) {
      case Kind::point:
        if (positions) grammar.appendCoordinates(&chunk.positions);
        ++chunk.points;
        break;
      case Kind::polygon:
        chunk.sizes.push_back(static_cast<uint32_t>(indices.size() - first));
        chunk.before.push_back(chunk.points);
        keepStroke(&chunk, grammar.stroke());
        break;
      case Kind::group:
        startRun(&chunk.groups, &chunk.groupNames, static_cast<uint32_t>(chunk.sizes.size()),
                 grammar.tag());
        break;
      case Kind::other:
        takeOther(&chunk, statement);
        break;
    }
  }
  if (!chunk.fault && !reader.error().empty()) chunk.fault = reader.fault();
  chunk.lines = reader.nextLine() - 1;
}

std::vector<uint64_t> ObjChunkParser::linesOf(const ObjChunk& chunk, Kind kind,
                                              const std::vector<uint64_t>& numbers) {
  assert((kind == Kind::point || kind == Kind::polygon) && "points and polygons are numbered");
  std::vector<uint64_t> lines;
  lines.reserve(numbers.size());
  ObjStatementReader reader(chunk.data, chunk.size, std::string(), chunk.inputStart, chunk.offset);
  ObjStatement statement;
  uint64_t seen = 0;  // statements of `kind` before this one
  while (lines.size() < numbers.size() && reader.next(&statement)) {
    ObjWords words(statement);
    if (ObjStatementGrammar::kindAt(statement, &words) != kind) continue;
    if (seen++ == numbers[lines.size()]) lines.push_back(statement.line);
  }
  assert(lines.size() == numbers.size() && "every statement asked for was parsed");
  return lines;
}

}  // namespace tool
