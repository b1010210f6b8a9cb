#include "tool/preview/PreviewCamera.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace tool::preview {

namespace {

constexpr double halfFieldOfView = 0.26;  // radians, about 30 degrees across
constexpr double margin = 0.06;           // of the area left free on each side

struct Vec {
  double x, y, z;
};

Vec cross(const Vec& a, const Vec& b) {
  return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const Vec& a, const Vec& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec normalised(const Vec& v) {
  const double length = std::sqrt(dot(v, v));
  return Vec{v.x / length, v.y / length, v.z / length};
}

// The picture's axes in the mesh's coordinates, as seen from one view.
struct ViewAxes {
  Vec right;
  Vec up;
  Vec forward;  // into the picture
};

ViewAxes viewAxes(PreviewView view) {
  // The view's direction and the world's up as seen from it. The mesh's
  // coordinates are left-handed: +X right, +Y up, +Z away from the front.
  Vec forward{0, 0, 1};
  Vec upHint{0, 1, 0};
  switch (view) {
    case PreviewView::front:
      break;
    case PreviewView::side:
      forward = Vec{-1, 0, 0};
      break;
    case PreviewView::top:
      forward = Vec{0, -1, 0};
      upHint = Vec{0, 0, 1};
      break;
    case PreviewView::iso:
      forward = normalised(Vec{-0.62, -0.45, 0.78});
      break;
  }
  const Vec right = normalised(cross(upHint, forward));
  return ViewAxes{right, cross(forward, right), forward};
}

}  // namespace

PreviewCamera::PreviewCamera(PreviewView view, const double lo[3], const double hi[3], int width,
                             int height)
    : width_(width), height_(height) {
  assert(width > 0 && height > 0 && "the picture area needs at least one pixel");

  const ViewAxes seen = viewAxes(view);
  const Vec& right = seen.right;
  const Vec& up = seen.up;
  const Vec& forward = seen.forward;

  // Stand back until the box's bounding sphere fits the field of view.
  const Vec centre{(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  const Vec half{(hi[0] - lo[0]) / 2, (hi[1] - lo[1]) / 2, (hi[2] - lo[2]) / 2};
  radius_ = std::sqrt(dot(half, half));
  if (!(radius_ > 0)) radius_ = 1;
  const double distance = radius_ / std::sin(halfFieldOfView) * 1.02;
  eye_[0] = centre.x - forward.x * distance;
  eye_[1] = centre.y - forward.y * distance;
  eye_[2] = centre.z - forward.z * distance;

  // The corners' extent on the unit image plane.
  double minU = 1e300, maxU = -1e300, minV = 1e300, maxV = -1e300;
  for (int corner = 0; corner < 8; ++corner) {
    const Vec p{(corner & 1) ? hi[0] : lo[0], (corner & 2) ? hi[1] : lo[1],
                (corner & 4) ? hi[2] : lo[2]};
    const Vec d{p.x - eye_[0], p.y - eye_[1], p.z - eye_[2]};
    const double depth = dot(d, forward);
    const double u = dot(d, right) / depth;
    const double v = dot(d, up) / depth;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }

  const Vec axes[3] = {right, up, forward};
  for (int r = 0; r < 3; ++r) {
    axes_[r][0] = axes[r].x;
    axes_[r][1] = axes[r].y;
    axes_[r][2] = axes[r].z;
  }
  fit(minU, maxU, minV, maxV);

  // Light from above, to the left of and behind the camera.
  const Vec towardsLight = normalised(Vec{-0.45 * right.x + 0.7 * up.x - 0.55 * forward.x,
                                          -0.45 * right.y + 0.7 * up.y - 0.55 * forward.y,
                                          -0.45 * right.z + 0.7 * up.z - 0.55 * forward.z});
  light_[0] = towardsLight.x;
  light_[1] = towardsLight.y;
  light_[2] = towardsLight.z;
}

void PreviewCamera::fit(double minU, double maxU, double minV, double maxV) {
  // Scale so the extent fills the area less its margins, centred.
  const double usableW = width_ * (1 - 2 * margin);
  const double usableH = height_ * (1 - 2 * margin);
  const double spanU = std::max(maxU - minU, 1e-12);
  const double spanV = std::max(maxV - minV, 1e-12);
  const double focal = std::min(usableW / spanU, usableH / spanV);
  offsetX_ = static_cast<float>(width_ / 2.0 - focal * (minU + maxU) / 2);
  offsetY_ = static_cast<float>(height_ / 2.0 + focal * (minV + maxV) / 2);
  const double scales[3] = {focal, -focal, 1};
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) rows_[r][k] = axes_[r][k] * scales[r] / radius_;
  }
}

void PreviewCamera::fitPoints(const std::vector<double>& positions,
                              const std::vector<uint8_t>& used) {
  // The points' extent on the unit image plane.
  double minU = HUGE_VAL, maxU = -HUGE_VAL, minV = HUGE_VAL, maxV = -HUGE_VAL;
  for (size_t p = 0; p < used.size(); ++p) {
    if (used[p] == 0) continue;
    const double* xyz = &positions[p * 3];
    const double d[3] = {xyz[0] - eye_[0], xyz[1] - eye_[1], xyz[2] - eye_[2]};
    const double depth = d[0] * axes_[2][0] + d[1] * axes_[2][1] + d[2] * axes_[2][2];
    const double u = (d[0] * axes_[0][0] + d[1] * axes_[0][1] + d[2] * axes_[0][2]) / depth;
    const double v = (d[0] * axes_[1][0] + d[1] * axes_[1][1] + d[2] * axes_[1][2]) / depth;
    minU = std::min(minU, u);
    maxU = std::max(maxU, u);
    minV = std::min(minV, v);
    maxV = std::max(maxV, v);
  }
  if (minU <= maxU) fit(minU, maxU, minV, maxV);
}

ScreenPoint PreviewCamera::project(const double point[3]) const {
  // From the eye, so that neither large coordinates nor the eye's distance
  // leave the range of float before the scaling to radii.
  const double dx = point[0] - eye_[0];
  const double dy = point[1] - eye_[1];
  const double dz = point[2] - eye_[2];
  const double x = rows_[0][0] * dx + rows_[0][1] * dy + rows_[0][2] * dz;
  const double y = rows_[1][0] * dx + rows_[1][1] * dy + rows_[1][2] * dz;
  const double depth = rows_[2][0] * dx + rows_[2][1] * dy + rows_[2][2] * dz;
  const double inv = 1.0 / depth;
  return ScreenPoint{static_cast<float>(offsetX_ + x * inv), static_cast<float>(offsetY_ + y * inv),
                     static_cast<float>(inv)};
}

}  // namespace tool::preview
