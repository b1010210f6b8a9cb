#include "tool/formats/assimp/AssimpDocument.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "tool/formats/assimp/AssimpInputSystem.h"
#include "tool/formats/assimp/AssimpSceneReader.h"
#include "tool/formats/assimp/ObjMeshWriter.h"

namespace tool {

namespace {

// A welding check over a mesh joined by position looks this far, relative to
// the box's diagonal: the rounding of coordinates written in few digits.
constexpr double nearMissShare = 1e-5;

// Whether the format's importer hands the file's own sharing over: its
// meshes are taken as they come, even where every corner has a point of
// its own (a soup the file itself wrote).
bool keepsSharing(const std::string& format) {
  return format == "OFF" || format == "PLY" || format == "glTF";
}

// Faults assimp does not survive, refused before it reads: its PLY reader
// never ends on a header without its end.
Outcome<void> survivable(const std::string& bytes, const std::string& name,
                         const std::string& format) {
  if (format == "PLY" && bytes.find("end_header") == std::string::npos) {
    return Failure::ofInput(name + ": the PLY header has no end_header line");
  }
  return {};
}

// The bytes assimp is given: past a UTF-8 byte-order mark before a PLY
// header or glTF's JSON, which its readers of these formats refuse. Other
// formats keep theirs (a binary STL's header may begin with any bytes, and
// its size tells it).
std::string_view servedBytes(const std::string& bytes, const std::string& format) {
  std::string_view served = bytes;
  const bool text = format == "PLY" || format == "glTF";
  if (text && served.substr(0, 3) == "\xEF\xBB\xBF") served.remove_prefix(3);
  return served;
}

// What assimp says, without its trailing line break.
std::string assimpMessage(const Assimp::Importer& importer) {
  std::string message = importer.GetErrorString();
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
    message.pop_back();
  }
  return message.empty() ? std::string("assimp cannot read it") : message;
}

}  // namespace

Outcome<std::unique_ptr<AssimpDocument>> AssimpDocument::readOpened(
    const std::shared_ptr<InputFile>& input, const std::string& format, const std::string& ending,
    const ProgressCallback& progress) {
  // The whole file from its start, through the descriptor it was opened by.
  std::string bytes;
  Outcome<void> whole = input->rereadable() ? input->rewind() : Outcome<void>();
  if (whole) whole = input->readRest(&bytes, progress);
  if (!whole) return std::move(whole).failure();
  const bool companions = input->rereadable() && !input->standardInput();
  const std::string assimpName = (companions ? input->name() : "standard-input") + ending;
  return read(bytes, input->name(), assimpName, companions, format);
}

Outcome<std::unique_ptr<AssimpDocument>> AssimpDocument::readOwnedBytes(
    std::string bytes, const std::string& name, const std::string& format,
    const std::string& extension) {
  return read(bytes, name, "standard-input" + extension, false, format);
}

Outcome<std::unique_ptr<AssimpDocument>> AssimpDocument::read(const std::string& bytes,
                                                              const std::string& name,
                                                              const std::string& assimpName,
                                                              bool companions,
                                                              const std::string& format) {
  if (Outcome<void> survives = survivable(bytes, name, format); !survives) {
    return std::move(survives).failure();
  }
  // No step that changes polygons; only the check of the scene's structure.
  Assimp::Importer importer;
  importer.SetIOHandler(new AssimpInputSystem(assimpName, servedBytes(bytes, format), companions));
  importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
  const aiScene* scene = importer.ReadFile(assimpName, aiProcess_ValidateDataStructure);
  if (scene == nullptr) return Failure::ofInput(name + ": " + assimpMessage(importer));
  std::unique_ptr<AssimpDocument> document(new AssimpDocument());
  document->name_ = name;
  document->format_ = format;
  AssimpSceneReader reader(name, {&document->mesh_, &document->positions_, &document->strokes_},
                           !keepsSharing(format));
  if (Outcome<void> scanned = reader.read(*scene); !scanned) return std::move(scanned).failure();
  document->joinedCorners_ = reader.joinedCorners();
  document->joinedPoints_ = reader.joinedPoints();
  return document;
}

Outcome<std::vector<double>> AssimpDocument::pointPositions() const {
  return positions_;
}

Outcome<std::vector<PolygonStroke>> AssimpDocument::polygonStrokes() const {
  return strokes_;
}

Outcome<void> AssimpDocument::write(std::ostream& out) const {
  std::string source = name_ + " (" + format_ + ")";
  std::replace(source.begin(), source.end(), '\n', ' ');
  std::replace(source.begin(), source.end(), '\r', ' ');
  const Outcome<void> written = ObjMeshWriter::write(mesh_, positions_, source, out);
  if (written) return {};
  return Failure::ofRun(name_ + ": " + written.failure().message);
}

std::string AssimpDocument::readingNote() const {
  if (joinedCorners_ == 0) return {};
  return name_ + ": " + format_ + " keeps no shared points: " + std::to_string(joinedCorners_) +
         " face corners are taken as " + std::to_string(joinedPoints_) +
         " points, one for each position";
}

double AssimpDocument::weldingCheckDistance() const {
  if (joinedCorners_ == 0 || positions_.empty()) return 0;
  // The diagonal of the box of every finite position.
  double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  double high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (size_t k = 0; k < positions_.size(); ++k) {
    if (!std::isfinite(positions_[k])) continue;
    low[k % 3] = std::min(low[k % 3], positions_[k]);
    high[k % 3] = std::max(high[k % 3], positions_[k]);
  }
  double squared = 0;
  for (int c = 0; c < 3; ++c) {
    if (high[c] >= low[c]) squared += (high[c] - low[c]) * (high[c] - low[c]);
  }
  return std::sqrt(squared) * nearMissShare;
}

}  // namespace tool
