#include "standin/PointWeld.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>

namespace standin {

namespace {

// Cells are distance/cellsPerDistance wide: above sqrt(3), so a cell's
// diagonal stays below the distance with room for rounding; and a cell
// three apart on an axis lies more than 2/1.75 of the distance away, so
// cells up to `reach` apart are all that can hold points within it.
constexpr double cellsPerDistance = 1.75;
constexpr int reach = 2;
// Cell indices up to this size; a coordinate beyond it is its own cell on
// that axis, keyed by its bits: at such a scale two neighbouring doubles lie
// 256 cells apart, so no two different values lie within the distance.
constexpr double largestIndex = 1152921504606846976.0;  // 2^60
// Two cells whose sizes multiply to at most this are compared pair by pair.
constexpr uint64_t plainPairs = 256;

struct CellKey {
  int64_t axis[3];  // per axis the cell's index, or the coordinate's bits (see bitsKeyed)
  int32_t layer;
  uint8_t bitsKeyed;  // bit `axis` set where axis[axis] holds the coordinate's bits
  bool operator==(const CellKey& other) const {
    return layer == other.layer && bitsKeyed == other.bitsKeyed && axis[0] == other.axis[0] &&
           axis[1] == other.axis[1] && axis[2] == other.axis[2];
  }
};

// Whether the key's index on `axis` is a coordinate's bits, which has no neighbours.
bool keyedByBits(const CellKey& key, int axis) {
  return (key.bitsKeyed >> axis & 1) != 0;
}

// A finite coordinate's bits, -0 as 0, so that equal values have equal bits.
uint64_t coordinateBits(double value) {
  const double number = value == 0.0 ? 0.0 : value;
  uint64_t bits;
  std::memcpy(&bits, &number, sizeof bits);
  return bits;
}

// The cell's index along an axis, for cells 1/perUnit wide; false when the
// index is beyond largestIndex, and `*index` then the coordinate's bits.
bool axisIndex(double value, double perUnit, int64_t* index) {
  const double cell = std::floor(value * perUnit);
  if (std::fabs(cell) < largestIndex) {
    *index = static_cast<int64_t>(cell);
    return true;
  }
  *index = static_cast<int64_t>(coordinateBits(value));
  return false;
}

// The rows of neighbouring cells that follow a cell in key order, so that
// each pair of cells is compared once: offsets (dx, dy) with dz from
// firstDz to reach. Row (0, 0) holds only the cells above (dz > 0).
struct Row {
  int dx, dy, firstDz;
};
constexpr Row rows[] = {{0, 0, 1},  {0, 1, -2}, {0, 2, -2}, {1, -2, -2}, {1, -1, -2},
                        {1, 0, -2}, {1, 1, -2}, {1, 2, -2}, {2, -2, -2}, {2, -1, -2},
                        {2, 0, -2}, {2, 1, -2}, {2, 2, -2}};

bool keyBefore(const CellKey& a, const CellKey& b) {
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.bitsKeyed != b.bitsKeyed) return a.bitsKeyed < b.bitsKeyed;
  if (a.axis[0] != b.axis[0]) return a.axis[0] < b.axis[0];
  if (a.axis[1] != b.axis[1]) return a.axis[1] < b.axis[1];
  return a.axis[2] < b.axis[2];
}

// A point with its cell, for sorting: by cell, then by point.
struct Entry {
  CellKey key;
  uint32_t point;
  bool operator<(const Entry& other) const {
    if (!(key == other.key)) return keyBefore(key, other.key);
    return point < other.point;
  }
};

// `entries` (each with a 64-bit `key` of at most `bits` bits, in point
// order) sorted by key, then point: a stable sort by 8-bit digits from the
// lowest, skipping digits that every key shares, so that equal keys keep
// their point order.
template <typename Entry>
void radixSort(std::vector<Entry>& entries, int bits) {
  std::vector<Entry> other(entries.size());
  for (int shift = 0; shift < bits; shift += 8) {
    size_t counts[257] = {};
    for (const Entry& e : entries) ++counts[((e.key >> shift) & 0xFF) + 1];
    // A digit every key shares leaves the order as it is.
    if (std::find(counts + 1, counts + 257, entries.size()) != counts + 257) continue;
    for (int digit = 0; digit < 256; ++digit) counts[digit + 1] += counts[digit];
    for (const Entry& e : entries) other[counts[(e.key >> shift) & 0xFF]++] = e;
    entries.swap(other);
  }
}

// Whether point `p` takes part (`takesPart` null: every point) and its
// coordinates are all finite.
bool takesPartAt(const std::vector<double>& positions, const std::vector<uint8_t>* takesPart,
                 size_t p) {
  const double* xyz = &positions[3 * p];
  return (takesPart == nullptr || (*takesPart)[p] != 0) && std::isfinite(xyz[0]) &&
         std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

// The points that take part (takesPartAt), in point order.
std::vector<uint32_t> gridPoints(const std::vector<double>& positions,
                                 const std::vector<uint8_t>* takesPart) {
  const size_t points = positions.size() / 3;
  std::vector<uint32_t> grid;
  grid.reserve(points);
  for (size_t p = 0; p < points; ++p) {
    if (takesPartAt(positions, takesPart, p)) grid.push_back(static_cast<uint32_t>(p));
  }
  return grid;
}

// Each point's cell key, for cells `perUnit` to a unit of length (beyond a
// double's range for a tiny width, so that every coordinate is then keyed by
// its bits).
struct CellKeys {
  CellKey operator()(uint32_t p) const {
    const double* xyz = &positions[size_t{3} * p];
    CellKey key{{0, 0, 0}, layers.empty() ? 0 : layers[p], 0};
    for (int axis = 0; axis < 3; ++axis) {
      if (!axisIndex(xyz[axis], perUnit, &key.axis[axis])) key.bitsKeyed |= 1 << axis;
    }
    return key;
  }
  const std::vector<double>& positions;  // three coordinates per point
  const std::vector<int32_t>& layers;    // one per point, or empty: all on one layer
  double perUnit;                        // cells per unit of length
};

// A point with its cell's key packed into 64 bits, for sorting: by key, then by point.
struct Packed {
  uint64_t key;
  uint32_t point;
  bool operator<(const Packed& other) const {
    return key != other.key ? key < other.key : point < other.point;
  }
};

// How the keys of a set of points pack into 64 bits: each field (layer, x,
// y, z) less its lowest value, in as many bits as its span takes.
class Packing {
 public:
  // Measures the keys of `grid`'s points; false when they do not fit (a
  // span too wide, or an axis keyed by bits).
  bool fits(const std::vector<uint32_t>& grid, const CellKeys& keyOf);
  // The key packed; fits() must have said it fits.
  uint64_t pack(const CellKey& key) const;
  int bits() const { return total_; }

 private:
  // The field's value less its lowest: 0 the layer, 1 to 3 the axes.
  uint64_t fieldOf(const CellKey& key, int field) const {
    return field == 0 ? static_cast<uint64_t>(int64_t{key.layer} - low_.layer)
                      : static_cast<uint64_t>(key.axis[field - 1]) -
                            static_cast<uint64_t>(low_.axis[field - 1]);
  }

  CellKey low_{{INT64_MAX, INT64_MAX, INT64_MAX}, INT32_MAX, 0};   // each field's lowest
  CellKey high_{{INT64_MIN, INT64_MIN, INT64_MIN}, INT32_MIN, 0};  // each field's highest
  int shift_[4] = {0, 0, 0, 0};  // of layer, x, y, z in the packed key
  int total_ = 0;                // bits of the packed key, all fields
};

bool Packing::fits(const std::vector<uint32_t>& grid, const CellKeys& keyOf) {
  // Each field's span; packed keys hold indices only.
  bool anyBitsKeyed = false;
  for (const uint32_t p : grid) {
    const CellKey key = keyOf(p);
    anyBitsKeyed = anyBitsKeyed || key.bitsKeyed != 0;
    for (int axis = 0; axis < 3; ++axis) {
      low_.axis[axis] = std::min(low_.axis[axis], key.axis[axis]);
      high_.axis[axis] = std::max(high_.axis[axis], key.axis[axis]);
    }
    low_.layer = std::min(low_.layer, key.layer);
    high_.layer = std::max(high_.layer, key.layer);
  }
  // The fields side by side, z lowest.
  const auto bitsFor = [](uint64_t span) {
    int bits = 0;
    while (bits < 64 && (span >> bits) != 0) ++bits;
    return bits;
  };
  for (int field = 3; field >= 0 && !grid.empty(); --field) {
    shift_[field] = total_;
    total_ += bitsFor(fieldOf(high_, field));
  }
  return total_ <= 64 && !anyBitsKeyed;
}

uint64_t Packing::pack(const CellKey& key) const {
  // A field of no width is 0 in every key, and left out (a shift by 64 is undefined).
  uint64_t packed = 0;
  for (int field = 0; field < 4; ++field) {
    const uint64_t value = fieldOf(key, field);
    if (value != 0) packed |= value << shift_[field];
  }
  return packed;
}

// The cells of the grid and the points in each, in key order: sorted, not
// hashed, so that the cells near a cell are found by walking forward.
class Grid {
 public:
  Grid(const std::vector<double>& positions, const std::vector<int32_t>& layers, double width,
       const std::vector<uint8_t>* takesPart);

  uint32_t cellCount() const { return static_cast<uint32_t>(keys_.size()); }
  const CellKey& key(uint32_t cell) const { return keys_[cell]; }
  const uint32_t* begin(uint32_t cell) const { return members_.data() + starts_[cell]; }
  const uint32_t* end(uint32_t cell) const { return members_.data() + starts_[cell + 1]; }

 private:
  // The cells of `grid`'s points, sorted by their packed keys (a sort of
  // 16-byte entries), or by their whole keys (40-byte ones).
  void takePacked(std::vector<uint32_t> grid, const CellKeys& keyOf, const Packing& packing);
  void takeSorted(std::vector<uint32_t> grid, const CellKeys& keyOf);
  // Cells from `count` sorted entries: point(i) is entry i's point,
  // sameAsBefore(i) whether its cell is entry i-1's, keyOf(point) the key.
  template <typename Point, typename Same, typename Key>
  void takeRuns(size_t count, Point point, Same sameAsBefore, Key keyOf);

  std::vector<CellKey> keys_;      // per cell, its key, ascending
  std::vector<uint32_t> starts_;   // cellCount()+1 offsets into members_
  std::vector<uint32_t> members_;  // the grid's points, cell by cell, in point order
};

Grid::Grid(const std::vector<double>& positions, const std::vector<int32_t>& layers, double width,
           const std::vector<uint8_t>* takesPart) {
  // Each point's cell, when it takes part and every coordinate is finite;
  // keys packed into 64 bits when their spans fit (the common case).
  std::vector<uint32_t> grid = gridPoints(positions, takesPart);
  const CellKeys keyOf{positions, layers, width > 0 ? 1.0 / width : 0.0};
  Packing packing;
  if (packing.fits(grid, keyOf)) {
    takePacked(std::move(grid), keyOf, packing);
  } else {
    takeSorted(std::move(grid), keyOf);
  }
}

void Grid::takePacked(std::vector<uint32_t> grid, const CellKeys& keyOf, const Packing& packing) {
  std::vector<Packed> entries(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) entries[i] = {packing.pack(keyOf(grid[i])), grid[i]};
  grid = std::vector<uint32_t>();
  radixSort(entries, packing.bits());
  takeRuns(
      entries.size(), [&](size_t i) { return entries[i].point; },
      [&](size_t i) { return entries[i].key == entries[i - 1].key; }, keyOf);
}

void Grid::takeSorted(std::vector<uint32_t> grid, const CellKeys& keyOf) {
  std::vector<Entry> entries(grid.size());
  for (size_t i = 0; i < grid.size(); ++i) entries[i] = {keyOf(grid[i]), grid[i]};
  grid = std::vector<uint32_t>();
  std::sort(entries.begin(), entries.end());
  takeRuns(
      entries.size(), [&](size_t i) { return entries[i].point; },
      [&](size_t i) { return entries[i].key == entries[i - 1].key; }, keyOf);
}

template <typename Point, typename Same, typename Key>
void Grid::takeRuns(size_t count, Point point, Same sameAsBefore, Key keyOf) {
  // The runs of one key are the cells.
  members_.resize(count);
  starts_.assign(1, 0);
  for (size_t i = 0; i < count; ++i) {
    members_[i] = point(i);
    if (i > 0 && sameAsBefore(i)) continue;
    if (i > 0) starts_.push_back(static_cast<uint32_t>(i));
    keys_.push_back(keyOf(members_[i]));
  }
  if (count > 0) starts_.push_back(static_cast<uint32_t>(count));
}

// The representative of `point`'s group so far; halves the path on the way.
uint32_t root(std::vector<uint32_t>& parent, uint32_t point) {
  while (parent[point] != point) {
    parent[point] = parent[parent[point]];
    point = parent[point];
  }
  return point;
}

bool within(const double* a, const double* b, double squaredDistance) {
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const double d = a[axis] - b[axis];
    sum += d * d;
  }
  return sum <= squaredDistance;
}

// Whether some point of cell `a` lies within the distance of some point of
// cell `b`, comparing every pair; adds the pairs compared to *compared.
bool cellsTouch(const Grid& grid, uint32_t a, uint32_t b, const std::vector<double>& positions,
                double squaredDistance, uint64_t* compared) {
  for (const uint32_t* p = grid.begin(a); p != grid.end(a); ++p) {
    for (const uint32_t* q = grid.begin(b); q != grid.end(b); ++q) {
      ++*compared;
      if (within(&positions[size_t{3} * *p], &positions[size_t{3} * *q], squaredDistance)) {
        return true;
      }
    }
  }
  return false;
}

// A cell's points as a small tree of boxes: each node a range of them,
// split at its median along its box's widest axis down to leaves of at
// most leafSize points. Two trees are compared box against box, and only
// the points of two leaves whose boxes lie within the distance are
// compared: about m log m for two cells of m points, where pair by pair
// is m^2, unless most of the points of both lie near the distance apart.
class CellTree {
 public:
  // The tree of `cell`'s points (at least one).
  CellTree(const Grid& grid, uint32_t cell, const std::vector<double>& positions);

