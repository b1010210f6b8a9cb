/*
 * Narrows a run to the polygons that the user chose, and refuses choices that would leave nothing
 * selected. Selection::apply marks the polygons by face number and then by part name, writing the
 * flag of every polygon in the mesh. Selection::covered reads those flags back, so it has to run
 * after apply, against a host that knows its layers.
 */
#include "tool/cli/Selection.h"

#include <algorithm>
#include <cstdint>

namespace tool {

Outcome<void> Selection::apply(standin::Mesh& mesh, const RangeList& faces,
                               const std::vector<std::string>& groups) {
  const uint32_t count = mesh.polygonCount();
  // This check also bounds the fill below, which does not test its ranges against the vector.
  if (faces.highest() > count) {
    return Failure::ofInput("--select: face " + std::to_string(faces.highest()) +
                            " does not exist (the mesh has " + std::to_string(count) + " faces)");
  }
  // Face numbers first.
  std::vector<uint8_t> chosen(count, faces.empty() ? 1 : 0);
  for (const auto& range : faces.ranges()) {
    // Ranges are 1-based and inclusive, the vector 0-based: 3-5 fills indices 2, 3 and 4.
    std::fill(chosen.begin() + static_cast<std::ptrdiff_t>(range.first - 1),
              chosen.begin() + static_cast<std::ptrdiff_t>(range.second), 1);
  }
  // Then the groups, as tag ids of the mesh.
  std::vector<int32_t> ids;
  for (const std::string& group : groups) {
    ids.push_back(group == "default" ? standin::TagTable::none : mesh.tags().find(group));
    // A name that the mesh lacks comes back as `none`, the id that "default" stands for. It is
    // dropped, or it would select the faces without a part name.
    if (group != "default" && ids.back() == standin::TagTable::none) ids.pop_back();
  }
  // Taken from `groups`, not `ids`: when no name is known, `ids` is empty and the run must match
  // nothing, not everything.
  const bool byGroup = !groups.empty();
  uint64_t selectedCount = 0;
  for (uint32_t polygon = 0; polygon < count; ++polygon) {
    bool selected = chosen[polygon] != 0;
    if (selected && byGroup) {
      selected = std::find(ids.begin(), ids.end(), mesh.tagId(polygon)) != ids.end();
    }
    mesh.setSelected(polygon, selected);
    selectedCount += selected ? 1 : 0;
  }
  // An empty selection would be taken for the whole mesh.
  if (byGroup && selectedCount == 0) return Failure::ofInput(noFaceMatches(faces, groups, chosen));
  return {};
}

std::string Selection::noFaceMatches(const RangeList& faces, const std::vector<std::string>& groups,
                                     const std::vector<uint8_t>& chosen) {
  std::string names;
  for (const std::string& group : groups) names += (names.empty() ? "" : ", ") + group;
  const char* which = groups.size() == 1 ? "that part name" : "any of these part names";
  if (faces.empty()) return "--select-group " + names + ": no face has " + which;
  const auto inRanges = static_cast<uint64_t>(std::count(chosen.begin(), chosen.end(), 1));
  return "--select-group " + names + ": none of the " + std::to_string(inRanges) +
         (inRanges == 1 ? " face" : " faces") + " chosen by --select has " + which;
}

Outcome<void> Selection::covered(const standin::Mesh& mesh, const standin::Host& host) {
  bool anyCovered = false;
  for (uint32_t polygon = 0; polygon < mesh.polygonCount(); ++polygon) {
    if (!host.polygonCovered(polygon)) continue;
    // One selected face on the covered layers is enough, so the scan stops there.
    if (mesh.selected(polygon)) return {};
    anyCovered = true;
  }
  // With no face on these layers the run has nothing to name anyway.
  if (!anyCovered) return {};
  return Failure::ofInput(
      "--layers: none of the faces chosen by --select or --select-group is on these layers");
}

}  // namespace tool
