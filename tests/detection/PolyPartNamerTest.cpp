// The naming pass: the names it writes for given part numbers, the digits
// it carries from one polygon to the next, and its host calls.
#include "detection/PolyPartNamer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "detection/ScanFuncs.h"
#include "tests/support/TestSupport.h"

namespace {

using testsupport::withEdit;

// Writes the next of a list of part numbers into each scanned polygon's buffer.
struct Numbers {
  const std::vector<uint32_t>* parts;
  size_t next;
};
EDError writePart(void* data, const st_EDPolygonInfo* info) {
  auto* numbers = static_cast<Numbers*>(data);
  const uint32_t part = (*numbers->parts)[numbers->next++];
  std::memcpy(info->userData, &part, sizeof part);
  return 0;
}

// One isolated one-point polygon per entry; the buffers get `parts` (scan 0),
// then the namer runs (scan 1). Returns the namer's final lastPart.
uint32_t name(standin::Mesh& mesh, const std::vector<uint32_t>& parts,
              standin::ActivationReport* report = nullptr) {
  standin::Host host(mesh);
  uint32_t lastPart = 0;
  const standin::ActivationReport r = withEdit(host, [&](st_MeshEditOp* op) {
    Numbers numbers{&parts, 0};
    op->polyScan(op->state, writePart, &numbers, 1);
    PolyPartNamer namer(op);
    EXPECT_EQ(namer.lastPart, 0u);
    EXPECT_EQ(std::string(namer.nameBuf, 8), "AutoPart");
    EXPECT_EQ(namer.nameBuf[13], '\0');
    op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&namer), 1);
    lastPart = namer.lastPart;
  });
  if (report != nullptr) *report = r;
  return lastPart;
}

standin::Mesh isolated(size_t count) {
  standin::Mesh mesh;
  mesh.addPoints(static_cast<uint32_t>(count));
  for (uint32_t p = 0; p < count; ++p) mesh.addPolygon(&p, 1);
  return mesh;
}

std::string tagOf(const standin::Mesh& mesh, uint32_t q) {
  return mesh.tag(q) == nullptr ? "(none)" : *mesh.tag(q);
}

}  // namespace

TEST(PolyPartNamer, WritesTheFiveLowestDigitsOfThePartNumber) {
  struct Case {
    uint32_t part;
    const char* name;
  };
  const Case cases[] = {
      {1, "AutoPart00001"},           {42, "AutoPart00042"},     {99999, "AutoPart99999"},
      {100000, "AutoPart00000"},      {100001, "AutoPart00001"}, {123456, "AutoPart23456"},
      {0xFFFFFFFFu, "AutoPart67295"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "part " << c.part);
    standin::Mesh mesh = isolated(1);
    EXPECT_EQ(name(mesh, {c.part}), c.part);
    EXPECT_EQ(tagOf(mesh, 0), c.name);
  }
}