  // Whether some point of this tree lies within the distance of some point
  // of `other`; adds the point pairs compared to *compared.
  bool touches(const CellTree& other, double squaredDistance, uint64_t* compared) const;

 private:
  static constexpr uint32_t leafSize = 8;
  struct Node {
    double low[3], high[3];  // the box of its points
    uint32_t first, last;    // its points: points_[first, last), not empty
    uint32_t right;          // its second child (the first follows it); 0 for a leaf
  };
  // Appends the node of points_[first, last) and, below it, its children.
  void build(uint32_t first, uint32_t last);
  bool nodesTouch(uint32_t a, const CellTree& other, uint32_t b, double squaredDistance,
                  uint64_t* compared) const;

  std::vector<std::array<double, 3>> points_;  // the cell's coordinates, in the tree's order
  std::vector<Node> nodes_;                    // in preorder, the root first
};

CellTree::CellTree(const Grid& grid, uint32_t cell, const std::vector<double>& positions) {
  for (const uint32_t* p = grid.begin(cell); p != grid.end(cell); ++p) {
    const double* xyz = &positions[size_t{3} * *p];
    points_.push_back({xyz[0], xyz[1], xyz[2]});
  }
  assert(!points_.empty() && "a cell holds a point");
  nodes_.reserve(2 * (points_.size() / leafSize + 1));
  build(0, static_cast<uint32_t>(points_.size()));
}

void CellTree::build(uint32_t first, uint32_t last) {
  // The node's box.
  Node node{{points_[first][0], points_[first][1], points_[first][2]},
            {points_[first][0], points_[first][1], points_[first][2]},
            first,
            last,
            0};
  for (uint32_t p = first + 1; p < last; ++p) {
    for (int axis = 0; axis < 3; ++axis) {
      node.low[axis] = std::min(node.low[axis], points_[p][axis]);
      node.high[axis] = std::max(node.high[axis], points_[p][axis]);
    }
  }
  const size_t index = nodes_.size();
  nodes_.push_back(node);
  if (last - first <= leafSize) return;
  // Halves at the median of the widest axis.
  int axis = 0;
  for (int other = 1; other < 3; ++other) {
    if (node.high[other] - node.low[other] > node.high[axis] - node.low[axis]) axis = other;
  }
  const uint32_t middle = first + (last - first) / 2;
  std::nth_element(points_.begin() + first, points_.begin() + middle, points_.begin() + last,
                   [axis](const std::array<double, 3>& a, const std::array<double, 3>& b) {
                     return a[axis] < b[axis];
                   });
  build(first, middle);
  nodes_[index].right = static_cast<uint32_t>(nodes_.size());
  build(middle, last);
}

// The squared gap between two boxes (0 where they overlap), never more
// than the squared distance `within` finds for two points in them: each
// difference rounds the same way as the points' own, which lie farther.
double squaredGap(const double* lowA, const double* highA, const double* lowB,
                  const double* highB) {
  double sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    double gap = 0;
    if (lowB[axis] > highA[axis]) gap = lowB[axis] - highA[axis];
    if (lowA[axis] > highB[axis]) gap = lowA[axis] - highB[axis];
    sum += gap * gap;
  }
  return sum;
}

