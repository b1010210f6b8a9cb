// The layers a run works on: the mesh's own that --layers holds, and the
// refusal of a list that holds no polygon.
#include "tool/run/LayerChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tool {

namespace {

// A document of a mesh made by hand, with the names its layers are given.
class HandMadeDocument : public MeshDocument {
 public:
  explicit HandMadeDocument(std::vector<std::pair<int32_t, std::string>> names = {})
      : names_(std::move(names)) {}
  standin::Mesh& edit() { return mesh_; }
  const char* formatName() const override { return "hand"; }
  Outcome<std::vector<double>> pointPositions() const override {
    return std::vector<double>(size_t{3} * mesh_.pointCount(), 0.0);
  }
  Outcome<void> write(std::ostream& /*out*/) const override { return {}; }
  std::vector<std::pair<int32_t, std::string>> layerNames() const override { return names_; }

 private:
  std::vector<std::pair<int32_t, std::string>> names_;
};

RangeList rangesOf(const std::string& text) {
  RangeList ranges;
  const Outcome<void> parsed = ranges.parse(text, INT32_MAX);
  EXPECT_TRUE(parsed.ok()) << parsed.failure().message;
  return ranges;
}

// One point and one polygon on each of layers 1, 3 and 7, the polygon of
// layer 3 first:
//
//   layer 3: P0 (1)    layer 1: P1 (0)    layer 7: P2 (2)
void addLayers(standin::Mesh& mesh) {
  mesh.addPoint(1);
  mesh.addPoint(3);
  mesh.addPoint(7);
  mesh.addPolygon({1}, true, std::nullopt, 3);
  mesh.addPolygon({0}, true, std::nullopt, 1);
  mesh.addPolygon({2}, true, std::nullopt, 7);
}

}  // namespace

TEST(LayerChoice, ChoosesTheMeshsOwnLayersThatTheRangesHold) {
  standin::Mesh mesh;
  addLayers(mesh);
  EXPECT_EQ(LayerChoice::layersOf(mesh), (std::vector<int32_t>{1, 3, 7}));
  struct Case {
    const char* ranges;
    std::vector<int32_t> layers;
  };
  const Case cases[] = {
      {"1", {1}}, {"2-7", {3, 7}}, {"7,1-2", {1, 7}}, {"1-2000000000", {1, 3, 7}}, {"4-6", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ranges);
    EXPECT_EQ(LayerChoice::chosen(rangesOf(c.ranges), mesh), c.layers);
  }
}

TEST(LayerChoice, CoversOnlyThePolygonsOnTheChosenLayers) {
  HandMadeDocument document;
  addLayers(document.edit());
  standin::Host host(document.mesh());
  ASSERT_TRUE(LayerChoice::apply(rangesOf("3-7"), document, host, "in.lwo").ok());
  EXPECT_TRUE(host.polygonCovered(0));
  EXPECT_FALSE(host.polygonCovered(1));
  EXPECT_TRUE(host.polygonCovered(2));
}

TEST(LayerChoice, WithoutRangesLeavesEveryLayerInTheForeground) {
  HandMadeDocument document;
  addLayers(document.edit());
  standin::Host host(document.mesh());
  ASSERT_TRUE(LayerChoice::apply(RangeList(), document, host, "in.lwo").ok());
  for (uint32_t polygon = 0; polygon < 3; ++polygon) EXPECT_TRUE(host.polygonCovered(polygon));
}

// A list that holds no polygon is the command line's fault, and says where
// the polygons are.
TEST(LayerChoice, RefusesRangesThatHoldNoPolygon) {
  HandMadeDocument document({{3, "base"}});
  addLayers(document.edit());
  standin::Host host(document.mesh());
  const Outcome<void> chosen = LayerChoice::apply(rangesOf("4-6,9"), document, host, "in.lwo");
  ASSERT_FALSE(chosen.ok());
  EXPECT_EQ(chosen.failure().status, exitBadInput);
  EXPECT_EQ(chosen.failure().message.rfind("in.lwo: --layers 4-6,9: no polygon is on these "
                                           "layers; ",
                                           0),
            0u)
      << chosen.failure().message;
  EXPECT_NE(chosen.failure().message.find("3 (base)"), std::string::npos)
      << chosen.failure().message;
}

}  // namespace tool
