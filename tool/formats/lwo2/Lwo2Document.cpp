#include "tool/formats/lwo2/Lwo2Document.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>

#include "tool/files/InputFile.h"
#include "tool/files/SystemDisk.h"
#include "tool/formats/lwo2/BigEndian.h"

namespace tool {

namespace {

constexpr uint32_t fourCC(const char (&text)[5]) {
  return (uint32_t{static_cast<unsigned char>(text[0])} << 24) |
         (uint32_t{static_cast<unsigned char>(text[1])} << 16) |
         (uint32_t{static_cast<unsigned char>(text[2])} << 8) |
         uint32_t{static_cast<unsigned char>(text[3])};
}

constexpr uint32_t idForm = fourCC("FORM");
constexpr uint32_t idLwo2 = fourCC("LWO2");
constexpr uint32_t idLwob = fourCC("LWOB");
constexpr uint32_t idLwlo = fourCC("LWLO");
constexpr uint32_t idLwo3 = fourCC("LWO3");
constexpr uint32_t idTags = fourCC("TAGS");
constexpr uint32_t idLayr = fourCC("LAYR");
constexpr uint32_t idPnts = fourCC("PNTS");
constexpr uint32_t idPols = fourCC("POLS");
constexpr uint32_t idPtag = fourCC("PTAG");
constexpr uint32_t idPart = fourCC("PART");
constexpr uint32_t idSurf = fourCC("SURF");
constexpr uint32_t idCurv = fourCC("CURV");

constexpr uint32_t vertexCountMask = 0x03FF;  // POLS: low 10 bits count, high 6 are flags
constexpr uint32_t curveStartBit = 0x0400;    // POLS, of a curve: continuity at its start
constexpr uint32_t curveEndBit = 0x0800;      // POLS, of a curve: continuity at its end
constexpr uint32_t maxTagIndex = 0xFFFF;      // PTAG: tag indices are 16 bits
constexpr uint32_t maxIndex = 0x00FFFFFF;     // VX: indices are 24 bits at most

using lwo2::be16;
using lwo2::be32;
using lwo2::longIndexFrom;
using lwo2::longIndexMark;
using lwo2::putBe16;
using lwo2::putBe32;
using lwo2::putVx;

// The name in a LAYR chunk's `body` (number, flags, pivot, then the name);
// empty when the chunk ends before it. A name without its zero ends with the chunk.
std::string layerNameIn(std::string_view body) {
  constexpr size_t nameAt = 2 + 2 + 12;
  if (body.size() <= nameAt) return {};
  const std::string_view rest = body.substr(nameAt);
  return std::string(rest.substr(0, rest.find('\0')));
}

// A variable-length index at `p` of `size` bytes: its value and length, or
// nothing when it does not fit.
std::optional<std::pair<uint32_t, uint32_t>> readVx(const char* p, uint64_t size) {
  if (size >= 1 && static_cast<unsigned char>(p[0]) == longIndexMark) {
    if (size < 4) return std::nullopt;
    return std::make_pair(be32(p) & maxIndex, uint32_t{4});
  }
  if (size < 2) return std::nullopt;
  return std::make_pair(be16(p), uint32_t{2});
}

// An ID as the user should see it: printable characters kept, others as \xNN.
std::string showId(const char* p) {
  std::string shown;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c >= 0x20 && c < 0x7F) {
      shown.push_back(static_cast<char>(c));
    } else {
      static const char hex[] = "0123456789abcdef";
      shown += "\\x";
      shown.push_back(hex[c >> 4]);
      shown.push_back(hex[c & 0xF]);
    }
  }
  return shown;
}

std::string showId(uint32_t id) {
  char text[4];
  for (int i = 0; i < 4; ++i) text[i] = static_cast<char>((id >> (24 - 8 * i)) & 0xFF);
  return showId(text);
}

