// The in-memory mesh and its tag table.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "standin/Mesh.h"

// The list sizes cover a normal polygon, one without points and one that names point 3 twice; the
// mesh must not drop or merge any of them.
TEST(Mesh, PolygonsKeepTheirPointListsAsGiven) {
  standin::Mesh mesh;
  mesh.addPoints(4);
  mesh.addPolygon({0, 1, 2});
  mesh.addPolygon({});
  mesh.addPolygon({3, 3}, false, "Body");
  // Fatal on failure, because the lines below index polygons 0 to 2.
  ASSERT_EQ(mesh.polygonCount(), 3u);
  EXPECT_EQ(mesh.polygonSize(0), 3u);
  EXPECT_EQ(mesh.polygonSize(1), 0u);
  EXPECT_EQ(mesh.polygonPoints(2)[1], 3u);
  EXPECT_FALSE(mesh.selected(2));
  ASSERT_NE(mesh.tag(2), nullptr);
  EXPECT_EQ(*mesh.tag(2), "Body");
  EXPECT_EQ(mesh.tag(0), nullptr);
  // Positions count polygon corners, not points: 3 + 0 + 2 = 5, although the mesh has only four
  // points and polygon 2 uses one of them twice.
  EXPECT_EQ(mesh.positionCount(), 5u);
}

TEST(TagTable, InternsEachTextOnceAndKeepsTheEmptyText) {
  standin::TagTable table;
  EXPECT_EQ(table.intern("a"), 0);
  EXPECT_EQ(table.intern(""), 1);
  EXPECT_EQ(table.intern("a"), 0);
  // A lookup with find adds nothing, which is why the size below is still 2.
  EXPECT_EQ(table.find("b"), standin::TagTable::none);
  EXPECT_EQ(table.text(1), "");
  EXPECT_EQ(table.size(), 2);
}

// Regression: texts lived in a growing vector, so a reference (and the
// characters of a short text) moved when later texts were added.
TEST(TagTable, TextsStayInPlaceAsTheTableGrowsAndCopiesStandAlone) {
  standin::TagTable table;
  const std::string& first = table.text(table.intern("wheel"));
  const char* characters = first.c_str();
  // "wheel" already holds id 0, so text i gets id i + 1 and "AutoPart999" ends at 1000.
  for (int i = 0; i < 1000; ++i) table.intern("AutoPart" + std::to_string(i));
  EXPECT_EQ(&table.text(0), &first);
  // The address of the characters is compared as well as that of the string, since a short text
  // may be stored inside the string object itself.
  EXPECT_EQ(table.text(0).c_str(), characters);
  EXPECT_STREQ(characters, "wheel");

  standin::TagTable copy = table;
  // The original is replaced before the copy is read, so a copy that still leaned on the
  // original's texts or index would fail here.
  table = standin::TagTable();
  EXPECT_EQ(copy.find("wheel"), 0);
  EXPECT_EQ(copy.find("AutoPart999"), 1000);
  EXPECT_EQ(copy.intern("AutoPart999"), 1000);
  EXPECT_EQ(copy.size(), 1001);
  EXPECT_EQ(table.find("wheel"), standin::TagTable::none);
}

TEST(TagTable, AppendedTextsFollowInOrderAndAreFoundLater) {
  // Appended onto a table with texts (whose references must survive) and
  // onto an empty one (which takes the other whole).
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "onto an empty table" : "onto a table with texts");
    standin::TagTable table;
    // Interning "wheel" takes id 0, so the appended texts start at 1 in this round and at 0 in the
    // empty one.
    const std::string* wheel = empty ? nullptr : &table.text(table.intern("wheel"));
    standin::TagTable added;
    for (int i = 0; i < 500; ++i) EXPECT_EQ(added.add("AutoPart" + std::to_string(i)), i);
    // Read before the append, because the id of each added text is this size plus its id in the
    // added table.
    const int32_t base = table.size();
    table.append(std::move(added));
    ASSERT_EQ(table.size(), base + 500);
    EXPECT_EQ(table.find("AutoPart0"), base);
    EXPECT_EQ(table.find("AutoPart499"), base + 499);
    EXPECT_EQ(table.intern("AutoPart250"), base + 250);
    EXPECT_EQ(table.text(base + 7), "AutoPart7");
    if (!empty) {
      EXPECT_EQ(&table.text(0), wheel);
      EXPECT_EQ(table.find("wheel"), 0);
    }
    EXPECT_EQ(table.intern("new"), base + 500);
  }
}