// Runs of one part share the digits; every change of part rewrites them,
// also across polygons that keep their tags or are not selected.
TEST(PolyPartNamer, DigitsFollowEveryChangeOfPartAlongTheScan) {
  struct Case {
    const char* name;
    std::vector<uint32_t> parts;
    std::vector<std::optional<std::string>> tags;  // before; empty: none at all
    std::vector<bool> selected;                    // empty: all
    std::vector<std::string> expected;
  };
  const std::optional<std::string> none;
  const Case cases[] = {
      {"runs and alternation",
       {1, 1, 2, 1, 3, 3, 2},
       {},
       {},
       {"AutoPart00001", "AutoPart00001", "AutoPart00002", "AutoPart00001", "AutoPart00003",
        "AutoPart00003", "AutoPart00002"}},
      {"kept tag between two parts",
       {1, 2, 3},
       {none, std::string("Wheel"), none},
       {},
       {"AutoPart00001", "Wheel", "AutoPart00003"}},
      {"unselected between two parts",
       {1, 2, 3},
       {none, std::string("AutoPart99999"), none},
       {true, false, true},
       {"AutoPart00001", "AutoPart99999", "AutoPart00003"}},
      {"same name already there is written again",
       {7, 7},
       {std::string("AutoPart00007"), std::string("AutoPart00001")},
       {},
       {"AutoPart00007", "AutoPart00007"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = isolated(c.parts.size());
    for (size_t q = 0; q < c.tags.size(); ++q) {
      if (c.tags[q]) mesh.setTag(static_cast<uint32_t>(q), *c.tags[q]);
    }
    for (size_t q = 0; q < c.selected.size(); ++q) {
      mesh.setSelected(static_cast<uint32_t>(q), c.selected[q]);
    }
    name(mesh, c.parts);
    for (size_t q = 0; q < c.expected.size(); ++q) {
      EXPECT_EQ(tagOf(mesh, static_cast<uint32_t>(q)), c.expected[q]) << c.name << " polygon " << q;
    }
  }
}

// Five polygons: two unselected (one tagged "AutoPart00005"), one selected
// with a user's tag, two selected to be named.
//
//   polygon   0      1       2        3              4
//   selected  yes    no      yes      no             yes
//   tag       none   none    "Door"   "AutoPart00005" "AutoPart00009"
TEST(PolyPartNamer, AsksTheHostOnlyAboutSelectedPolygons) {
  standin::Mesh mesh = isolated(5);
  mesh.setSelected(1, false);
  mesh.setSelected(3, false);
  mesh.setTag(2, "Door");
  mesh.setTag(3, "AutoPart00005");
  mesh.setTag(4, "AutoPart00009");
  standin::ActivationReport report;
  name(mesh, {1, 2, 3, 4, 5}, &report);

  ASSERT_EQ(report.scans.size(), 2u);
  const standin::CallCounts& during = report.scans[1].during;
  EXPECT_EQ(during.polyTag, 3u) << "one per selected polygon";
  EXPECT_EQ(during.polTag, 2u) << "one per named polygon";
  EXPECT_EQ(during.polyInfo + during.pointInfo, 0u);
  EXPECT_EQ(tagOf(mesh, 0), "AutoPart00001");
  EXPECT_EQ(tagOf(mesh, 1), "(none)");
  EXPECT_EQ(tagOf(mesh, 2), "Door");
  EXPECT_EQ(tagOf(mesh, 3), "AutoPart00005");
  EXPECT_EQ(tagOf(mesh, 4), "AutoPart00005");
}

namespace {

// The edit whose polTag refuses its refusedAt-th call with refusal.
st_MeshEditOp* refusingOp = nullptr;  // the host's edit
uint64_t tagCalls = 0;
uint64_t refusedAt = 0;
EDError refusal = EDERR_NONE;

EDError refusingPolTag(st_EDState* state, st_GCorePolygon* polygon, EDTagType type,
                       const char* text) {
  if (++tagCalls == refusedAt) return refusal;
  return refusingOp->polTag(state, polygon, type, text);
}

}  // namespace

// Three isolated one-point polygons, parts 1, 2 and 3. A tag the host
// refuses ends the pass there: the scan returns the host's code and asks
// nothing more of the host; the tags before it stay set (the activation
// discards them with the edit).
TEST(PolyPartNamer, ARefusedTagStopsTheScanWithTheHostsCode) {
  for (const EDError code : {EDERR_NOMEMORY, EDERR_BADARGS}) {
    SCOPED_TRACE(testing::Message() << "refused with " << code);
    standin::Mesh mesh = isolated(3);
    standin::Host host(mesh);
    EDError result = EDERR_NONE;
    const standin::ActivationReport report = withEdit(host, [&](st_MeshEditOp* op) {
      const std::vector<uint32_t> parts = {1, 2, 3};
      Numbers numbers{&parts, 0};
      op->polyScan(op->state, writePart, &numbers, 1);
      st_MeshEditOp refusing = *op;
      refusing.polTag = refusingPolTag;
      refusingOp = op;
      tagCalls = 0;
      refusedAt = 2;
      refusal = code;
      PolyPartNamer namer(&refusing);
      result = op->polyScan(op->state, PolyScanFunc, static_cast<PolyScanner*>(&namer), 1);
    });
    EXPECT_EQ(result, code);
    ASSERT_EQ(report.scans.size(), 2u);
    EXPECT_EQ(report.scans[1].visited, 2u);
    EXPECT_EQ(report.scans[1].during.polyTag, 2u);
    EXPECT_EQ(tagOf(mesh, 0), "AutoPart00001");
    EXPECT_EQ(tagOf(mesh, 1), "(none)");
    EXPECT_EQ(tagOf(mesh, 2), "(none)");
  }
}