bool printableId(const char* p) {
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// What an IFF file of the type `type` holds, as a user would call it, and
// what to do about it where there is something to do.
std::string otherIffKind(uint32_t type) {
  constexpr const char* fromModo = "; only LWO2 objects are read (export it as LWO2 from modo)";
  static const struct {
    uint32_t type;
    const char* kind;
    const char* advice;
  } kinds[] = {
      {fourCC("LXOB"), "a modo object (LXOB)", fromModo},
      {fourCC("LXPR"), "a modo object (LXPR)", fromModo},
      {fourCC("ILBM"), "an IFF picture (ILBM)", ""},
      {fourCC("AIFF"), "an AIFF sound", ""},
      {fourCC("AIFC"), "an AIFF sound", ""},
      {fourCC("8SVX"), "an IFF sound (8SVX)", ""},
  };
  for (const auto& known : kinds) {
    if (known.type == type) {
      return std::string(known.kind) + ", not a LightWave LWO2 object" + known.advice;
    }
  }
  return "an IFF file of type \"" + showId(type) + "\", not a LightWave LWO2 object";
}

}  // namespace

bool Lwo2Document::recognises(const unsigned char* head, size_t size) {
  if (size < 12 || std::memcmp(head, "FORM", 4) != 0) return false;
  if (std::memcmp(head + 8, "LW", 2) == 0) return true;
  // An IFF file of another kind: a size with a zero byte, which no text
  // holds, and a type of four characters.
  const bool binarySize = std::memchr(head + 4, '\0', 4) != nullptr;
  return binarySize && printableId(reinterpret_cast<const char*>(head + 8));
}

Outcome<std::unique_ptr<Lwo2Document>> Lwo2Document::read(std::string bytes,
                                                          const std::string& name) {
  std::unique_ptr<Lwo2Document> document(new Lwo2Document());
  document->bytes_ = std::move(bytes);
  document->name_ = name;
  if (Outcome<void> parsed = document->parse(); !parsed) return std::move(parsed).failure();
  return document;
}

Outcome<std::unique_ptr<Lwo2Document>> Lwo2Document::readBytes(const char* data, size_t size,
                                                               const std::string& name) {
  return read(std::string(data, size), name);
}

Outcome<std::unique_ptr<Lwo2Document>> Lwo2Document::readFile(const std::string& path,
                                                              const ProgressCallback& progress) {
  Outcome<std::shared_ptr<InputFile>> opened = SystemDisk().open(path);
  if (!opened) return std::move(opened).failure();
  const std::shared_ptr<InputFile> input = std::move(opened).value();
  if (input->status().folder) {
    return Failure::ofInput(path + ": cannot read: it is a folder, not a file");
  }
  return readOpened(input, progress);
}

Outcome<std::unique_ptr<Lwo2Document>> Lwo2Document::readOpened(
    const std::shared_ptr<InputFile>& input, const ProgressCallback& progress) {
  // The whole file from its start, in blocks, so that progress can be shown.
  std::string bytes;
  Outcome<void> whole = input->rereadable() ? input->rewind() : Outcome<void>();
  if (whole) whole = input->readRest(&bytes, progress);
  if (!whole) return std::move(whole).failure();
  return read(std::move(bytes), input->name());
}

Outcome<std::unique_ptr<Lwo2Document>> Lwo2Document::readOwnedBytes(std::string bytes,
                                                                    const std::string& name) {
  return read(std::move(bytes), name);
}

std::string Lwo2Document::faultAt(uint64_t offset, std::string_view what) const {
  std::ostringstream message;
  message << name_ << ": offset " << offset << " (0x" << std::hex << offset << std::dec
          << "): " << what;
  return message.str();
}

std::string_view Lwo2Document::data(const Chunk& chunk) const {
  return std::string_view(bytes_).substr(chunk.offset + 8, chunk.size);
}

