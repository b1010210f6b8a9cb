// The layers of a mesh as the summary lists them and as the refusal of a
// --layers list without polygons names them.
#include "tool/results/LayerTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "standin/Mesh.h"

namespace tool {

namespace {

using Names = std::vector<std::pair<int32_t, std::string>>;

// One point per layer in `pointLayers`, then one polygon of one point for
// each entry of `polygonLayers`, on that layer's first point.
standin::Mesh meshOf(const std::vector<int32_t>& pointLayers,
                     const std::vector<int32_t>& polygonLayers) {
  standin::Mesh mesh;
  for (const int32_t layer : pointLayers) mesh.addPoint(layer);
  for (const int32_t layer : polygonLayers) {
    uint32_t point = 0;
    while (pointLayers[point] != layer) ++point;
    mesh.addPolygon({point}, true, std::nullopt, layer);
  }
  return mesh;
}

}  // namespace

TEST(LayerTable, CountsEachLayersPolygonsAndTakesItsFirstName) {
  // Layers 3 and 1 hold polygons (in two runs of 3), 2 only a point, and
  // 7 is named by the file but holds nothing.
  const standin::Mesh mesh = meshOf({3, 1, 2}, {3, 3, 1, 3});
  const LayerTable table(mesh, {{3, "body"}, {7, "empty"}, {3, "again"}, {1, ""}});
  std::vector<std::tuple<int32_t, std::string, uint64_t>> layers;
  for (const auto& layer : table.layers()) {
    layers.emplace_back(layer.number, layer.name, layer.polygons);
  }
  EXPECT_EQ(layers, (std::vector<std::tuple<int32_t, std::string, uint64_t>>{
                        {1, "", 1}, {2, "", 0}, {3, "body", 3}, {7, "empty", 0}}));
}

TEST(LayerTable, PolygonLayersTextNamesWhereThePolygonsAre) {
  std::vector<int32_t> many;
  for (int32_t layer = 1; layer <= 40; ++layer) {
    if (layer % 4 != 0) many.push_back(layer);  // 1-3, 5-7, ..., 37-39: ten ranges
  }
  const struct {
    const char* name;
    standin::Mesh mesh;
    Names names;
    const char* text;
  } cases[] = {
      {"NoPolygon", meshOf({1, 2}, {}), {{2, "base"}}, "the file has no polygon"},
      {"OneLayer", meshOf({1}, {1, 1}), {}, "its polygons are on layer 1"},
      {"NamedAndUnnamed",
       meshOf({2, 3, 4}, {2, 3}),
       {{2, "base"}, {4, "guides"}},
       "its polygons are on layers 2 (base) and 3"},
      {"ThreeLayers", meshOf({5, 2, 3}, {5, 2, 3}), {}, "its polygons are on layers 2, 3 and 5"},
      {"ManyLayersAsRanges",
       meshOf(many, many),
       {},
       "its polygons are on layers 1-3, 5-7, 9-11, 13-15, 17-19, 21-23, 25-27, 29-31 and 6 "
       "more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LayerTable(c.mesh, c.names).polygonLayersText(), c.text);
  }
}

TEST(LayerTable, PrintsALinePerLayerOfAFileWithSeveral) {
  std::ostringstream one;
  LayerTable(meshOf({1}, {1}), {{1, "only"}}).print(one);
  EXPECT_EQ(one.str(), "");

  std::ostringstream two;
  LayerTable(meshOf({1, 2}, {1, 2, 2}), {{2, "wheel\x1b[2J"}}).print(two, true);
  EXPECT_EQ(two.str(),
            "  layer 1          (no name), 1 polygon\n"
            "  layer 2          wheel\\x1b[2J, 2 polygons\n");

  // Past the first LayerTable::listed layers, the rest is counted.
  std::vector<int32_t> layers;
  for (int32_t layer = 1; layer <= 20; ++layer) layers.push_back(layer);
  std::ostringstream many;
  LayerTable(meshOf(layers, layers), {}).print(many);
  const std::string text = many.str();
  EXPECT_NE(text.find("  layer 16         (no name), 1 polygon\n"
                      "  ...              4 more layers, 4 polygons\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("layer 17"), std::string::npos) << text;
}

}  // namespace tool
