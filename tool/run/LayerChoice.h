// LayerChoice: which of a mesh's layers a run works on (--layers).
//
// The host scans the foreground layers only. Without --layers every layer
// is in the foreground; with it, the mesh's own layers that the ranges
// hold, matched in one sorted walk, so that neither a list such as
// 1-2000000000 nor a mesh of many layers costs more than sorting them. A
// list that holds no polygon would run on nothing: it is refused, naming
// the layers the polygons are on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"
#include "tool/cli/RangeList.h"
#include "tool/files/Failure.h"
#include "tool/formats/MeshDocument.h"

namespace tool {

class LayerChoice {
 public:
  // Sets the foreground layers of `host` (built on `document`'s mesh) to
  // those of `wanted` (empty: leaves them all). A failure (status 2) naming
  // `input` (as messages show it) when no polygon is on them.
  static Outcome<void> apply(const RangeList& wanted, const MeshDocument& document,
                             standin::Host& host, const std::string& input);

  // The mesh's layers, each once, in ascending order.
  static std::vector<int32_t> layersOf(const standin::Mesh& mesh);
  // The layers of `mesh` that `wanted` holds (not empty), in ascending order.
  static std::vector<int32_t> chosen(const RangeList& wanted, const standin::Mesh& mesh);

 private:
  // The refusal of a list that holds no polygon.
  static Failure noPolygonOn(const RangeList& wanted, const MeshDocument& document,
                             const std::string& input);
};

}  // namespace tool
