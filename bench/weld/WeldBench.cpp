// autoparts-weld-bench: how the point merge's time grows with the points.
//
// Three shapes, each at 16k to 1M points, merged at distance 1:
//   clusters  two clusters of coincident points, each half of them, 1.05
//             apart (neighbouring cells, no pair within the distance)
//   walls     two sheets of 2.4 x 2.4, each half of the points, 1.2 apart
//             and tilted so that their cells' boxes overlap (a thin wall
//             modelled as its two sides), denser as the points grow
//   ordinary  a grid of quads, each with four points of its own a little
//             moved (a mesh exported without welding), merged at 1e-3 of
//             its spacing
// Each shape's benchmarks share one Complexity fit: the printed BigO line
// and its RMS say how close to linear the time grows. The counters give
// the pairs of points compared and the groups made per point.
// Every argument goes to Google Benchmark (--benchmark_filter=...).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "standin/PointWeld.h"

namespace {

struct Points {
  std::vector<double> xyz;  // three per point
  double distance;          // to merge at
};

// Two clusters of points / 2 points at one place each, 1.05 apart.
Points clusters(int64_t points) {
  Points shape{{}, 1.0};
  for (int64_t p = 0; p < points; ++p) {
    shape.xyz.insert(shape.xyz.end(), {p < points / 2 ? 0.0f : 1.05f, 0.0f, 0.0f});
  }
  return shape;
}

// Two sheets of 2.4 x 2.4, side x side points each (side^2 about points /
// 2), 1.2 apart along their normal, tilted 30 degrees about y.
Points walls(int64_t points) {
  Points shape{{}, 1.0};
  const int64_t side = static_cast<int64_t>(std::sqrt(static_cast<double>(points / 2)));
  const float spacing = 2.4f / static_cast<float>(side);
  const float c = std::cos(0.5236f);
  const float s = std::sin(0.5236f);
  for (int64_t sheet = 0; sheet < 2; ++sheet) {
    for (int64_t p = 0; p < side * side; ++p) {
      const float u = static_cast<float>(p % side) * spacing;
      const float v = static_cast<float>(p / side) * spacing;
      const float w = sheet == 0 ? 0.0f : 1.2f;
      shape.xyz.insert(shape.xyz.end(), {u * c + w * s, v, -u * s + w * c});
    }
  }
  return shape;
}

// A grid of points / 4 quads of side 1, each with four points of its own
// moved by up to 1e-4, merged at 1e-3.
Points ordinary(int64_t points) {
  Points shape{{}, 1e-3};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-1e-4f, 1e-4f);
  const int64_t quads = points / 4;
  const int64_t side = static_cast<int64_t>(std::sqrt(static_cast<double>(quads)));
  for (int64_t q = 0; q < quads; ++q) {
    const float x = static_cast<float>(q % side);
    const float y = static_cast<float>(q / side);
    const float corners[4][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}};
    for (const auto& corner : corners) {
      shape.xyz.insert(shape.xyz.end(),
                       {corner[0] + noise(random), corner[1] + noise(random), noise(random)});
    }
  }
  return shape;
}

template <Points (*make)(int64_t)>
void merge(benchmark::State& state) {
  const Points shape = make(state.range(0));
  uint64_t compared = 0;
  uint64_t groups = 0;
  for (auto _ : state) {
    const standin::PointWeld weld(shape.xyz, {}, shape.distance);
    compared = weld.pairsCompared();
    groups = weld.groups();
    benchmark::DoNotOptimize(weld.map().data());
  }
  const double points = static_cast<double>(shape.xyz.size() / 3);
  state.SetComplexityN(state.range(0));
  state.counters["pairs/point"] = static_cast<double>(compared) / points;
  state.counters["groups/point"] = static_cast<double>(groups) / points;
}

BENCHMARK_TEMPLATE(merge, clusters)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(merge, walls)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(merge, ordinary)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
