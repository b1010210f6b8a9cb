// ShortTextCache: the tag ids of short texts, found without a string lookup.
//
// polTag is called once per named polygon with a handful of distinct texts,
// most of them short (the plug-in's are 13 characters). A text of fewer than
// 16 characters, zero-padded, is two 64-bit words; an open-addressed table of
// such words settles most lookups with a few compares. It only remembers what
// it was told (put): an id it returns is one that was put for the same text.
// The table is made on first use, so edits that set no tag pay nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace standin {

class ShortTextCache {
 public:
  static constexpr int32_t none = -1;  // no id: an empty slot, or a text not found

  // The outcome of a lookup: the text's id, or where its id may go.
  struct Probe {
    int32_t id = none;           // the id put for this text, or none
    size_t slot = 0;             // when `open`: the free slot the text's id may take
    bool open = false;           // a free slot lies on the text's probe
    uint64_t words[2] = {0, 0};  // the text's bytes, zero-padded (short texts only)
  };

  // A cache sized for about `polygons` distinct texts, twice over, within
  // 2^8 to 2^maxBits slots.
  explicit ShortTextCache(uint32_t polygons = 0);

  // Looks `text` (`length` characters) up. Texts of 16 characters or more are
  // never held: their probe finds neither an id nor a free slot.
  Probe find(const char* text, size_t length);
  // Remembers `id` for the text of `probe`, in the free slot its lookup found.
  void put(const Probe& probe, int32_t id);
  // Forgets every text; cheap when nothing was put since the last clear.
  void clear();

 private:
  struct Slot {
    uint64_t words[2];  // the text's bytes, zero-padded
    int32_t id;         // its id; none for an empty slot
  };
  static constexpr int maxBits = 18;  // the table holds at most 2^18 slots
  static constexpr int probes = 8;    // slots tried from a text's own before giving up

  std::vector<Slot> slots_;  // 2^bits_ slots once used, else empty
  int bits_ = 8;             // about twice the polygon count, 8 to maxBits
  bool used_ = false;        // some slot is filled
};

}  // namespace standin
