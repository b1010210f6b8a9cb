#include "tool/preview/PreviewRenderer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "tool/preview/PartCensus.h"
#include "tool/preview/PartPalette.h"
#include "tool/preview/PolygonTriangulator.h"
#include "tool/preview/PreviewCamera.h"
#include "tool/preview/PreviewLegend.h"
#include "tool/preview/Rasteriser.h"

namespace tool::preview {

namespace {

constexpr float ambient = 0.5f;         // light every surface gets
constexpr float diffuse = 0.5f;         // added for a surface facing the light
constexpr float silhouette = 0.35f;     // part boundaries and silhouettes
constexpr float polygonEdge = 0.8f;     // edges between large polygons of one part
constexpr float foldDepthJump = 0.03f;  // in box radii, as the camera measures depth: a fold
constexpr int largePolygon = 6;         // pixels each way for a polygon's edges to show
constexpr uint8_t largeFlag = 1;        // polygon flag: large on screen
constexpr uint8_t strokeFlag = 2;       // polygon flag: drawn as a dot or line
// Pixels a colour must cover on screen for its outlines to show: below it
// (an 8 x 8 square) a part is drawn in its colour alone, since outlines
// would darken most of it, and parts smaller than a pixel would all come
// out dark.
constexpr uint32_t outlinedPixels = 64;

bool finite(const double* p) {
  return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// The box around the points of the polygons that will be drawn (those
// whose points all have finite coordinates); marks those points in `used`.
bool boundsOfDrawnPolygons(const standin::Mesh& mesh, const std::vector<double>& positions,
                           double lo[3], double hi[3], std::vector<uint8_t>& used) {
  bool any = false;
  for (int k = 0; k < 3; ++k) {
    lo[k] = HUGE_VAL;
    hi[k] = -HUGE_VAL;
  }
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t* points = mesh.polygonPoints(q);
    const uint32_t n = mesh.polygonSize(q);
    bool drawn = true;
    for (uint32_t i = 0; i < n && drawn; ++i) {
      drawn = finite(&positions[static_cast<size_t>(points[i]) * 3]);
    }
    if (!drawn) continue;
    for (uint32_t i = 0; i < n; ++i) {
      const double* p = &positions[static_cast<size_t>(points[i]) * 3];
      used[points[i]] = 1;
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], p[k]);
        hi[k] = std::max(hi[k], p[k]);
      }
      any = true;
    }
  }
  return any;
}

// The shade of a polygon from its area-weighted normal, 0 when it has none.
uint8_t shadeOf(const uint32_t* points, uint32_t count, const std::vector<double>& positions,
                const double* light) {
  double nx = 0, ny = 0, nz = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const double* a = &positions[static_cast<size_t>(points[i]) * 3];
    const double* b = &positions[static_cast<size_t>(points[(i + 1) % count]) * 3];
    nx += (a[1] - b[1]) * (a[2] + b[2]);
    ny += (a[2] - b[2]) * (a[0] + b[0]);
    nz += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(length > 0)) return 0;
  const double facing = std::fabs(nx * light[0] + ny * light[1] + nz * light[2]) / length;
  return static_cast<uint8_t>(std::lround(255.0 * (ambient + diffuse * facing)));
}

// Every point with finite coordinates projected; the others get depth 0.
std::vector<ScreenPoint> projectPoints(const standin::Mesh& mesh,
                                       const std::vector<double>& positions,
                                       const PreviewCamera& camera) {
  const uint32_t pointCount = mesh.pointCount();
  std::vector<ScreenPoint> screen(pointCount);
  for (uint32_t p = 0; p < pointCount; ++p) {
    const double* xyz = &positions[static_cast<size_t>(p) * 3];
    if (finite(xyz)) screen[p] = camera.project(xyz);
  }
  return screen;
}

// The `n` points of a polygon on screen into `outline`, and its width and
// height on screen into `extent`; false when a point is left out.
bool gatherOutline(const std::vector<ScreenPoint>& screen, const uint32_t* points, uint32_t n,
                   std::vector<ScreenPoint>& outline, float extent[2]) {
  outline.resize(n);
  bool usable = true;
  float minX = HUGE_VALF, maxX = -HUGE_VALF, minY = HUGE_VALF, maxY = -HUGE_VALF;
  for (uint32_t i = 0; i < n && usable; ++i) {
    outline[i] = screen[points[i]];
    usable = outline[i].invDepth > 0;
    minX = std::min(minX, outline[i].x);
    maxX = std::max(maxX, outline[i].x);
    minY = std::min(minY, outline[i].y);
    maxY = std::max(maxY, outline[i].y);
  }
  extent[0] = maxX - minX;
  extent[1] = maxY - minY;
  return usable;
}

