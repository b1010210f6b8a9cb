// The writer's step over an OBJ document's statements: its inline path for
// points and faces against the rules alone, and what it writes reading back
// to the tags it was given.
#include "tool/formats/obj/ObjGroupStep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tool/formats/obj/ObjDocument.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

namespace {

using State = ObjGroupStep::State;

const std::string name = "t.obj";     // the input, in messages
const std::string lineEnding = "\n";  // of new lines after a last face without one

// Whether two states choose alike for every statement after them.
void expectSameState(const State& a, const State& b) {
  EXPECT_EQ(a.polygon, b.polygon);
  EXPECT_EQ(a.current, b.current);
  EXPECT_EQ(a.stated, b.stated);
  EXPECT_EQ(a.written, b.written);
  EXPECT_EQ(a.formHead, b.formHead);
  EXPECT_EQ(a.markBytes, b.markBytes);
  EXPECT_EQ(a.held, b.held);
  EXPECT_EQ(a.heldId, b.heldId);
  EXPECT_EQ(a.endsInLoneCr, b.endsInLoneCr);
  EXPECT_EQ(a.afterLoneCr, b.afterLoneCr);
  EXPECT_EQ(a.afterLoneCrId, b.afterLoneCrId);
}

// The tags of a tagging: per polygon q, names[q % size] (null: none).
void setTags(standin::Mesh& mesh, const std::vector<const char*>& names) {
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const char* name = names[q % names.size()];
    if (name == nullptr) {
      mesh.setTag(q, std::nullopt);
    } else {
      mesh.setTag(q, std::string_view(name));
    }
  }
}

// Steps over every statement of `text` with take() and with takeAny() side
// by side, each from the start, expecting the same bytes and state after
// each; the output written.
std::string steppedBothWays(const ObjGroupStep& step, const std::string& text) {
  ObjStatementReader reader(text.data(), text.size(), "t.obj");
  State fast;
  State plain;
  std::string fastOut;
  std::string plainOut;
  ObjStatement statement;
  while (reader.next(&statement)) {
    SCOPED_TRACE("line " + std::to_string(statement.line));
    EXPECT_TRUE(step.take(statement, &fast, &fastOut).ok());
    EXPECT_TRUE(step.takeAny(statement, &plain, &plainOut).ok());
    EXPECT_EQ(fastOut, plainOut);
    expectSameState(fast, plain);
  }
  EXPECT_TRUE(step.finish(fast).ok());
  EXPECT_EQ(fast.written, fastOut.size());
  return fastOut;
}

// The taggings every text is written under.
const std::vector<std::vector<const char*>> taggings = {
    {nullptr}, {"a"}, {"a", "b", nullptr}, {"x", "x", "a"}, {nullptr, "b"},
};

}  // namespace

// Texts of every kind of head, line ending and group the rules tell apart.
TEST(ObjGroupStep, TakeWritesAsTheRulesAloneDo) {
  const char* const texts[] = {
      "v 0 0 0\ng a\nf 1\nf 1\n",
      "FORMabc\ng a\nLWzz\nv 0 0 0\nf 1\n",
      "g\nsolid x\nv 0 0 0\nf 1\n",
      "\xEF\xBB\xBFg a\nsolid x\nv 0 0 0\nf 1\n",
      "\xEF\xBB\xBF\ng b\nply\nv 0 0 0\nf 1\n",
      "\n\ng a\nv 0 0 0\nf 1\nf 1\n",
      "v 0 0 0\rg a\r\n\nf 1\n",
      "v 0 0 0\ng a\nf 1\rg c\n\nf 1\n",
      "v 0 0 0\rf 1\rg b\rf 1\r\r",
      "v 0 0 0\nf 1\r\nf 1\r\n\tf 1\nl 1 1\np 1\n  g b\nf 1",
      "v 0 0 0\nf 1 \\\n 1\ng a\\ x\nf 1\nvt 0 0\nf\t1\ng default\nf 1\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    auto documentRead = ObjDocument::readBytes(text, std::strlen(text), "t.obj");
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    for (const std::vector<const char*>& tagging : taggings) {
      setTags(document->mesh(), tagging);
      const ObjGroupStep step(document->mesh(), name, lineEnding);
      steppedBothWays(step, text);
    }
  }
}

// Every shape of the shape table as an OBJ text with groups of its own,
// written under each tagging: the same both ways, and read back to the
// tags it was written from.
TEST(ObjGroupStep, EveryShapeWrittenReadsBackToItsTags) {
  for (const testsupport::MeshShape& shape : testsupport::meshShapes()) {
    SCOPED_TRACE(shape.name);
    const standin::Mesh& mesh = shape.mesh;
    std::string text;
    for (uint32_t p = 0; p < mesh.pointCount(); ++p) text += "v 0 0 0\n";
    for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
      const uint32_t size = mesh.polygonSize(q);
      if (size == 0) continue;  // a face of no points is no OBJ statement
      if (q % 2 == 0) text += "g s" + std::to_string(q % 3) + "\n";
      text += size == 1 ? 'p' : size == 2 ? 'l' : 'f';
      for (uint32_t k = 0; k < size; ++k)
        text += ' ' + std::to_string(mesh.polygonPoints(q)[k] + 1);
      text += '\n';
    }
    auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    for (const std::vector<const char*>& tagging : taggings) {
      setTags(document->mesh(), tagging);
      const ObjGroupStep step(document->mesh(), name, lineEnding);
      const std::string written = steppedBothWays(step, text);
      auto backRead = ObjDocument::readBytes(written.data(), written.size(), "w.obj");
      ASSERT_TRUE(backRead.ok()) << backRead.failure().message;
      const auto back = std::move(backRead).value();
      EXPECT_EQ(testsupport::polygonTags(back->mesh()), testsupport::polygonTags(document->mesh()));
    }
  }
}

// A face past the mesh's last: the input is not the one read.
TEST(ObjGroupStep, FaceBeyondTheMeshIsAChangedInput) {
  const std::string text = "v 0 0 0\nf 1\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), "t.obj");
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  const ObjGroupStep step(document->mesh(), name, lineEnding);
  const std::string twice = text + "f 1\n";
  ObjStatementReader reader(twice.data(), twice.size(), "t.obj");
  State state;
  std::string out;
  ObjStatement statement;
  Outcome<void> last;
  while (reader.next(&statement) && last.ok()) last = step.take(statement, &state, &out);
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(last.failure().message, "t.obj: the file changed while it was being worked on");
  EXPECT_EQ(last.failure().status, exitFailure);
  // Fewer faces than the mesh's: told when the pass ends.
  EXPECT_FALSE(step.finish(State()).ok());
}

}  // namespace tool