TEST(Mesh, AppendedPolygonsAreWhatTheReaderWrote) {
  // A polygon added one by one, then two appended at once behind it.
  standin::Mesh mesh;
  mesh.addPoints(5);
  mesh.addPolygon({0, 1}, false, "Body");
  standin::Mesh::Appended appended{};
  ASSERT_EQ(mesh.appendPolygons(2, 5, &appended), 1u);
  const uint32_t points[] = {2, 3, 4, 4, 0};
  std::copy(points, points + 5, appended.points);
  appended.ends[0] = 2 + 3;
  appended.ends[1] = 2 + 5;
  appended.tags[1] = mesh.tags().intern("Wheel");
  mesh.endAppend();
  ASSERT_EQ(mesh.polygonCount(), 3u);
  EXPECT_EQ(mesh.positionCount(), 7u);
  EXPECT_EQ(mesh.polygonSize(1), 3u);
  EXPECT_EQ(mesh.polygonPoints(2)[1], 0u);
  EXPECT_TRUE(mesh.selected(1));
  EXPECT_EQ(mesh.polygonLayer(2), 1);
  EXPECT_EQ(mesh.tag(1), nullptr);
  ASSERT_NE(mesh.tag(2), nullptr);
  EXPECT_EQ(*mesh.tag(2), "Wheel");
  EXPECT_EQ(*mesh.tag(0), "Body");
  EXPECT_FALSE(mesh.selected(0));
}

// A polygon is a selected face of "Default" until told otherwise; its
// selection and its other flags change apart, and polygons added after a
// type or surface was set are faces of "Default" again.
TEST(Mesh, PolygonsKeepTheirFlagsTypesAndSurfacesApart) {
  constexpr EDTagType curve = ED_TAG_ID('C', 'U', 'R', 'V');
  standin::Mesh mesh;
  mesh.addPoints(3);
  mesh.addPolygon({0, 1});
  mesh.addPolygon({1, 2}, false);
  EXPECT_TRUE(mesh.plainFaces());
  EXPECT_EQ(mesh.flags(0), EDFLAG_SELECTED);
  EXPECT_EQ(mesh.type(1), ED_TAG_FACE);
  EXPECT_EQ(mesh.surface(1), "Default");
  mesh.setFlags(1, EDFLAG_CURVE_START | EDFLAG_CURVE_END);
  mesh.setType(1, curve);
  mesh.setSurface(0, "Default");
  EXPECT_EQ(mesh.surfaceId(0), standin::TagTable::none);  // "Default" however it is given
  mesh.setSurface(1, "Rim");
  EXPECT_FALSE(mesh.plainFaces());
  mesh.setSelected(1, true);
  EXPECT_EQ(mesh.flags(1), EDFLAG_SELECTED | EDFLAG_CURVE_START | EDFLAG_CURVE_END);
  mesh.clearSelection();
  EXPECT_EQ(mesh.flags(0), 0);
  EXPECT_EQ(mesh.flags(1), EDFLAG_CURVE_START | EDFLAG_CURVE_END);
  // Added one by one or appended for a reader: selected faces of "Default".
  mesh.addPolygon({2, 0});
  standin::Mesh::Appended appended{};
  mesh.appendPolygons(1, 0, &appended);
  *appended.ends = mesh.positionCount();
  mesh.endAppend();
  for (const uint32_t q : {2u, 3u}) {
    SCOPED_TRACE(testing::Message() << "polygon " << q);
    EXPECT_EQ(mesh.flags(q), EDFLAG_SELECTED);
    EXPECT_EQ(mesh.type(q), ED_TAG_FACE);
    EXPECT_EQ(mesh.surface(q), "Default");
  }
  EXPECT_EQ(mesh.type(1), curve);
  EXPECT_EQ(mesh.surface(1), "Rim");
}

// Layers and offsets are written out only once the mesh needs them: the
// values read back are the same however the mesh holds them.
TEST(Mesh, LayersAndStartsAreKeptOnlyOnceTheyDiffer) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<int32_t> layers;  // per polygon; its points are on its layer
    bool startsKept;
    bool layersKept;
  };
  const Case cases[] = {
      {"quads on layer 1", {{0, 1, 2, 3}, {4, 5, 6, 7}}, {1, 1}, false, false},
      {"quads on layer 2 alone", {{0, 1, 2, 3}, {4, 5, 6, 7}}, {2, 2}, false, false},
      {"a triangle after quads", {{0, 1, 2, 3}, {4, 5, 6}}, {1, 1}, true, false},
      {"an empty polygon alone", {{}}, {1}, true, false},
      {"quads, the second on layer 2", {{0, 1, 2, 3}, {4, 5, 6, 7}}, {1, 2}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh;
    uint64_t positions = 0;
    for (size_t q = 0; q < c.polygons.size(); ++q) {
      const auto size = static_cast<uint32_t>(c.polygons[q].size());
      const uint32_t first = mesh.addPoints(size, c.layers[q]);
      std::vector<uint32_t> points(size);
      for (uint32_t i = 0; i < size; ++i) points[i] = first + i;
      mesh.addPolygon(points.data(), size, true, std::nullopt, c.layers[q]);
      EXPECT_EQ(mesh.polygonStart(static_cast<uint32_t>(q)), positions);
      positions += size;
    }
    EXPECT_EQ(mesh.polygonStarts() != nullptr, c.startsKept);
    EXPECT_EQ(!mesh.pointLayers().empty(), c.layersKept);
    EXPECT_EQ(mesh.polygonStart(mesh.polygonCount()), positions);
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
      EXPECT_EQ(mesh.polygonSize(q), c.polygons[q].size());
      EXPECT_EQ(mesh.polygonLayer(q), c.layers[q]);
      if (mesh.polygonSize(q) > 0) {
        EXPECT_EQ(mesh.pointLayer(mesh.polygonPoints(q)[0]), c.layers[q]);
      }
    }
  }
}

