#include "standin/TagTable.h"

#include <cassert>

namespace standin {

int32_t TagTable::intern(std::string_view text) {
  const int32_t found = find(text);
  if (found != none) return found;
  const auto id = static_cast<int32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(texts_.back(), id);
  return id;
}

int32_t TagTable::find(std::string_view text) const {
  const auto it = ids_.find(std::string(text));
  return it == ids_.end() ? none : it->second;
}

const std::string& TagTable::text(int32_t id) const {
  assert(id >= 0 && id < size() && "tag id out of range");
  return texts_[static_cast<size_t>(id)];
}

}  // namespace standin
