// The built module on meshes of millions of polygons, in the shapes that
// break a recursive flood or a walk that revisits lists: every result is
// checked polygon by polygon. Each case prints its time and the process's
// peak memory; the cases assert only results, never times.
//
// Not part of the default suite (a few GB and tens of seconds): built
// always, run by ci/steps/55-stress.sh, or registered with ctest under the
// label "stress" when AUTOPARTS_STRESS_TESTS is on.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "tests/reliability/ReferenceActivation.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs one activation, checks the part of every polygon and its tag (every
// polygon is selected and untagged), and prints the figures (the peak is
// the process's so far, so the largest case comes last).
void expectParts(standin::Mesh& mesh, const char* shape,
                 const std::function<uint32_t(uint32_t)>& partOf) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Host host(mesh);
  const auto start = std::chrono::steady_clock::now();
  const standin::ActivationReport report = host.activate(*module);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("[ figures  ] %s: %u polygons, %u points, activation %.2f s, peak RSS %ld MB\n",
              shape, mesh.polygonCount(), mesh.pointCount(), seconds.count(),
              usage.ru_maxrss / 1024);

  ASSERT_EQ(report.doneCalls, 1u);
  ASSERT_EQ(report.doneError, EDERR_NONE);
  ASSERT_EQ(report.calls.polTag, mesh.polygonCount());
  // Report only the first wrong polygon: millions of failures help no one.
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t part = partOf(q);
    ASSERT_EQ(host.polygonBuffer(q), part) << "polygon " << q;
    ASSERT_NE(mesh.tag(q), nullptr) << "polygon " << q;
    ASSERT_EQ(*mesh.tag(q), ReferenceActivation::nameOf(part)) << "polygon " << q;
  }
}

}  // namespace

// A chain of 1,000,000 two-point polygons, each sharing a point with the next,
// scanned from the middle outwards so that the flood runs the whole length:
//
//   0---1---2---3--- ... ---1000000
//    p0  p1  p2        p999999
TEST(ActivationStress, ChainOfAMillionPolygons) {
  constexpr uint32_t count = 1000000;
  standin::Mesh mesh;
  mesh.reserve(count + 1, count, uint64_t{2} * count);
  mesh.addPoints(count + 1);
  for (uint32_t i = 0; i < count; ++i) {
    // Scan order: the middle link first, then alternately right and left of it.
    const uint32_t link = i % 2 == 0 ? count / 2 + i / 2 : count / 2 - (i + 1) / 2;
    mesh.addPolygon({link, link + 1});
  }
  expectParts(mesh, "chain", [](uint32_t) { return 1u; });
}

// One hub point shared by 1,000,000 polygons that share nothing else:
//
//        1   2   3
//         \  |  /
//          \ | /  ...
//            0 ------ 1000000
TEST(ActivationStress, OnePointSharedByAMillionPolygons) {
  constexpr uint32_t count = 1000000;
  standin::Mesh mesh;
  mesh.reserve(count + 1, count, uint64_t{2} * count);
  mesh.addPoints(count + 1);
  for (uint32_t i = 0; i < count; ++i) mesh.addPolygon({0, i + 1});
  expectParts(mesh, "hub", [](uint32_t) { return 1u; });
}

// 1,000,000 triangles that share no point: a part each, and past part
// 99,999 the five-digit names repeat (part 100000 is AutoPart00000).
//
//   0      3      6
//   |\     |\     |\      ...
//   1-2    4-5    7-8
TEST(ActivationStress, AMillionIsolatedTriangles) {
  constexpr uint32_t count = 1000000;
  standin::Mesh mesh;
  mesh.reserve(3 * count, count, uint64_t{3} * count);
  mesh.addPoints(3 * count);
  for (uint32_t i = 0; i < count; ++i) mesh.addPolygon({3 * i, 3 * i + 1, 3 * i + 2});
  expectParts(mesh, "isolated", [](uint32_t q) { return q + 1; });
}

// Ten grids of 1000 x 1000 quads, one after the other in the scan:
//
//   +--+--+- ... -+    +--+- ...       ten parts of 1,000,000 quads,
//   |  |  |       |    |  |            1,002,001 points each
//   +--+--+- ... -+    +--+- ...
//     part 1             part 2  ...  part 10
TEST(ActivationStress, TenMillionQuadsInTenGrids) {
  constexpr uint32_t grids = 10, side = 1000, perGrid = side * side;
  standin::Mesh mesh;
  mesh.reserve(grids * (side + 1) * (side + 1), grids * perGrid, uint64_t{4} * grids * perGrid);
  for (uint32_t g = 0; g < grids; ++g) {
    const uint32_t base = mesh.addPoints((side + 1) * (side + 1));
    for (uint32_t row = 0; row < side; ++row) {
      for (uint32_t column = 0; column < side; ++column) {
        const uint32_t corner = base + row * (side + 1) + column;
        mesh.addPolygon({corner, corner + 1, corner + side + 2, corner + side + 1});
      }
    }
  }
  expectParts(mesh, "ten grids", [](uint32_t q) { return q / perGrid + 1; });
}