Outcome<void> Lwo2Document::parse() {
  if (Outcome<void> form = readForm(); !form) return form;

  // Every TAGS name becomes a mesh tag, so PTAG indices map to ids at once.
  tagIndexId_.reserve(tagNames_.size());
  for (const std::string& text : tagNames_) {
    const int32_t id = mesh_.tags().intern(text);
    if (id == static_cast<int32_t>(tagIdIndex_.size())) {
      tagIdIndex_.push_back(static_cast<int32_t>(tagIndexId_.size()));
    }
    tagIndexId_.push_back(id);
  }

  // Room for every point up front; PNTS sizes give their count exactly.
  uint64_t points = 0;
  for (const Chunk& chunk : chunks_) {
    if (chunk.id == idPnts) points += chunk.size / 12;
  }
  mesh_.reserve(static_cast<uint32_t>(points), 0, 0);  // below 2^32: the FORM holds 4 GB at most
  return readLayers();
}

Outcome<void> Lwo2Document::readLayers() {
  // Layer by layer: points and polygons in file order, tags onto the
  // polygons of the POLS chunk before them.
  int32_t layer = 1;
  uint32_t layerFirstPoint = 0;
  uint32_t layerPointCount = 0;
  PolygonBlock* block = nullptr;
  for (uint32_t c = 0; c < chunks_.size(); ++c) {
    const Chunk& chunk = chunks_[c];
    if (chunk.id == idLayr) {
      if (chunk.size < 2) {
        return Failure::ofInput(
            faultAt(chunk.offset, "LAYR chunk of " + std::to_string(chunk.size) +
                                      " bytes is too short to hold a layer number"));
      }
      layer = static_cast<int32_t>(be16(bytes_.data() + chunk.offset + 8)) + 1;
      layerNames_.emplace_back(layer, layerNameIn(data(chunk)));
      layerFirstPoint = mesh_.pointCount();
      layerPointCount = 0;
      block = nullptr;
    } else if (chunk.id == idPnts) {
      if (chunk.size % 12 != 0) {
        return Failure::ofInput(
            faultAt(chunk.offset, "PNTS chunk of " + std::to_string(chunk.size) +
                                      " bytes is not a whole number of points (12 bytes each)"));
      }
      mesh_.addPoints(chunk.size / 12, layer);
      layerPointCount += chunk.size / 12;
      pointChunks_.push_back(c);
    } else if (chunk.id == idPols) {
      Outcome<void> polygons = readPolygons(c, layer, layerFirstPoint, layerPointCount);
      if (!polygons) return polygons;
      block = &blocks_.back();
    } else if (chunk.id == idPtag && chunk.size >= 4 &&
               be32(bytes_.data() + chunk.offset + 8) == idPart) {
      if (block == nullptr) {
        return Failure::ofInput(
            faultAt(chunk.offset, "PTAG PART chunk comes before any POLS chunk of its layer"));
      }
      if (Outcome<void> tags = readPartTags(c, block); !tags) return tags;
    } else if (chunk.id == idPtag && chunk.size >= 4 && block != nullptr &&
               be32(bytes_.data() + chunk.offset + 8) == idSurf) {
      readSurfaceTags(c, *block);
    }
  }
  return {};
}

Outcome<void> Lwo2Document::readFormHeader(uint64_t* formEnd) {
  // The FORM header: ID, size, type.
  if (bytes_.size() < 12 || bytes_.compare(0, 4, "FORM") != 0) {
    return Failure::ofInput(
        faultAt(0, "not a LightWave object: the file does not begin with an IFF FORM header"));
  }
  const uint32_t type = be32(bytes_.data() + 8);
  if (type == idLwob || type == idLwlo) {
    return Failure::ofInput(
        faultAt(8, "a LightWave object in the older " + showId(type) +
                       " format; only LWO2 objects are read (save it from LightWave "
                       "Modeler 6 or later)"));
  }
  if (type == idLwo3) {
    return Failure::ofInput(
        faultAt(8,
                "a LightWave object in the newer LWO3 format; only LWO2 objects are read "
                "(save it in the LWO2 format from Modeler)"));
  }
  if (type != idLwo2) {
    return Failure::ofInput(faultAt(8, otherIffKind(type)));
  }
  const uint64_t formSize = be32(bytes_.data() + 4);
  const uint64_t end = 8 + formSize;
  *formEnd = end;
  if (formSize < 4) {
    return Failure::ofInput(
        faultAt(4, "FORM size " + std::to_string(formSize) + " is too small for its type"));
  }
  if (end > bytes_.size()) {
    return Failure::ofInput(
        faultAt(4, "FORM size " + std::to_string(formSize) +
                       " runs past the end of the file (the file is truncated: " +
                       std::to_string(bytes_.size()) + " bytes, the FORM needs " +
                       std::to_string(end) + ")"));
  }
  if (end < bytes_.size()) {
    return Failure::ofInput(faultAt(end, std::to_string(bytes_.size() - end) +
                                             " bytes follow the end of the FORM (its size says " +
                                             std::to_string(formSize) + ")"));
  }
  return {};
}

