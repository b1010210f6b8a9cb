// TagTable: the distinct tag texts of a mesh, each stored once.
//
// Meshes of millions of polygons carry a handful of distinct tag texts, so
// polygons hold a small id into this table instead of a string each.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace standin {

class TagTable {
 public:
  static constexpr int32_t none = -1;  // the id of "no tag"

  TagTable() = default;
  TagTable(const TagTable& other);
  TagTable& operator=(const TagTable& other);
  TagTable(TagTable&& other) noexcept = default;
  TagTable& operator=(TagTable&& other) noexcept = default;

  // The id of `text`, added if new. Ids are dense from 0 in order of first use.
  int32_t intern(std::string_view text);
  // The id of `text`, or none when the table does not hold it.
  int32_t find(std::string_view text) const;
  // The text of an id below size(); the reference and its characters stay
  // valid for the table's lifetime, whatever is added later.
  const std::string& text(int32_t id) const;
  int32_t size() const { return static_cast<int32_t>(texts_.size()); }

 private:
  std::deque<std::string> texts_;                      // id -> text; entries never move
  std::unordered_map<std::string_view, int32_t> ids_;  // views of texts_ entries -> their id
};

}  // namespace standin
