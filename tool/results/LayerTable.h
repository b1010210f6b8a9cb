// LayerTable: the layers of a mesh file, for the user.
//
// A LightWave object keeps its pieces in numbered layers, and the tool runs
// on the foreground layers that --layers gives (every OBJ face is on layer
// 1). The summary lists the layers of a file that has more than one, and a
// --layers list that holds no polygon is refused with the layers that do.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/Mesh.h"

namespace tool {

class LayerTable {
 public:
  // The summary lists at most this many layers, and says how many more.
  static constexpr size_t listed = 16;

  struct Layer {
    int32_t number = 0;     // as Modeler shows it, 1 upwards
    std::string name;       // the file's first name for it; empty: none
    uint64_t polygons = 0;  // polygons on it
  };

  // Every layer that holds a point or a polygon of `mesh`, or that `names`
  // (the file's (layer, name) pairs) names, in number order.
  LayerTable(const standin::Mesh& mesh, const std::vector<std::pair<int32_t, std::string>>& names);

  const std::vector<Layer>& layers() const { return layers_; }

  // Where the polygons are, for a message: "the file has no polygon", "its
  // polygons are on layer 1", "... on layers 2 (base) and 3", or for many
  // layers their numbers as ranges ("on layers 1-3000").
  std::string polygonLayersText() const;
  // Prints a line per layer ("  layer 2          base, 6 polygons") when
  // there is more than one; names escaped with `terminal` (TerminalText).
  void print(std::ostream& out, bool terminal = false) const;

 private:
  std::vector<Layer> layers_;  // in number order, each number once
};

}  // namespace tool
