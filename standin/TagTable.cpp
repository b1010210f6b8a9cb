#include "standin/TagTable.h"

#include <cassert>
#include <utility>

namespace standin {

TagTable::TagTable(const TagTable& other) : texts_(other.texts_) {
  // The index must view this table's own texts: it is made when first needed.
}

TagTable& TagTable::operator=(const TagTable& other) {
  if (this != &other) *this = TagTable(other);
  return *this;
}

TagTable::TagTable(TagTable&& other)
    : texts_(std::move(other.texts_)),
      ids_(std::move(other.ids_)),
      indexed_(std::exchange(other.indexed_, 0)) {
  // Moving a deque keeps its entries where they are, so the index stays valid.
  other.texts_.clear();
  other.ids_.clear();
}

TagTable& TagTable::operator=(TagTable&& other) noexcept {
  if (this == &other) return *this;
  texts_ = std::move(other.texts_);
  ids_ = std::move(other.ids_);
  indexed_ = std::exchange(other.indexed_, 0);
  other.texts_.clear();
  other.ids_.clear();
  return *this;
}

int32_t TagTable::intern(std::string_view text) {
  const int32_t found = find(text);
  return found != none ? found : add(text);
}

int32_t TagTable::add(std::string_view text) {
  assert(find(text) == none && "add() takes texts the table does not hold");
  const auto id = static_cast<int32_t>(texts_.size());
  texts_.emplace_back(text);
  return id;
}

void TagTable::append(TagTable&& added) {
  // An empty table takes the other's texts and index whole.
  if (texts_.empty()) {
    *this = std::move(added);
    return;
  }
  // Else each text is moved; the index takes them when a lookup first needs them.
  for (std::string& text : added.texts_) {
    assert(find(text) == none && "append() takes texts the table does not hold");
    texts_.push_back(std::move(text));
  }
  added = TagTable();
}

void TagTable::catchUp() const {
  if (indexed_ == texts_.size()) return;
  ids_.reserve(texts_.size());
  for (; indexed_ < texts_.size(); ++indexed_) {
    ids_.emplace(texts_[indexed_], static_cast<int32_t>(indexed_));
  }
}

int32_t TagTable::find(std::string_view text) const {
  catchUp();
  const auto it = ids_.find(text);
  return it == ids_.end() ? none : it->second;
}

const std::string& TagTable::text(int32_t id) const {
  assert(id >= 0 && id < size() && "tag id out of range");
  return texts_[static_cast<size_t>(id)];
}

}  // namespace standin