Outcome<void> Lwo2Document::readForm() {
  uint64_t end = 0;
  if (Outcome<void> header = readFormHeader(&end); !header) return header;

  // The chunks, each padded to an even length.
  uint64_t at = 12;
  while (at < end) {
    if (end - at < 8) {
      return Failure::ofInput(faultAt(at, "chunk header cut short: " + std::to_string(end - at) +
                                              " bytes left in the FORM, a header needs 8"));
    }
    const char* header = bytes_.data() + at;
    if (!printableId(header)) {
      return Failure::ofInput(
          faultAt(at, "\"" + showId(header) +
                          "\" is not a chunk ID (four printable characters); the chunk "
                          "before may have an odd size without its pad byte"));
    }
    const uint32_t size = be32(header + 4);
    if (size > end - at - 8) {
      return Failure::ofInput(
          faultAt(at, "chunk " + showId(header) + " of " + std::to_string(size) +
                          " bytes runs past the end of the FORM at offset " + std::to_string(end)));
    }
    const uint64_t next = at + 8 + size + (size & 1);
    if (next > end) {
      return Failure::ofInput(faultAt(at, "chunk " + showId(header) + " has the odd size " +
                                              std::to_string(size) +
                                              " but the FORM ends before its pad byte"));
    }
    chunks_.push_back(Chunk{be32(header), at, size});
    if (chunks_.back().id == idTags) {
      lastTagsChunk_ = static_cast<int32_t>(chunks_.size() - 1);
      if (Outcome<void> tags = readTags(chunks_.back()); !tags) return tags;
    }
    at = next;
  }
  return {};
}

Outcome<void> Lwo2Document::readTags(const Chunk& chunk) {
  // Zero-terminated names, each padded to an even length.
  const std::string_view names = data(chunk);
  size_t at = 0;
  while (at < names.size()) {
    const size_t zero = names.find('\0', at);
    const uint64_t offset = chunk.offset + 8 + at;
    if (zero == std::string_view::npos) {
      return Failure::ofInput(
          faultAt(offset, "TAGS name is not ended by a zero byte before the end of the chunk"));
    }
    const size_t length = zero - at;
    if ((length & 1) == 0 && (zero + 1 >= names.size() || names[zero + 1] != '\0')) {
      return Failure::ofInput(faultAt(offset, "TAGS name \"" +
                                                  std::string(names.substr(at, length)) +
                                                  "\" is not padded to an even length"));
    }
    tagNames_.emplace_back(names.substr(at, length));
    at += length + 1 + ((length & 1) == 0 ? 1 : 0);
  }
  return {};
}