bool CellTree::touches(const CellTree& other, double squaredDistance, uint64_t* compared) const {
  return nodesTouch(0, other, 0, squaredDistance, compared);
}

bool CellTree::nodesTouch(uint32_t a, const CellTree& other, uint32_t b, double squaredDistance,
                          uint64_t* compared) const {
  const Node& na = nodes_[a];
  const Node& nb = other.nodes_[b];
  if (squaredGap(na.low, na.high, nb.low, nb.high) > squaredDistance) return false;
  // Two leaves: their points pair by pair.
  if (na.right == 0 && nb.right == 0) {
    for (uint32_t p = na.first; p < na.last; ++p) {
      for (uint32_t q = nb.first; q < nb.last; ++q) {
        ++*compared;
        if (within(points_[p].data(), other.points_[q].data(), squaredDistance)) return true;
      }
    }
    return false;
  }
  // Otherwise the node of more points is split.
  if (nb.right == 0 || (na.right != 0 && na.last - na.first >= nb.last - nb.first)) {
    return nodesTouch(a + 1, other, b, squaredDistance, compared) ||
           nodesTouch(na.right, other, b, squaredDistance, compared);
  }
  return nodesTouch(a, other, b + 1, squaredDistance, compared) ||
         nodesTouch(a, other, nb.right, squaredDistance, compared);
}

