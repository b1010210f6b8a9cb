#include "standin/TagTable.h"

#include <cassert>

namespace standin {

TagTable::TagTable(const TagTable& other) : texts_(other.texts_) {
  // The keys must view this table's own texts.
  ids_.reserve(texts_.size());
  for (size_t id = 0; id < texts_.size(); ++id) ids_.emplace(texts_[id], static_cast<int32_t>(id));
}

TagTable& TagTable::operator=(const TagTable& other) {
  if (this != &other) *this = TagTable(other);
  return *this;
}

int32_t TagTable::intern(std::string_view text) {
  const int32_t found = find(text);
  if (found != none) return found;
  const auto id = static_cast<int32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(texts_.back(), id);
  return id;
}

int32_t TagTable::find(std::string_view text) const {
  const auto it = ids_.find(text);
  return it == ids_.end() ? none : it->second;
}

const std::string& TagTable::text(int32_t id) const {
  assert(id >= 0 && id < size() && "tag id out of range");
  return texts_[static_cast<size_t>(id)];
}

}  // namespace standin
