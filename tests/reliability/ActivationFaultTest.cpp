// One activation of the built module with each of its allocations failing
// in turn: the edit is discarded, nothing leaks, the host is told once.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/AllocationFaults.h"
#include "tests/reliability/GuardedActivation.h"
#include "tests/reliability/ReferenceActivation.h"
#include "tests/support/TestSupport.h"

namespace {

// Tags of every kind, given to the polygons in turn.
const std::vector<std::optional<std::string>> tagKinds = {
    std::nullopt, "AutoPart", "AutoPart00042", "", "Auto", "autopart00001", "Wheel", "AutoPartX y"};

// The fault fixture: 2,600 polygons over 3,483 points, in 402 parts.
//
//   a 40 x 40 grid of quads     a strip of 600 triangles     400 lone triangles
//   +--+--+- ... -+             1---3---5-- ... -601         a   d         .
//   |  |  |       |             |\  |\  |\       |           |\  |\        .
//   +--+--+- ... -+             | \ | \ | \      |           | \ | \  ...  .
//   |  |  |       |             0---2---4-- ... -600         b--c e--f     .
//   +--+--+- ... -+
//     part 1                       part 2                    parts 3 .. 402
//
// Every fifth polygon is unselected; the tags cycle through tagKinds.
standin::Mesh faultMesh() {
  standin::Mesh mesh;
  const uint32_t side = 40;
  const uint32_t grid = mesh.addPoints((side + 1) * (side + 1));
  for (uint32_t row = 0; row < side; ++row) {
    for (uint32_t column = 0; column < side; ++column) {
      const uint32_t corner = grid + row * (side + 1) + column;
      mesh.addPolygon({corner, corner + 1, corner + side + 2, corner + side + 1});
    }
  }
  const uint32_t strip = mesh.addPoints(602);
  for (uint32_t t = 0; t < 600; ++t) mesh.addPolygon({strip + t, strip + t + 1, strip + t + 2});
  for (uint32_t t = 0; t < 400; ++t) {
    const uint32_t first = mesh.addPoints(3);
    mesh.addPolygon({first, first + 1, first + 2});
  }
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    mesh.setSelected(q, q % 5 != 4);
    const auto& tag = tagKinds[q % tagKinds.size()];
    if (tag) mesh.setTag(q, *tag);
  }
  return mesh;
}

struct FaultRun {
  standin::ActivationReport report;
  AllocationFaults::Summary allocations;
  GuardedActivation::Crossings crossings;
};

// One activation on `host` with the failAt-th allocation of the plug-in failing (0: none).
FaultRun activate(standin::Host& host, const standin::Module& module, uint64_t failAt) {
  FaultRun run;
  AllocationFaults::start(failAt);
  run.report = GuardedActivation::run(host, module);
  run.allocations = AllocationFaults::stop();
  run.crossings = GuardedActivation::crossings();
  return run;
}

void expectEverythingReleased(const FaultRun& run, const std::string& where) {
  EXPECT_FALSE(run.allocations.overflowed) << where;
  EXPECT_EQ(run.allocations.alive, 0) << where;
  EXPECT_EQ(run.allocations.releases, run.allocations.allocations) << where;
  EXPECT_EQ(run.allocations.strays, 0u) << where;
  EXPECT_EQ(run.allocations.mismatches, 0u) << where;
  EXPECT_EQ(run.crossings.fromPlugin, 0u) << where;
  EXPECT_EQ(run.crossings.fromHost, 0u) << where;
}

}  // namespace

TEST(ActivationFault, ModuleAllocationsGoThroughTheTestsOperators) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = faultMesh();
  standin::Host host(mesh);

  // The loaded module's blocks, pool frames among them, are seen here...
  const FaultRun clean = activate(host, *module, 0);
  EXPECT_GE(clean.allocations.allocations, 3u);
  EXPECT_GE(clean.allocations.largest, 4096 * 2 * sizeof(void*));
  expectEverythingReleased(clean, "no failure");

  // ...and a failure made here reaches the module's code.
  const FaultRun failed = activate(host, *module, 1);
  EXPECT_EQ(failed.allocations.failures, 1u);
  EXPECT_EQ(failed.report.doneError, EDERR_NOMEMORY);
}

TEST(ActivationFault, RunWithoutFailureGivesTheExactResult) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Mesh mesh = faultMesh();
  standin::Host host(mesh);
  const ReferenceActivation expected(mesh, host);

  const FaultRun run = activate(host, *module, 0);
  EXPECT_EQ(run.allocations.failures, 0u);
  EXPECT_EQ(run.report.returned, 0);
  EXPECT_EQ(run.report.doneCalls, 1u);
  EXPECT_EQ(run.report.doneError, EDERR_NONE);
  EXPECT_TRUE(run.report.committed);
  EXPECT_EQ(run.report.calls.polTag, expected.named);
  EXPECT_EQ(expected.partCount, 402u);
  EXPECT_EQ(testsupport::polygonBuffers(host, mesh.polygonCount()), expected.parts);
  EXPECT_EQ(testsupport::polygonTags(mesh), expected.tags);
}