Outcome<void> Lwo2Document::readPolygons(uint32_t chunkIndex, int32_t layer,
                                         uint32_t layerFirstPoint, uint32_t layerPointCount) {
  const Chunk& chunk = chunks_[chunkIndex];
  if (chunk.size < 4) {
    return Failure::ofInput(faultAt(chunk.offset, "POLS chunk of " + std::to_string(chunk.size) +
                                                      " bytes has no polygon type"));
  }
  const char* base = bytes_.data() + chunk.offset + 8;
  const uint64_t size = chunk.size;
  PolygonBlock block{chunkIndex, mesh_.polygonCount(), 0, {}};
  const uint32_t type = be32(base);

  // Each polygon: a vertex count with flags, then its point indices.
  std::vector<uint32_t> points;
  uint64_t at = 4;
  while (at < size) {
    const uint64_t start = chunk.offset + 8 + at;
    if (size - at < 2) {
      return Failure::ofInput(
          faultAt(start, "polygon " + std::to_string(block.polygonCount) +
                             " of the POLS chunk is cut short by the end of the chunk"));
    }
    const uint32_t word = be16(base + at);
    const uint32_t count = word & vertexCountMask;
    at += 2;
    points.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
      const auto vx = readVx(base + at, size - at);
      if (!vx) {
        return Failure::ofInput(
            faultAt(start, "polygon " + std::to_string(block.polygonCount) + " of " +
                               std::to_string(count) +
                               " points is cut short by the end of the POLS chunk"));
      }
      if (vx->first >= layerPointCount) {
        return Failure::ofInput(
            faultAt(chunk.offset + 8 + at, "polygon " + std::to_string(block.polygonCount) +
                                               " uses point " + std::to_string(vx->first) +
                                               ", but its layer has " +
                                               std::to_string(layerPointCount) + " points"));
      }
      points[i] = layerFirstPoint + vx->first;
      at += vx->second;
    }
    const uint32_t polygon = mesh_.addPolygon(points.data(), count, true, std::nullopt, layer);
    // The chunk's type, and a curve's continuity flags, as the host shows them.
    mesh_.setType(polygon, type);
    if (type == idCurv) {
      mesh_.setFlags(polygon, EDFLAG_SELECTED |
                                  ((word & curveStartBit) != 0 ? EDFLAG_CURVE_START : 0) |
                                  ((word & curveEndBit) != 0 ? EDFLAG_CURVE_END : 0));
    }
    readTagIds_.push_back(standin::TagTable::none);
    ++block.polygonCount;
  }
  blocks_.push_back(std::move(block));
  return {};
}

Outcome<void> Lwo2Document::readPartTags(uint32_t chunkIndex, PolygonBlock* block) {
  const Chunk& chunk = chunks_[chunkIndex];
  const char* base = bytes_.data() + chunk.offset + 8;
  const uint64_t size = chunk.size;

  // Entries of a polygon index into the POLS chunk and a TAGS index.
  uint64_t at = 4;
  while (at < size) {
    const uint64_t start = chunk.offset + 8 + at;
    const auto vx = readVx(base + at, size - at);
    if (!vx || size - at - vx->second < 2) {
      return Failure::ofInput(
          faultAt(start, "PTAG PART entry is cut short by the end of the chunk"));
    }
    const uint32_t polygon = vx->first;
    const uint32_t tag = be16(base + at + vx->second);
    if (polygon >= block->polygonCount) {
      return Failure::ofInput(
          faultAt(start, "PTAG PART entry names polygon " + std::to_string(polygon) +
                             ", but the POLS chunk before it has " +
                             std::to_string(block->polygonCount) + " polygons"));
    }
    if (tag >= tagIndexId_.size()) {
      return Failure::ofInput(faultAt(start, "PTAG PART entry names tag " + std::to_string(tag) +
                                                 ", but TAGS holds " +
                                                 std::to_string(tagIndexId_.size()) + " names"));
    }
    mesh_.setTagId(block->firstPolygon + polygon, tagIndexId_[tag]);
    readTagIds_[block->firstPolygon + polygon] = tagIndexId_[tag];
    at += vx->second + 2;
  }
  block->partTagChunks.push_back(chunkIndex);
  return {};
}

void Lwo2Document::readSurfaceTags(uint32_t chunkIndex, const PolygonBlock& block) {
  const Chunk& chunk = chunks_[chunkIndex];
  const char* base = bytes_.data() + chunk.offset + 8;
  const uint64_t size = chunk.size;
  // Entries of a polygon index into the POLS chunk and a TAGS index; the
  // run needs no surface, so an entry that names neither is passed over
  // and the rest of a cut entry left, as when SURF went unread.
  uint64_t at = 4;
  while (at < size) {
    const auto vx = readVx(base + at, size - at);
    if (!vx || size - at - vx->second < 2) return;
    const uint32_t polygon = vx->first;
    const uint32_t tag = be16(base + at + vx->second);
    if (polygon < block.polygonCount && tag < tagNames_.size()) {
      mesh_.setSurface(block.firstPolygon + polygon, tagNames_[tag]);
    }
    at += vx->second + 2;
  }
}