// Whether two cells hold a pair of points within the distance: pair by
// pair for small cells, by their trees (made on first use, kept in `trees`)
// otherwise.
bool cellsNear(const Grid& grid, uint32_t a, uint32_t b, const std::vector<double>& positions,
               double squaredDistance, std::unordered_map<uint32_t, CellTree>* trees,
               uint64_t* compared) {
  const uint64_t pairs = static_cast<uint64_t>(grid.end(a) - grid.begin(a)) *
                         static_cast<uint64_t>(grid.end(b) - grid.begin(b));
  if (pairs <= plainPairs) return cellsTouch(grid, a, b, positions, squaredDistance, compared);
  const auto treeOf = [&](uint32_t cell) -> const CellTree& {
    auto found = trees->find(cell);
    if (found == trees->end()) found = trees->emplace(cell, CellTree(grid, cell, positions)).first;
    return found->second;
  };
  const CellTree& treeA = treeOf(a);
  return treeA.touches(treeOf(b), squaredDistance, compared);
}

// Whether points `p` and `q` lie at one position of one layer.
bool samePlace(const std::vector<double>& positions, const std::vector<int32_t>& layers, uint32_t p,
               uint32_t q) {
  if (!layers.empty() && layers[p] != layers[q]) return false;
  for (int axis = 0; axis < 3; ++axis) {
    if (coordinateBits(positions[size_t{3} * p + axis]) !=
        coordinateBits(positions[size_t{3} * q + axis]))
      return false;
  }
  return true;
}