// Polygons appended for a reader keep one size unless their ends say otherwise.
TEST(Mesh, AppendedPolygonsKeepStartsOnlyWhenTheirSizesDiffer) {
  for (const uint64_t secondEnd : {uint64_t{8}, uint64_t{7}}) {
    SCOPED_TRACE(testing::Message() << "second end " << secondEnd);
    standin::Mesh mesh;
    mesh.addPoints(8, 2);
    mesh.addPolygon({0, 1, 2, 3}, true, std::nullopt, 2);
    standin::Mesh::Appended appended{};
    mesh.appendPolygons(1, secondEnd - 4, &appended);
    for (uint32_t i = 0; i < secondEnd - 4; ++i) appended.points[i] = 4 + i;
    *appended.ends = secondEnd;
    mesh.endAppend();
    EXPECT_EQ(mesh.polygonStarts() != nullptr, secondEnd != 8);
    EXPECT_EQ(mesh.polygonSize(1), secondEnd - 4);
    EXPECT_EQ(mesh.polygonPoints(1)[0], 4u);
    EXPECT_EQ(mesh.polygonLayer(0), 2);
    EXPECT_EQ(mesh.polygonLayer(1), 1);  // appended polygons are on layer 1
  }
}

// Tag ids are written out only once two polygons differ in them: the ids
// read back are the same however the mesh holds them, for polygons added
// one by one, given tags later and appended for a reader.
TEST(Mesh, TagsAreKeptOnlyOnceTwoPolygonsDifferInThem) {
  struct Case {
    const char* name;
    std::vector<const char*> added;     // per polygon added one by one, its tag or null
    std::vector<const char*> appended;  // then per polygon appended, its tag or null
    int setLast;                        // then the last polygon's tag set: -1 none, 1 "Set", 0 not
    bool tagged;
  };
  const Case cases[] = {
      {"no tags", {nullptr, nullptr}, {nullptr, nullptr}, 0, false},
      {"the last set to no tag", {nullptr}, {nullptr}, -1, false},
      {"a tag on the second added", {nullptr, "A"}, {nullptr}, 0, true},
      {"a tag on the first added", {"A", nullptr}, {}, 0, true},
      {"a tag appended after untagged ones", {nullptr, nullptr}, {nullptr, "B"}, 0, true},
      {"appended to a tagged mesh", {"A"}, {nullptr, nullptr}, 0, true},
      {"appended alone", {}, {"B", nullptr}, 0, true},
      {"the last set to a tag", {nullptr}, {nullptr}, 1, true},
      {"one tag on every polygon", {"A", "A"}, {"A"}, 0, true},
      {"one tag appended alone", {}, {"B", "B"}, 0, true},
      {"one tag, then another appended", {"A"}, {"A", "B"}, 0, true},
      {"one tag, the last set to none", {"A"}, {"A"}, -1, true},
      {"a lone polygon given a tag", {nullptr}, {}, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh;
    mesh.addPoints(2);
    std::vector<const char*> expected;
    for (const char* tag : c.added) {
      mesh.addPolygon({0, 1}, true, tag ? std::optional<std::string_view>(tag) : std::nullopt);
      expected.push_back(tag);
    }
    standin::Mesh::Appended appended{};
    const auto count = static_cast<uint32_t>(c.appended.size());
    mesh.appendPolygons(count, uint64_t{2} * count, &appended);
    for (uint32_t k = 0; k < count; ++k) {
      appended.points[2 * k] = 0;
      appended.points[2 * k + 1] = 1;
      appended.ends[k] = mesh.positionCount() - uint64_t{2} * (count - k - 1);
      if (c.appended[k] != nullptr) appended.tags[k] = mesh.tags().intern(c.appended[k]);
      expected.push_back(c.appended[k]);
    }
    mesh.endAppend();
    if (c.setLast != 0) {
      const uint32_t last = mesh.polygonCount() - 1;
      mesh.setTag(last, c.setLast > 0 ? std::optional<std::string_view>("Set") : std::nullopt);
      expected.back() = c.setLast > 0 ? "Set" : nullptr;
    }
    EXPECT_EQ(mesh.tagged(), c.tagged);
    const std::vector<int32_t> ids = mesh.tagIds();
    ASSERT_EQ(ids.size(), expected.size());
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
      SCOPED_TRACE(testing::Message() << "polygon " << q);
      EXPECT_EQ(ids[q], mesh.tagId(q));
      if (expected[q] == nullptr) {
        EXPECT_EQ(mesh.tag(q), nullptr);
      } else {
        ASSERT_NE(mesh.tag(q), nullptr);
        EXPECT_EQ(*mesh.tag(q), expected[q]);
      }
    }
  }
}
