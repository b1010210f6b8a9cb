#include "standin/EditTags.h"

#include <cassert>
#include <cstring>
#include <new>
#include <utility>

namespace standin {

EditTags::EditTags(Mesh& mesh) : mesh_(mesh), shortTexts_(mesh.polygonCount()) {}

void EditTags::open() {
  base_ = mesh_.tags().size();
  added_ = TagTable();
  std::vector<int32_t>().swap(ids_);
  shortTexts_.clear();
  lastId_ = TagTable::none;
  lastText_.clear();
}

const char* EditTags::text(uint32_t polygon) const {
  const int32_t id = ids_.empty() ? mesh_.tagId(polygon) : ids_[polygon];
  return id == TagTable::none ? nullptr : textOf(id).c_str();
}

void EditTags::set(uint32_t polygon, const char* text) {
  // Runs of one name are the common case: skip the table lookup for them.
  int32_t id = lastId_;
  if (id == TagTable::none || std::strcmp(lastText_.c_str(), text) != 0) {
    try {
      id = idOf(text);
      lastText_ = text;
    } catch (const std::bad_alloc&) {
      lastId_ = TagTable::none;
      throw;
    }
    lastId_ = id;
  }
  // The edit's copy of the ids, at its first change.
  if (ids_.empty()) ids_ = mesh_.tagIds();
  ids_[polygon] = id;
}

void EditTags::commit() {
  // The edit's new texts, moved whole behind the mesh's own, keep their ids.
  assert(mesh_.tags().size() == base_ && "the mesh's texts did not change during the edit");
  mesh_.tags().append(std::move(added_));
  if (ids_.empty()) return;
  mesh_.swapTagIds(&ids_);
  std::vector<int32_t>().swap(ids_);
}

int32_t EditTags::idOf(const char* text) {
  // Short texts: a few compares in the cache settle most calls.
  const ShortTextCache::Probe probe = shortTexts_.find(text, std::strlen(text));
  if (probe.id != ShortTextCache::none) return probe.id;
  // The tables; a short text then takes the free slot its probe found, if any.
  // A short text with a free slot on its probe is in neither the cache nor the
  // edit's table (every short text the edit added took a slot, or found none
  // free, and slots are never freed during an edit): it is added unsought.
  int32_t id = base_ == 0 ? TagTable::none : mesh_.tags().find(text);
  if (id == TagTable::none) id = base_ + (probe.open ? added_.add(text) : added_.intern(text));
  if (probe.open) shortTexts_.put(probe, id);
  return id;
}

const std::string& EditTags::textOf(int32_t id) const {
  return id < base_ ? mesh_.tags().text(id) : added_.text(id - base_);
}

}  // namespace standin