Outcome<std::vector<double>> Lwo2Document::pointPositions() const {
  // Big-endian IEEE floats, three per point, in PNTS order, each exact as a double.
  std::vector<double> xyz;
  xyz.reserve(size_t{3} * mesh_.pointCount());
  for (uint32_t c : pointChunks_) {
    const std::string_view floats = data(chunks_[c]);
    for (size_t at = 0; at + 4 <= floats.size(); at += 4) {
      const uint32_t bits = be32(floats.data() + at);
      float value;
      std::memcpy(&value, &bits, sizeof value);
      xyz.push_back(value);
    }
  }
  return xyz;
}

Outcome<std::vector<PolygonStroke>> Lwo2Document::polygonStrokes() const {
  // A POLS chunk's type, its first four bytes, says what its polygons are:
  // curves and bones are lines, metaballs points, the rest surfaces.
  std::vector<PolygonStroke> strokes;
  for (const PolygonBlock& block : blocks_) {
    const std::string_view bytes = data(chunks_[block.chunk]);
    const uint32_t type = bytes.size() >= 4 ? be32(bytes.data()) : 0;
    const PolygonStroke stroke = type == fourCC("CURV") || type == fourCC("BONE")
                                     ? PolygonStroke::line
                                 : type == fourCC("MBAL") ? PolygonStroke::dots
                                                          : PolygonStroke::surface;
    if (stroke == PolygonStroke::surface) continue;
    if (strokes.empty()) strokes.assign(mesh_.polygonCount(), PolygonStroke::surface);
    std::fill_n(strokes.begin() + block.firstPolygon, block.polygonCount, stroke);
  }
  return strokes;
}

// What write() puts out, worked out before the first byte is written.
struct Lwo2Document::WritePlan {
  enum class Action : uint8_t { copy, replace, drop };

  std::vector<int32_t> newIndex;           // per mesh tag id past the file's, its TAGS index or -1
  int32_t nextIndex = 0;                   // the TAGS index the next new name gets
  std::string appended;                    // the new names, each zero-ended and padded
  std::vector<uint8_t> changed;            // per POLS chunk: some polygon's tag changed
  std::vector<std::string> partBodies;     // per changed POLS chunk, its new PTAG PART body
  std::string tagsBody;                    // the TAGS chunk's new body, when names were added
  int64_t tagsAt = -1;                     // the chunk before which a new TAGS chunk goes
  bool newTagsChunk = false;               // a TAGS chunk is added (the file had none)
  std::vector<Action> actions;             // per chunk: copied, given a new body, or dropped
  std::vector<const std::string*> bodies;  // per chunk with Action::replace, its new body
  std::vector<const std::string*> after;   // per POLS chunk, a new PTAG PART after it, or null
  uint64_t formSize = 4;                   // the FORM's size: its type and every chunk
};

namespace {

// A chunk's bytes in the file: header, body and pad byte.
uint64_t padded(uint64_t size) {
  return 8 + size + (size & 1);
}

void writeChunk(std::ostream& out, uint32_t id, const std::string& body) {
  std::string head;
  putBe32(&head, id);
  putBe32(&head, static_cast<uint32_t>(body.size()));
  out.write(head.data(), static_cast<std::streamsize>(head.size()));
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  if (body.size() & 1) out.put('\0');
}

}  // namespace

int32_t Lwo2Document::tagIndexOf(int32_t id, WritePlan* plan) const {
  // The file's names keep their indices; new ones are appended in order of first use.
  const auto knownIds = static_cast<int32_t>(tagIdIndex_.size());
  if (id < knownIds) return tagIdIndex_[static_cast<size_t>(id)];
  int32_t& index = plan->newIndex[static_cast<size_t>(id - knownIds)];
  if (index < 0) {
    index = plan->nextIndex++;
    const std::string& text = mesh_.tags().text(id);
    plan->appended.append(text);
    plan->appended.append((text.size() & 1) == 0 ? 2 : 1, '\0');
  }
  return index;
}