// A well-mixed 64-bit hash of a point's place: its layer and its coordinates' bits.
uint64_t placeHash(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                   uint32_t p) {
  const double* xyz = &positions[size_t{3} * p];
  const uint64_t layer = layers.empty() ? 0 : static_cast<uint32_t>(layers[p]);
  uint64_t h = coordinateBits(xyz[0]) * 0x9E3779B97F4A7C15ull;
  h ^= coordinateBits(xyz[1]) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
  h ^= (coordinateBits(xyz[2]) ^ layer << 32) + 0xBF58476D1CE4E5B9ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0x94D049BB133111EBull;
  return h ^ (h >> 29);
}

// Points per bucket of the exact join, on average: a bucket's table of
// twice as many slots (64 KiB) stays in the core's own cache.
constexpr size_t bucketPoints = 4096;

// A slot's point is the lowest of its place seen so far; its tag the
// hash's upper half, which also picks the bucket (its highest bits).
uint64_t slotOf(uint64_t hash, uint32_t point) {
  return (hash & 0xFFFFFFFF00000000ull) | point;
}

// The points that take part in the exact join, in point order, each as
// slotOf(its hash), bucket by bucket: `*starts` (buckets + 1 offsets)
// tells where each bucket's points begin.
std::vector<uint64_t> bucketedPlaces(const std::vector<double>& positions,
                                     const std::vector<int32_t>& layers,
                                     const std::vector<uint8_t>* takesPart, int bucketBits,
                                     std::vector<size_t>* starts) {
  const size_t points = positions.size() / 3;
  const auto takes = [&](size_t p) { return takesPartAt(positions, takesPart, p); };
  const auto bucketOf = [&](uint64_t hash) {
    return bucketBits == 0 ? size_t{0} : static_cast<size_t>(hash >> (64 - bucketBits));
  };
  // Each bucket's points counted, then placed in point order.
  starts->assign((size_t{1} << bucketBits) + 1, 0);
  for (size_t p = 0; p < points; ++p) {
    if (takes(p)) ++(*starts)[bucketOf(placeHash(positions, layers, static_cast<uint32_t>(p))) + 1];
  }
  for (size_t b = 1; b < starts->size(); ++b) (*starts)[b] += (*starts)[b - 1];
  std::vector<size_t> next(starts->begin(), starts->end() - 1);
  std::vector<uint64_t> places(starts->back());
  for (size_t p = 0; p < points; ++p) {
    if (!takes(p)) continue;
    const uint64_t hash = placeHash(positions, layers, static_cast<uint32_t>(p));
    places[next[bucketOf(hash)]++] = slotOf(hash, static_cast<uint32_t>(p));
  }
  return places;
}