// A filled polygon, cut into triangles when longer than three points.
void fillOutline(const std::vector<ScreenPoint>& outline, uint32_t n, uint32_t id, uint8_t shade,
                 PolygonTriangulator& triangulator, Rasteriser& frame) {
  if (n == 3) {
    frame.triangle(outline[0], outline[1], outline[2], id, shade);
    return;
  }
  const std::vector<uint32_t>& triangles = triangulator.triangulate(outline.data(), n);
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    frame.triangle(outline[triangles[t]], outline[triangles[t + 1]], outline[triangles[t + 2]], id,
                   shade);
  }
}

// Fills the mesh into `frame` and notes per polygon whether it is large on
// screen or a stroke.
void rasterise(const standin::Mesh& mesh, const std::vector<double>& positions,
               const std::vector<PolygonStroke>& strokes, const PreviewCamera& camera,
               Rasteriser& frame, std::vector<uint8_t>& flags) {
  const std::vector<ScreenPoint> screen = projectPoints(mesh, positions, camera);
  const int dotRadius = std::max(1, std::min(frame.width(), frame.height()) / 320);
  const int lineRadius = dotRadius / 2;
  PolygonTriangulator triangulator;
  std::vector<ScreenPoint> outline;
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    const uint32_t* points = mesh.polygonPoints(q);
    const uint32_t n = mesh.polygonSize(q);
    const uint32_t id = q + 1;

    // Gather the outline; a polygon with a point left out is not drawn.
    float extent[2];
    if (!gatherOutline(screen, points, n, outline, extent) || n == 0) continue;

    // Dots, lines, and polygons without area in space.
    const PolygonStroke stroke = strokes.empty() ? PolygonStroke::surface : strokes[q];
    if (n == 1 || stroke == PolygonStroke::dots) {
      for (uint32_t i = 0; i < n; ++i) frame.dot(outline[i], dotRadius, id, 255);
      flags[q] = strokeFlag;
      continue;
    }
    const bool surface = stroke == PolygonStroke::surface && n >= 3;
    const uint8_t shade = surface ? shadeOf(points, n, positions, camera.light()) : 0;
    if (shade == 0) {
      for (uint32_t i = 0; i + 1 < n; ++i) {
        frame.line(outline[i], outline[i + 1], lineRadius, id, 255);
      }
      flags[q] = strokeFlag;
      continue;
    }

    // A polygon within one pixel each way may hold no pixel's centre: it
    // takes the pixel of its first point, so that its part shows.
    if (extent[0] < 1 && extent[1] < 1) {
      frame.dot(outline[0], 0, id, shade);
      continue;
    }
    // Filled polygons, marked large when they are so on screen.
    if (extent[0] >= largePolygon && extent[1] >= largePolygon) flags[q] = largeFlag;
    fillOutline(outline, n, id, shade, triangulator, frame);
  }
}

// Per colour key of the census, the pixels of the frame that show it.
std::vector<uint32_t> pixelsPerKey(const Rasteriser& frame, const PartCensus& census) {
  std::vector<uint32_t> pixels(census.keyCount(), 0);
  for (const uint32_t id : frame.ids()) {
    if (id != 0) ++pixels[census.key(id - 1)];
  }
  return pixels;
}

