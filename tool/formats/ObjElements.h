// ObjElements: a mesh's points, texture points, normals and polygons as OBJ
// statements, for writing any of its polygons as an OBJ file of their own
// (ObjPartWriter).
//
// An OBJ document gives the file's own statements: each `v`, `vt` and `vn`
// as written (its coordinates' digits, weights and colours kept), each
// polygon's corners with their texture point and normal, and the material
// libraries, materials and smoothing groups in force. A document of another
// format gives its points, as `v x y z` statements of its positions, and its
// polygons' points alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

struct ObjElements {
  static constexpr uint32_t none = UINT32_MAX;  // no element: a corner without a normal, ...

  // A statement's bytes in `text`, without its final line ending.
  struct Span {
    uint64_t offset = 0;
    uint32_t size = 0;
  };
  // One corner of a polygon: the numbers (from 0) of its point, texture
  // point and normal in `points`, `textures` and `normals`, or none.
  struct Corner {
    uint32_t point = none;  // never none
    uint32_t texture = none;
    uint32_t normal = none;
  };

  std::string text;                       // the bytes of every statement kept, back to back
  std::vector<Span> points;               // `v` statements, in file order
  std::vector<Span> textures;             // `vt` statements, in file order
  std::vector<Span> normals;              // `vn` statements, in file order
  std::vector<Span> libraries;            // `mtllib` statements, in file order
  std::vector<Span> states;               // `usemtl` and `s` statements, in file order
  std::vector<uint64_t> cornerStarts{0};  // per polygon + 1: polygon p's corners are
                                          // corners[cornerStarts[p], cornerStarts[p + 1])
  std::vector<Corner> corners;            // every polygon's corners, polygon after polygon
  std::vector<char> keywords;             // per polygon: 'f', 'l' or 'p'
  std::vector<uint32_t> materials;        // per polygon the `usemtl` in force (in states), or none;
                                          // empty when no polygon has one
  std::vector<uint32_t> smoothing;        // the same for `s`
  std::string lineEnding = "\n";          // ends every line written

  std::string_view textOf(const Span& span) const {
    return std::string_view(text).substr(static_cast<size_t>(span.offset), span.size);
  }
  uint32_t polygonCount() const { return static_cast<uint32_t>(keywords.size()); }
  // Appends `bytes` to `text` as a statement of its own; its span.
  Span keep(std::string_view bytes) {
    const Span span{text.size(), static_cast<uint32_t>(bytes.size())};
    text += bytes;
    return span;
  }
};

}  // namespace tool