// Each point of places[first, last) (one bucket, in point order) meets
// the first point of its place in an open-addressed table of `*table`
// (room for twice the points, kept between buckets), or becomes that
// first point itself. Most probes that miss compare tags and read no
// positions.
void joinBucket(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                const uint64_t* first, const uint64_t* last, std::vector<uint64_t>* table,
                std::vector<uint32_t>& to) {
  constexpr uint64_t empty = ~uint64_t{0};
  size_t capacity = 16;  // a power of two, at least twice the points
  while (capacity < 2 * static_cast<size_t>(last - first)) capacity *= 2;
  if (table->size() < capacity) table->resize(capacity);
  std::fill_n(table->begin(), capacity, empty);
  const size_t mask = capacity - 1;
  for (const uint64_t* place = first; place != last; ++place) {
    const uint64_t tag = *place & 0xFFFFFFFF00000000ull;
    const uint32_t point = static_cast<uint32_t>(*place);
    // The slot from the tag's bits mixed again: its highest ones are the bucket's.
    for (size_t slot = static_cast<size_t>((tag >> 32) * 0x9E3779B97F4A7C15ull >> 20) & mask;;
         slot = (slot + 1) & mask) {
      uint64_t& held = (*table)[slot];
      if (held == empty) {
        held = *place;
        break;
      }
      const uint32_t lowest = static_cast<uint32_t>(held);
      if ((held & 0xFFFFFFFF00000000ull) == tag && samePlace(positions, layers, lowest, point)) {
        to[point] = lowest;
        break;
      }
    }
  }
}

// Distance 0: the points that take part are put into buckets by their
// place's hash, in point order, so that each place lies in one bucket
// with its lowest point first; each bucket is then joined in a table that
// stays in the cache, instead of one table of every point, which misses
// it at nearly every point of a large mesh.
void joinEqualPlaces(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                     const std::vector<uint8_t>* takesPart, std::vector<uint32_t>& to) {
  int bucketBits = 0;
  while (bucketBits < 16 && (to.size() >> bucketBits) > bucketPoints) ++bucketBits;
  std::vector<size_t> starts;
  const std::vector<uint64_t> places =
      bucketedPlaces(positions, layers, takesPart, bucketBits, &starts);
  if (places.size() < 2) return;
  std::vector<uint64_t> table;
  for (size_t b = 0; b + 1 < starts.size(); ++b) {
    joinBucket(positions, layers, places.data() + starts[b], places.data() + starts[b + 1], &table,
               to);
  }
}

}  // namespace

