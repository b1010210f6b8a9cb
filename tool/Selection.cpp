/*
 * Replaces the mesh's selection with the polygons that pass both the face ranges and the group
 * names, where an empty list restricts nothing.
 */
#include "tool/Selection.h"

#include <algorithm>
#include <cstdint>

namespace tool {

bool Selection::apply(standin::Mesh& mesh, const RangeList& faces,
                      const std::vector<std::string>& groups, std::string* error) {
  const uint32_t count = mesh.polygonCount();
  // Checked before anything is changed, so a failure leaves the selection as it was.
  if (faces.highest() > count) {
    *error = "--select: face " + std::to_string(faces.highest()) +
             " does not exist (the mesh has " + std::to_string(count) + " faces)";
    return false;
  }
  // Face numbers first.
  std::vector<uint8_t> chosen(count, faces.empty() ? 1 : 0);
  for (const auto& range : faces.ranges()) {
    // Ranges are 1-based and inclusive: 2 to 4 fills indices 1 to 3.
    std::fill(chosen.begin() + static_cast<std::ptrdiff_t>(range.first - 1),
              chosen.begin() + static_cast<std::ptrdiff_t>(range.second), 1);
  }
  // Then the groups, as tag ids of the mesh.
  std::vector<int32_t> ids;
  for (const std::string& group : groups) {
    ids.push_back(group == "default" ? standin::TagTable::none : mesh.tags().find(group));
    // An unknown name is dropped, since its id would otherwise match untagged polygons.
    if (group != "default" && ids.back() == standin::TagTable::none) ids.pop_back();
  }
  // Asks groups, not ids: if no name is known, nothing is selected.
  const bool byGroup = !groups.empty();
  for (uint32_t polygon = 0; polygon < count; ++polygon) {
    bool selected = chosen[polygon] != 0;
    if (selected && byGroup) {
      selected = std::find(ids.begin(), ids.end(), mesh.tagId(polygon)) != ids.end();
    }
    mesh.setSelected(polygon, selected);
  }
  return true;
}

}  // namespace tool