Outcome<void> Lwo2Document::planPartTags(WritePlan* plan) const {
  // Which POLS chunks carry a changed tag, and their new PTAG PART bodies.
  plan->newIndex.assign(static_cast<size_t>(mesh_.tags().size()) - tagIdIndex_.size(), -1);
  plan->nextIndex = static_cast<int32_t>(tagNames_.size());
  plan->changed.assign(blocks_.size(), 0);
  plan->partBodies.resize(blocks_.size());
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const PolygonBlock& block = blocks_[b];
    for (uint32_t i = 0; i < block.polygonCount && plan->changed[b] == 0; ++i) {
      if (mesh_.tagId(block.firstPolygon + i) != readTagIds_[block.firstPolygon + i]) {
        plan->changed[b] = 1;
      }
    }
    if (plan->changed[b] == 0) continue;
    if (Outcome<void> body = writePartBody(block, plan, &plan->partBodies[b]); !body) return body;
  }
  return {};
}

Outcome<void> Lwo2Document::writePartBody(const PolygonBlock& block, WritePlan* plan,
                                          std::string* body) const {
  // Entries of (polygon index in the POLS chunk, TAGS index) for the tagged polygons.
  putBe32(body, idPart);
  for (uint32_t i = 0; i < block.polygonCount; ++i) {
    const int32_t id = mesh_.tagId(block.firstPolygon + i);
    if (id == standin::TagTable::none) continue;
    const int32_t index = tagIndexOf(id, plan);
    if (static_cast<uint32_t>(index) > maxTagIndex) {
      return Failure::ofRun(name_ +
                            ": the object needs more than 65536 tag names, more than LWO2 can "
                            "index");
    }
    if (i > maxIndex) {
      return Failure::ofRun(faultAt(chunks_[block.chunk].offset,
                                    "this POLS chunk has more polygons than a PTAG can index (" +
                                        std::to_string(maxIndex + 1) + ")"));
    }
    putVx(body, i);
    putBe16(body, static_cast<uint32_t>(index));
  }
  return {};
}

void Lwo2Document::planTagsChunk(WritePlan* plan) const {
  // The new TAGS chunk, and where a file without one gets it: before its first layer.
  if (plan->appended.empty()) return;
  if (lastTagsChunk_ >= 0) plan->tagsBody = std::string(data(chunks_[lastTagsChunk_]));
  plan->tagsBody += plan->appended;
  plan->newTagsChunk = lastTagsChunk_ < 0;
  plan->tagsAt = lastTagsChunk_;
  if (!plan->newTagsChunk) return;
  plan->tagsAt = static_cast<int64_t>(chunks_.size());
  for (size_t c = 0; c < chunks_.size(); ++c) {
    const uint32_t id = chunks_[c].id;
    if (id == idLayr || id == idPnts || id == idPols || id == idPtag) {
      plan->tagsAt = static_cast<int64_t>(c);
      break;
    }
  }
}

void Lwo2Document::planChunks(WritePlan* plan) const {
  // What replaces each chunk: itself, a new body, or nothing; and what
  // follows it (a PTAG PART after a POLS chunk that had none).
  using Action = WritePlan::Action;
  plan->actions.assign(chunks_.size(), Action::copy);
  plan->bodies.assign(chunks_.size(), nullptr);
  plan->after.assign(chunks_.size(), nullptr);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    if (plan->changed[b] == 0) continue;
    const PolygonBlock& block = blocks_[b];
    if (block.partTagChunks.empty()) {
      plan->after[block.chunk] = &plan->partBodies[b];
      continue;
    }
    plan->actions[block.partTagChunks.front()] = Action::replace;
    plan->bodies[block.partTagChunks.front()] = &plan->partBodies[b];
    for (size_t k = 1; k < block.partTagChunks.size(); ++k) {
      plan->actions[block.partTagChunks[k]] = Action::drop;
    }
  }
  if (!plan->appended.empty() && !plan->newTagsChunk) {
    plan->actions[static_cast<size_t>(lastTagsChunk_)] = Action::replace;
    plan->bodies[static_cast<size_t>(lastTagsChunk_)] = &plan->tagsBody;
  }
}