TEST(ActivationFault, EachFailedAllocationDiscardsTheEditAndReleasesEverything) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  // How many allocations a whole run makes, on a copy that it may tag.
  standin::Mesh probe = faultMesh();
  standin::Host probeHost(probe);
  const uint64_t allocations = activate(probeHost, *module, 0).allocations.allocations;

  standin::Mesh mesh = faultMesh();
  const std::vector<std::optional<std::string>> before = testsupport::polygonTags(mesh);
  standin::Host host(mesh);

  for (uint64_t k = 1; k <= allocations; ++k) {
    const std::string where =
        "allocation " + std::to_string(k) + " of " + std::to_string(allocations) + " failed";
    const FaultRun run = activate(host, *module, k);
    ASSERT_EQ(run.allocations.failures, 1u) << where;
    expectEverythingReleased(run, where);

    // The host is told once, and throws the edit away.
    EXPECT_EQ(run.report.returned, 0) << where;
    EXPECT_EQ(run.report.doneCalls, 1u) << where;
    EXPECT_EQ(run.report.doneError, EDERR_NOMEMORY) << where;
    EXPECT_FALSE(run.report.committed) << where;
    EXPECT_EQ(testsupport::polygonTags(mesh), before) << where;

    // The failing pass stopped its scan; the naming pass never ran.
    EXPECT_EQ(run.report.calls.polyTag, 0u) << where;
    EXPECT_EQ(run.report.calls.polTag, 0u) << where;
    ASSERT_GE(run.report.scans.size(), 1u) << where;
    ASSERT_LE(run.report.scans.size(), 3u) << where;
    if (run.report.scans.size() > 1) {
      const standin::ScanReport& last = run.report.scans.back();
      EXPECT_EQ(last.result, EDERR_NOMEMORY) << where;
      EXPECT_LT(last.visited, mesh.polygonCount()) << where;
    }
  }
}

// Two parts of two triangles, every polygon selected and named by the run:
//
//   0---1     4---5
//   | / |     | / |
//   2---3     6---7
//
// A host operation that throws into a pass (as the stand-in host, written
// in C++, can when its own memory runs out) stops that pass like a failed
// allocation: the edit is discarded with EDERR_NOMEMORY, whichever pass or
// scan it was, and nothing comes back out of the plug-in. The naming cases
// throw on the second polygon, after the first was named. (A point scan or
// a naming scan that threw once ended with EDERR_BADARGS.)
TEST(ActivationFault, HostOperationThrowingIntoAPassDiscardsTheEdit) {
  using Operation = GuardedActivation::Operation;
  const struct {
    Operation operation;
    uint64_t call;
    const char* pass;
  } cases[] = {
      {Operation::pointScan, 1, "point scan"},     {Operation::polyScan, 1, "listing scan"},
      {Operation::polyScan, 2, "assignment scan"}, {Operation::polyScan, 3, "naming scan"},
      {Operation::pointInfo, 1, "listing"},        {Operation::pointInfo, 4, "listing"},
      {Operation::polyInfo, 1, "assignment"},      {Operation::polyInfo, 3, "assignment"},
      {Operation::polyTag, 2, "naming"},           {Operation::polTag, 2, "naming"},
  };
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  for (const auto& c : cases) {
    const std::string where = std::string(c.pass) + " pass, call " + std::to_string(c.call);
    SCOPED_TRACE(where);
    standin::Mesh mesh = testsupport::meshFrom("0 1 2; 1 3 2; 4 5 6; 5 7 6");
    mesh.setTag(3, "AutoPart00007");
    const std::vector<std::optional<std::string>> before = testsupport::polygonTags(mesh);
    standin::Host host(mesh);

    GuardedActivation::throwFromHost(c.operation, c.call);
    const standin::ActivationReport report = GuardedActivation::run(host, *module);
    EXPECT_EQ(GuardedActivation::crossings().fromPlugin, 0u);
    EXPECT_EQ(report.returned, 0);
    EXPECT_EQ(report.doneCalls, 1u);
    EXPECT_EQ(report.doneError, EDERR_NOMEMORY);
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(testsupport::polygonTags(mesh), before);
  }
}

// The same two parts. A begin or a done that throws (a host in C++ out of
// memory) is caught inside the activation like any other host operation:
// a begin that threw opened no edit, and a done that threw may not have
// ended it, which the activation's result tells. Nothing crosses back.
TEST(ActivationFault, HostBeginOrDoneThrowingStaysInsideTheActivation) {
  using Operation = GuardedActivation::Operation;
  const struct {
    Operation operation;
    const char* name;
    int returned;
  } cases[] = {
      {Operation::begin, "begin", ACTIVATE_BAD_LOCAL},
      {Operation::done, "done", ACTIVATE_BAD_APPLICATION},
  };
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::Mesh mesh = testsupport::meshFrom("0 1 2; 1 3 2; 4 5 6; 5 7 6");
    standin::Host host(mesh);

    GuardedActivation::throwFromHost(c.operation, 1);
    const standin::ActivationReport report = GuardedActivation::run(host, *module);
    EXPECT_EQ(GuardedActivation::crossings().fromPlugin, 0u);
    EXPECT_EQ(report.returned, c.returned);
    EXPECT_EQ(report.doneCalls, 0u);
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(mesh.tag(0), nullptr);
  }
}
