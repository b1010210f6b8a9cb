// The in-memory mesh and its tag table.
#include <gtest/gtest.h>

#include "standin/Mesh.h"

TEST(Mesh, PolygonsKeepTheirPointListsAsGiven) {
  standin::Mesh mesh;
  mesh.addPoints(4);
  mesh.addPolygon({0, 1, 2});
  mesh.addPolygon({});
  mesh.addPolygon({3, 3}, false, "Body");
  ASSERT_EQ(mesh.polygonCount(), 3u);
  EXPECT_EQ(mesh.polygonSize(0), 3u);
  EXPECT_EQ(mesh.polygonSize(1), 0u);
  EXPECT_EQ(mesh.polygonPoints(2)[1], 3u);
  EXPECT_FALSE(mesh.selected(2));
  ASSERT_NE(mesh.tag(2), nullptr);
  EXPECT_EQ(*mesh.tag(2), "Body");
  EXPECT_EQ(mesh.tag(0), nullptr);
  EXPECT_EQ(mesh.positionCount(), 5u);
}

TEST(TagTable, InternsEachTextOnceAndKeepsTheEmptyText) {
  standin::TagTable table;
  EXPECT_EQ(table.intern("a"), 0);
  EXPECT_EQ(table.intern(""), 1);
  EXPECT_EQ(table.intern("a"), 0);
  EXPECT_EQ(table.find("b"), standin::TagTable::none);
  EXPECT_EQ(table.text(1), "");
  EXPECT_EQ(table.size(), 2);
}