Outcome<void> Lwo2Document::planFormSize(WritePlan* plan) const {
  // The FORM's size, which must fit its 32 bits.
  using Action = WritePlan::Action;
  plan->formSize = 4;
  if (plan->newTagsChunk) plan->formSize += padded(plan->tagsBody.size());
  for (size_t c = 0; c < chunks_.size(); ++c) {
    if (plan->actions[c] == Action::copy) plan->formSize += padded(chunks_[c].size);
    if (plan->actions[c] == Action::replace) plan->formSize += padded(plan->bodies[c]->size());
    if (plan->after[c] != nullptr) plan->formSize += padded(plan->after[c]->size());
  }
  if (plan->formSize <= UINT32_MAX) return {};
  return Failure::ofRun(name_ +
                        ": the written object would exceed the 4 GB that an LWO2 file can hold");
}

void Lwo2Document::writePlanned(const WritePlan& plan, std::ostream& out) const {
  // Header, then the chunks in order.
  std::string header;
  putBe32(&header, idForm);
  putBe32(&header, static_cast<uint32_t>(plan.formSize));
  putBe32(&header, idLwo2);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  for (size_t c = 0; c < chunks_.size(); ++c) {
    if (plan.newTagsChunk && static_cast<int64_t>(c) == plan.tagsAt) {
      writeChunk(out, idTags, plan.tagsBody);
    }
    const Chunk& chunk = chunks_[c];
    if (plan.actions[c] == WritePlan::Action::copy) {
      out.write(bytes_.data() + chunk.offset, static_cast<std::streamsize>(padded(chunk.size)));
    } else if (plan.actions[c] == WritePlan::Action::replace) {
      writeChunk(out, chunk.id, *plan.bodies[c]);
    }
    if (plan.after[c] != nullptr) writeChunk(out, idPtag, *plan.after[c]);
  }
  if (plan.newTagsChunk && plan.tagsAt == static_cast<int64_t>(chunks_.size())) {
    writeChunk(out, idTags, plan.tagsBody);
  }
}

namespace {

// A part name as messages show it: quoted, zero bytes as \0.
std::string quotedName(const std::string& text) {
  std::string shown = "\"";
  for (const char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
  return shown + "\"";
}

}  // namespace

Outcome<void> Lwo2Document::namesFit() const {
  // A TAGS name ends at its first zero byte: a name given by the run cannot hold one.
  const auto knownIds = static_cast<int32_t>(tagIdIndex_.size());
  for (uint32_t q = 0; q < mesh_.polygonCount(); ++q) {
    const int32_t id = mesh_.tagId(q);
    if (id < knownIds || id == readTagIds_[q]) continue;
    const std::string& text = mesh_.tags().text(id);
    if (text.find('\0') == std::string::npos) continue;
    return Failure::ofRun(name_ + ": polygon " + std::to_string(uint64_t{q} + 1) +
                          " has the part name " + quotedName(text) +
                          ", which an LWO2 tag cannot hold: it holds a zero byte");
  }
  return {};
}

Outcome<void> Lwo2Document::planWrite(WritePlan* plan) const {
  if (Outcome<void> fit = namesFit(); !fit) return fit;
  if (Outcome<void> tags = planPartTags(plan); !tags) return tags;
  planTagsChunk(plan);
  planChunks(plan);
  return planFormSize(plan);
}

Outcome<void> Lwo2Document::writable() const {
  WritePlan plan;
  return planWrite(&plan);
}

Outcome<void> Lwo2Document::write(std::ostream& out) const {
  // Everything is planned first, so that a refusal writes nothing.
  WritePlan plan;
  Outcome<void> planned = planWrite(&plan);
  if (!planned) return Failure::ofRun(planned.failure().message + "; nothing was written");
  writePlanned(plan, out);
  if (!out) return Failure::ofRun(name_ + ": the written object could not be stored");
  return {};
}

}  // namespace tool
