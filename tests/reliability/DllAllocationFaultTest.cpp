// The Windows DLL's activation with its allocations failing from the N-th
// on, for every N of a run, under wine: the host is told once, with
// EDERR_NOMEMORY, the edit is discarded and nothing is left allocated.
// (With the posix thread model's runtime the DLL's first throw of
// std::bad_alloc with memory gone recursed until the stack overflowed.)
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/reliability/DllAllocationFaults.h"
#include "tests/support/TestSupport.h"

namespace {

// 1,700 polygons over 2,201 points, in 101 parts: enough listings for a
// second frame of each pool and a flood stack grown past its first array.
//
//   a 40 x 40 grid of quads     100 lone triangles, tagged in turn
//   +--+--+- ... -+             a   d                none, "AutoPart00042",
//   |  |  |       |             |\  |\               "Wheel"
//   +--+--+- ... -+             | \ | \  ...
//   |  |  |       |             b--c e--f
//     part 1                    parts 2 .. 101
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
  for (uint32_t t = 0; t < 100; ++t) {
    const uint32_t first = mesh.addPoints(3);
    const uint32_t polygon = mesh.addPolygon({first, first + 1, first + 2});
    if (t % 3 == 1) mesh.setTag(polygon, "AutoPart00042");
    if (t % 3 == 2) mesh.setTag(polygon, "Wheel");
  }
  return mesh;
}

// The built DLL, loaded, with its allocation imports hooked.
class DllAllocationFault : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = testsupport::loadBuiltModule();
    ASSERT_NE(module_, nullptr);
    std::string error;
    ASSERT_TRUE(DllAllocationFaults::hook(reinterpret_cast<const void*>(module_->server().activate),
                                          &error))
        << error;
    // The first run on a thread makes the runtime's state for that thread,
    // kept while the thread lives; the runs below are not the first.
    standin::Mesh mesh = testsupport::meshFrom("0 1 2");
    standin::Host host(mesh);
    host.activate(*module_);
  }
  void TearDown() override { DllAllocationFaults::unhook(); }

  // One activation on `host` with the DLL's requests failing from failFrom on (0: none).
  standin::ActivationReport activate(standin::Host& host, uint64_t failFrom,
                                     DllAllocationFaults::Summary* seen) {
    DllAllocationFaults::arm(failFrom);
    standin::ActivationReport report = host.activate(*module_);
    *seen = DllAllocationFaults::disarm();
    return report;
  }

  std::unique_ptr<standin::Module> module_;
};

}  // namespace

TEST_F(DllAllocationFault, RunWithoutFailureNamesEveryPartAndReleasesEverything) {
  standin::Mesh mesh = faultMesh();
  standin::Host host(mesh);
  DllAllocationFaults::Summary seen;
  const standin::ActivationReport report = activate(host, 0, &seen);
  EXPECT_GE(seen.requests, 5u) << "the DLL's allocations do not reach the hook";
  EXPECT_EQ(seen.failures, 0u);
  EXPECT_EQ(seen.alive, 0);
  EXPECT_EQ(report.returned, ACTIVATE_OK);
  EXPECT_EQ(report.doneError, EDERR_NONE);
  EXPECT_TRUE(report.committed);
  EXPECT_EQ(*mesh.tag(0), "AutoPart00001");
  EXPECT_EQ(*mesh.tag(1600), "AutoPart00002");
  EXPECT_EQ(*mesh.tag(1601), "AutoPart00003");
  EXPECT_EQ(*mesh.tag(1602), "Wheel");
}

TEST_F(DllAllocationFault, EveryAllocationFromTheNthOnFailingDiscardsTheEdit) {
  // How many requests a whole run makes, on a copy that it may tag.
  standin::Mesh probe = faultMesh();
  standin::Host probeHost(probe);
  DllAllocationFaults::Summary clean;
  activate(probeHost, 0, &clean);
  ASSERT_GE(clean.requests, 5u);

  standin::Mesh mesh = faultMesh();
  const std::vector<std::optional<std::string>> before = testsupport::polygonTags(mesh);
  standin::Host host(mesh);
  for (uint64_t n = 1; n <= clean.requests; ++n) {
    SCOPED_TRACE(testing::Message()
                 << "requests " << n << " to the last of " << clean.requests << " fail");
    DllAllocationFaults::Summary seen;
    const standin::ActivationReport report = activate(host, n, &seen);
    EXPECT_GE(seen.failures, 1u);
    EXPECT_FALSE(seen.overflowed);
    EXPECT_EQ(seen.alive, 0);
    EXPECT_EQ(report.returned, ACTIVATE_OK);
    EXPECT_EQ(report.doneCalls, 1u);
    EXPECT_EQ(report.doneError, EDERR_NOMEMORY);
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(report.calls.polTag, 0u);
    EXPECT_EQ(testsupport::polygonTags(mesh), before);
  }
}
