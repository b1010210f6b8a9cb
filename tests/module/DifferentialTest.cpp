// The whole module against an independent model of what it must do, on
// many random meshes: union-find over points and polygons, parts numbered
// by the first polygon of each in scan order, and the naming rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// Tags of every kind that decides an outcome.
const char* const kinds[] = {
    nullptr,  // no tag
    "",
    "Au",
    "AutoPar",
    "AutoPart",
    "AutoPart00003",
    "AutoPart99999x",
    "AutoPartLeft",
    "autopart00001",
    "AUTOPART00002",
    "AutoPArt",
    "Wheel",
    "Left door",
};

struct Shape {
  uint32_t points;
  uint32_t polygons;
  int maxSize;  // polygon sizes 0..maxSize
};

// A random mesh: points and polygons mostly on layer 1, which the scans
// cover; a few on layer 2, whose points keep a preset buffer value.
standin::Mesh randomMesh(std::mt19937& random, const Shape& shape) {
  auto pick = [&random](uint32_t below) {
    return std::uniform_int_distribution<uint32_t>(0, below - 1)(random);
  };
  standin::Mesh mesh;
  for (uint32_t p = 0; p < shape.points; ++p) mesh.addPoint(pick(8) == 0 ? 2 : 1);
  for (uint32_t p = 0; p < shape.points; ++p) {
    if (mesh.pointLayer(p) != 2) continue;
    // Any value: an index below the count, the count itself, or far beyond.
    const uint32_t choice = pick(3);
    mesh.presetPointBuffer(p, choice == 0   ? pick(shape.points)
                              : choice == 1 ? shape.points
                                            : 0xFFFFFFF0u + pick(16));
  }
  std::vector<uint32_t> points;
  std::vector<uint32_t> previous;
  for (uint32_t q = 0; q < shape.polygons; ++q) {
    // Small sizes, 0 to 2 points included, are as likely as the rest.
    const uint32_t size = shape.points == 0 ? 0 : pick(static_cast<uint32_t>(shape.maxSize) + 1);
    points.clear();
    for (uint32_t i = 0; i < size; ++i) {
      const uint32_t how = pick(6);
      if (how == 0 && !points.empty()) {
        points.push_back(points[pick(static_cast<uint32_t>(points.size()))]);  // repeated
      } else if (how == 1 && !previous.empty()) {
        points.push_back(previous[pick(static_cast<uint32_t>(previous.size()))]);  // shared
      } else {
        points.push_back(pick(shape.points));
      }
    }
    const char* kind = kinds[pick(static_cast<uint32_t>(std::size(kinds)))];
    const std::optional<std::string_view> tag =
        kind == nullptr ? std::nullopt : std::optional<std::string_view>(kind);
    mesh.addPolygon(points.data(), size, pick(4) != 0, tag, pick(10) == 0 ? 2 : 1);
    if (!points.empty()) previous = points;
  }
  return mesh;
}

// What the module must leave, worked out from the mesh alone.
struct Model {
  std::vector<uint32_t> parts;  // per polygon; 0 for those the scans skip
  std::vector<std::optional<std::string>> tags;
  uint64_t positions = 0;  // point positions of the scanned polygons
  uint64_t listings = 0;   // those whose point reads as a valid index
  uint64_t selected = 0;   // scanned and selected
  uint64_t named = 0;
  uint32_t partCount = 0;
};

