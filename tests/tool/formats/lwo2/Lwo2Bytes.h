// Lwo2Bytes: LWO2 objects written byte by byte in tests, so that each
// fixture reads like its hex dump: chunk by chunk, big-endian numbers.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lwo2bytes {

// Builders of the file's big-endian pieces.
inline std::string u2(uint32_t v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
inline std::string u4(uint32_t v) {
  return u2(v >> 16) + u2(v & 0xFFFF);
}
// A variable-length index: 2 bytes below 0xFF00, else 4 bytes led by 0xFF;
// `longForm` writes 4 bytes whatever the value.
inline std::string vx(uint32_t v, bool longForm = false) {
  return v < 0xFF00 && !longForm ? u2(v) : u4(0xFF000000u | v);
}
inline std::string f4(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return u4(bits);
}
// A zero-terminated name padded to even length.
inline std::string s0(const std::string& text) {
  std::string out = text + '\0';
  if (out.size() & 1) out += '\0';
  return out;
}
inline std::string chunk(const std::string& id, const std::string& body) {
  std::string out = id + u4(static_cast<uint32_t>(body.size())) + body;
  if (body.size() & 1) out += '\0';
  return out;
}
inline std::string form(const std::vector<std::string>& chunks, const std::string& type = "LWO2") {
  std::string body = type;
  for (const std::string& c : chunks) body += c;
  return "FORM" + u4(static_cast<uint32_t>(body.size())) + body;
}
inline std::string tags(const std::vector<std::string>& names) {
  std::string body;
  for (const std::string& name : names) body += s0(name);
  return chunk("TAGS", body);
}
inline std::string layr(uint32_t number) {
  return chunk("LAYR", u2(number) + u2(0) + f4(0) + f4(0) + f4(0) + s0(""));
}
// `count` points at (i, 2i, 3i).
inline std::string pnts(uint32_t count) {
  std::string body;
  for (uint32_t i = 0; i < count; ++i) {
    body += f4(static_cast<float>(i)) + f4(2.0f * i) + f4(3.0f * i);
  }
  return chunk("PNTS", body);
}
inline std::string pols(const std::vector<std::vector<uint32_t>>& polygons,
                        const std::string& type = "FACE") {
  std::string body = type;
  for (const auto& points : polygons) {
    body += u2(static_cast<uint32_t>(points.size()));
    for (uint32_t p : points) body += vx(p);
  }
  return chunk("POLS", body);
}
// PTAG of `type` with (polygon, tag index) entries.
inline std::string ptag(const std::string& type,
                        const std::vector<std::pair<uint32_t, uint32_t>>& map) {
  std::string body = type;
  for (const auto& [polygon, tag] : map) body += vx(polygon) + u2(tag);
  return chunk("PTAG", body);
}

// Two layers, polygons of 3, 2 and 1 points, a user's PART name, an
// earlier automatic name and a polygon without any PART tag:
//
//   layer 1 (LAYR 0)                    layer 2 (LAYR 1), no PART PTAG
//   0-----1                             0-----1
//    \ A /      A "wheel" (user's)       \ D /
//     \ /       B "AutoPart00009"         \ /
//      2-----3  B: the line 2-3            2
//               C: the lone point 4
//   4
//
// TAGS: 0 "Default" (the surface of every polygon), 1 "wheel",
// 2 "AutoPart00009".
inline std::string twoLayers() {
  return form({tags({"Default", "wheel", "AutoPart00009"}), layr(0), pnts(5),
               pols({{0, 1, 2}, {2, 3}, {4}}), ptag("SURF", {{0, 0}, {1, 0}, {2, 0}}),
               ptag("PART", {{0, 1}, {1, 2}}), layr(1), pnts(3), pols({{0, 1, 2}}),
               ptag("SURF", {{0, 0}})});
}

}  // namespace lwo2bytes