// How much pixel `i` at (x, y), of a surface polygon, is darkened by its
// four neighbours: silhouette on silhouettes, part boundaries and folds,
// polygonEdge between large polygons of one part, else 1. Strokes do not
// count as surface.
float outlineFactor(const Rasteriser& frame, const PartCensus& census,
                    const std::vector<uint8_t>& flags, float depthJump, int x, int y, size_t i) {
  const int w = frame.width();
  const int h = frame.height();
  const std::vector<uint32_t>& ids = frame.ids();
  const std::vector<float>& depths = frame.invDepths();
  const uint32_t id = ids[i];
  const uint32_t polygon = id - 1;
  float factor = 1.0f;
  const int neighbourX[4] = {x - 1, x, x + 1, x};
  const int neighbourY[4] = {y, y - 1, y, y + 1};
  for (int k = 0; k < 4 && factor > silhouette; ++k) {
    const int nx = neighbourX[k];
    const int ny = neighbourY[k];
    const bool before = k < 2;  // left or above: lines between two surfaces go there only
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
    const size_t j = static_cast<size_t>(ny) * w + nx;
    const uint32_t other = ids[j];
    if (other == id) continue;
    if (other == 0) {
      factor = silhouette;
      continue;
    }
    const uint32_t otherPolygon = other - 1;
    if ((flags[otherPolygon] & strokeFlag) != 0) continue;
    if (census.key(otherPolygon) != census.key(polygon)) {
      if (before) factor = silhouette;
      continue;
    }
    // A fold of one part: mark the nearer side.
    const float gap = (depths[i] - depths[j]) / (depths[i] * depths[j]);
    if (gap > depthJump) {
      factor = silhouette;
      continue;
    }
    if (before && (flags[polygon] & largeFlag) != 0 && (flags[otherPolygon] & largeFlag) != 0) {
      factor = std::min(factor, polygonEdge);
    }
  }
  return factor;
}

// Turns the frame's ids and shades into colours, darkening the pixels on
// outlines of the colours that cover enough of the frame, into the top
// rows of `image`.
void resolve(const Rasteriser& frame, const PartCensus& census, const std::vector<uint8_t>& flags,
             float depthJump, PreviewImage& image) {
  const int w = frame.width();
  const int h = frame.height();
  const std::vector<uint32_t>& ids = frame.ids();
  const std::vector<uint8_t>& shades = frame.shades();
  const Rgb ground = PartPalette::background();
  const std::vector<uint32_t> pixels = pixelsPerKey(frame, census);

  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      const uint32_t id = ids[i];
      if (id == 0) {
        image.setPixel(x, y, ground);
        continue;
      }
      const uint32_t polygon = id - 1;
      const float lit = static_cast<float>(shades[i]) / 255.0f;
      const Rgb base = census.colour(polygon);
      if ((flags[polygon] & strokeFlag) != 0) {
        image.setPixel(x, y, PartPalette::scaled(base, lit));
        continue;
      }
      // Surfaces darkened on their outlines, where their colour is big enough for them.
      const bool outlined = pixels[census.key(polygon)] >= outlinedPixels;
      const float factor =
          outlined ? outlineFactor(frame, census, flags, depthJump, x, y, i) : 1.0f;
      image.setPixel(x, y, PartPalette::scaled(base, lit * factor));
    }
  }
}

}  // namespace

PreviewRenderer::PreviewRenderer(const PreviewOptions& options) : options_(options) {
  assert(options.width >= PreviewOptions::minSide && options.width <= PreviewOptions::maxSide &&
         options.height >= PreviewOptions::minSide && options.height <= PreviewOptions::maxSide &&
         "preview size within the accepted range");
}

PreviewImage PreviewRenderer::render(const RunResult& result, const standin::Mesh& topology,
                                     const std::vector<double>& positions,
                                     const std::vector<PolygonStroke>& strokes) {
  const standin::Mesh& mesh = topology;
  assert(mesh.polygonCount() == result.polygonCount() && "the mesh the result was made of");
  assert(positions.size() == static_cast<size_t>(mesh.pointCount()) * 3 &&
         "three coordinates per point");
  assert((strokes.empty() || strokes.size() == mesh.polygonCount()) &&
         "no stroke or one per polygon");

  // What the colours mean, and how much room the legend takes.
  const PartCensus census(result);
  const PreviewLegend legend(census, options_.width);
  const int legendHeight = std::min(legend.height(), options_.height / 2);
  legendTop_ = options_.height - legendHeight;
  PreviewImage image(options_.width, options_.height, PartPalette::background());

  // The mesh above the legend, framed by the box of the points in use.
  double lo[3];
  double hi[3];
  std::vector<uint8_t> used(mesh.pointCount(), 0);
  if (legendTop_ > 0 && boundsOfDrawnPolygons(mesh, positions, lo, hi, used)) {
    PreviewCamera camera(options_.view, lo, hi, options_.width, legendTop_);
    camera.fitPoints(positions, used);
    Rasteriser frame(options_.width, legendTop_);
    std::vector<uint8_t> flags(mesh.polygonCount(), 0);
    rasterise(mesh, positions, strokes, camera, frame, flags);
    resolve(frame, census, flags, foldDepthJump, image);
  }

  legend.draw(image, legendTop_);
  return image;
}

}  // namespace tool::preview