uint32_t find(std::vector<uint32_t>& parent, uint32_t x) {
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

Model model(const standin::Mesh& mesh) {
  Model m;
  const uint32_t pointCount = mesh.pointCount();
  const uint32_t polygonCount = mesh.polygonCount();
  // Point indices: scanned points in mesh order; the others read their preset.
  std::vector<uint32_t> index(pointCount);
  uint32_t scanned = 0;
  for (uint32_t p = 0; p < pointCount; ++p) {
    index[p] = mesh.pointLayer(p) == 1 ? scanned++ : mesh.pointBufferPreset(p);
  }
  // Nodes: the scanned point indices, then one per polygon.
  std::vector<uint32_t> parent(scanned + polygonCount);
  std::iota(parent.begin(), parent.end(), 0u);
  for (uint32_t q = 0; q < polygonCount; ++q) {
    if (mesh.polygonLayer(q) != 1) continue;
    const uint32_t* points = mesh.polygonPoints(q);
    for (uint32_t i = 0; i < mesh.polygonSize(q); ++i) {
      ++m.positions;
      if (index[points[i]] >= scanned) continue;
      ++m.listings;
      parent[find(parent, scanned + q)] = find(parent, index[points[i]]);
    }
  }
  // Parts numbered as the scan first meets them.
  // With no scanned polygon selected, the host counts every one as selected.
  bool anySelected = false;
  for (uint32_t q = 0; q < polygonCount && !anySelected; ++q) {
    anySelected = mesh.polygonLayer(q) == 1 && mesh.selected(q);
  }
  std::vector<uint32_t> number(parent.size(), 0);
  m.parts.assign(polygonCount, 0);
  m.tags.resize(polygonCount);
  for (uint32_t q = 0; q < polygonCount; ++q) {
    const std::string* tag = mesh.tag(q);
    if (tag != nullptr) m.tags[q] = *tag;
    if (mesh.polygonLayer(q) != 1) continue;
    uint32_t& part = number[find(parent, scanned + q)];
    if (part == 0) part = ++m.partCount;
    m.parts[q] = part;
    if (anySelected && !mesh.selected(q)) continue;
    ++m.selected;
    if (tag != nullptr && tag->compare(0, 8, "AutoPart") != 0) continue;
    char digits[6];
    std::snprintf(digits, sizeof digits, "%05u", part % 100000);
    m.tags[q] = std::string("AutoPart") + digits;
    ++m.named;
  }
  return m;
}

// Sets the host's other flag bits (deleted, a curve's continuity at either
// end) at random beside each polygon's selection, which they must not
// change: the model reads the selection bit alone.
void addOtherFlags(std::mt19937& random, standin::Mesh* mesh) {
  for (uint32_t q = 0; q < mesh->polygonCount(); ++q) {
    const int others = static_cast<int>(std::uniform_int_distribution<uint32_t>(0, 7)(random)) << 1;
    mesh->setFlags(q, (mesh->flags(q) & EDFLAG_SELECTED) | others);
  }
}

// Runs the module on `count` meshes of `shape`; stops at the first mesh that
// differs. With an odd seed, the polygons carry the other flag bits too.
void compare(const standin::Module& module, uint32_t seed, int count, const Shape& shape) {
  std::mt19937 random(seed);
  std::mt19937 flagBits(seed);
  for (int n = 0; n < count; ++n) {
    standin::Mesh mesh = randomMesh(random, shape);
    if (seed % 2 == 1) addOtherFlags(flagBits, &mesh);
    const Model expected = model(mesh);
    standin::Host host(mesh);
    host.setForegroundLayers({1});
    const standin::ActivationReport report = host.activate(module);
    const std::string where = "seed " + std::to_string(seed) + ", mesh " + std::to_string(n);

    ASSERT_EQ(report.doneError, 0) << where;
    ASSERT_EQ(report.scans.size(), 4u) << where;
    bool same = true;
    for (uint32_t q = 0; q < mesh.polygonCount() && same; ++q) {
      const std::string* tag = mesh.tag(q);
      const std::optional<std::string> actual =
          tag == nullptr ? std::nullopt : std::optional<std::string>(*tag);
      EXPECT_EQ(host.polygonBuffer(q), expected.parts[q]) << where << ", polygon " << q;
      EXPECT_EQ(actual, expected.tags[q]) << where << ", polygon " << q;
      same = host.polygonBuffer(q) == expected.parts[q] && actual == expected.tags[q];
    }
    const standin::CallCounts& listing = report.scans[1].during;
    const standin::CallCounts& assigning = report.scans[2].during;
    const standin::CallCounts& naming = report.scans[3].during;
    EXPECT_EQ(listing.pointInfo, expected.positions) << where;
    EXPECT_EQ(assigning.pointInfo, expected.positions) << where;
    EXPECT_EQ(assigning.polyInfo, expected.partCount + expected.listings) << where;
    EXPECT_EQ(naming.polyTag, expected.selected) << where;
    EXPECT_EQ(naming.polTag, expected.named) << where;
    EXPECT_EQ(naming.pointInfo + naming.polyInfo + listing.polyInfo, 0u) << where;
    EXPECT_EQ(report.calls.refused, 0u) << where;
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace

TEST(Differential, SmallRandomMeshesMatchTheModel) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  const Shape shapes[] = {{0, 5, 0}, {3, 6, 3}, {12, 10, 4}, {40, 30, 6}, {200, 60, 2}};
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    for (const Shape& shape : shapes) compare(*module, seed, 1, shape);
    if (HasFailure()) return;
  }
}

// Large enough for several frames in each pool, and, in the sparse case,
// for part numbers past 99999.
TEST(Differential, LargeRandomMeshesMatchTheModel) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  const Shape shapes[] = {{6000, 4000, 8}, {400000, 160000, 2}, {2000, 20000, 3}};
  uint32_t seed = 1000;
  for (const Shape& shape : shapes) compare(*module, seed++, 2, shape);
}
