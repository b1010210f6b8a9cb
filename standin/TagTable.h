// TagTable: the distinct tag texts of a mesh, each stored once.
//
// Meshes of millions of polygons carry a handful of distinct tag texts, so
// polygons hold a small id into this table instead of a string each. A run
// of the plug-in can add a hundred thousand names, so adding costs no
// lookup: texts are indexed for find() lazily, the first time a lookup
// needs them, and a whole table of new texts is appended without one. As
// lookups may index, a table serves one thread at a time, readers included,
// unless indexForReaders() came after the last change.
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
  // May throw std::bad_alloc: a deque moved into a new one takes a map of
  // its own first, so that the moved-from stays usable.
  TagTable(TagTable&& other);
  TagTable& operator=(TagTable&& other) noexcept;

  // The id of `text`, added if new. Ids are dense from 0 in order of first use.
  int32_t intern(std::string_view text);
  // Adds `text`, which the table must not hold yet, without looking for it; returns its id.
  int32_t add(std::string_view text);
  // Moves every text of `added` (none of which this table holds) to its end,
  // in order: the text of id k there gets id size() + k here. `added` is
  // left empty.
  void append(TagTable&& added);
  // The id of `text`, or none when the table does not hold it.
  int32_t find(std::string_view text) const;
  // Indexes every text now, so that find() changes nothing until the table
  // grows: until then any number of threads may call find() at once.
  void indexForReaders() const { catchUp(); }
  // The text of an id below size(); the reference and its characters stay
  // valid for the table's lifetime, whatever is added later.
  const std::string& text(int32_t id) const;
  int32_t size() const { return static_cast<int32_t>(texts_.size()); }

 private:
  // Adds the texts not yet indexed to ids_.
  void catchUp() const;

  std::deque<std::string> texts_;  // id -> text; entries never move
  mutable std::unordered_map<std::string_view, int32_t>
      ids_;                     // views of texts_[0, indexed_) -> their id
  mutable size_t indexed_ = 0;  // texts_ entries in ids_, a prefix; <= texts_.size()
};

}  // namespace standin