bool PointWeld::validDistance(double distance) {
  return std::isfinite(distance) && distance >= 0;
}

PointWeld::PointWeld(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                     double distance, const std::vector<uint8_t>* takesPart) {
  assert(positions.size() % 3 == 0 && "three coordinates per point");
  assert(validDistance(distance) && "a finite distance, not negative");
  const size_t points = positions.size() / 3;
  assert((layers.empty() || layers.size() == points) && "one layer per point");
  assert((takesPart == nullptr || takesPart->size() == points) && "one flag per point");
  to_.resize(points);
  for (size_t p = 0; p < points; ++p) to_[p] = static_cast<uint32_t>(p);
  if (distance == 0) {
    joinEqualPlaces(positions, layers, takesPart, to_);
  } else {
    joinByGrid(positions, layers, distance, takesPart);
  }
  countGroups();
}

void PointWeld::joinByGrid(const std::vector<double>& positions, const std::vector<int32_t>& layers,
                           double distance, const std::vector<uint8_t>* takesPart) {
  const Grid grid(positions, layers, distance / cellsPerDistance, takesPart);
  // Each cell one group, under its first point.
  for (uint32_t cell = 0; cell < grid.cellCount(); ++cell) {
    for (const uint32_t* p = grid.begin(cell); p != grid.end(cell); ++p)
      to_[*p] = *grid.begin(cell);
  }
  // Neighbouring cells joined where a pair of their points lies within the
  // distance. Cells come in key order, so the first cell of each row that
  // can neighbour the next cell lies at or after the one for this cell.
  const double squaredDistance = distance * distance;
  constexpr size_t rowCount = sizeof rows / sizeof rows[0];
  uint32_t first[rowCount] = {};
  std::unordered_map<uint32_t, CellTree> trees;  // of large cells at or after `a`
  for (uint32_t a = 0; a < grid.cellCount(); ++a) {
    const CellKey& key = grid.key(a);
    for (size_t r = 0; r < rowCount; ++r) {
      CellKey low = key;
      low.axis[0] += rows[r].dx;
      low.axis[1] += rows[r].dy;
      CellKey high = low;
      low.axis[2] += rows[r].firstDz;
      high.axis[2] += reach;
      while (first[r] < grid.cellCount() && keyBefore(grid.key(first[r]), low)) ++first[r];
      for (uint32_t b = first[r]; b < grid.cellCount() && !keyBefore(high, grid.key(b)); ++b) {
        // Along an axis keyed by bits only the same coordinate can be near.
        const CellKey& near = grid.key(b);
        bool beyond = false;
        for (int axis = 0; axis < 3; ++axis) {
          if (near.axis[axis] != key.axis[axis] && keyedByBits(key, axis)) beyond = true;
        }
        if (beyond) continue;
        const uint32_t ra = root(to_, *grid.begin(a));
        const uint32_t rb = root(to_, *grid.begin(b));
        if (ra == rb || !cellsNear(grid, a, b, positions, squaredDistance, &trees, &pairsCompared_))
          continue;
        // The lower point leads, so that each group ends under its lowest point.
        to_[std::max(ra, rb)] = std::min(ra, rb);
      }
    }
    // No later cell is compared with `a`.
    trees.erase(a);
  }
}

void PointWeld::countGroups() {
  const size_t points = to_.size();
  // Every point straight to its group's lowest point; the groups counted.
  std::vector<uint8_t> leads(points, 0);
  for (size_t p = 0; p < points; ++p) {
    to_[p] = root(to_, static_cast<uint32_t>(p));
    if (to_[p] == p) continue;
    ++weldedPoints_;
    if (leads[to_[p]] == 0) ++weldedPoints_, ++groups_;
    leads[to_[p]] = 1;
  }
}

std::vector<uint32_t> PointWeld::weldedCorners(const Mesh& mesh) const {
  assert(mesh.pointCount() == pointCount() && "the mesh of the positions");
  const uint32_t* corners = mesh.allPolygonPoints();
  std::vector<uint32_t> welded(mesh.positionCount());
  for (size_t i = 0; i < welded.size(); ++i) welded[i] = to_[corners[i]];
  return welded;
}

}  // namespace standin
