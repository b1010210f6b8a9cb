// EditTags: the PART tags of the polygons as an open edit sees them.
//
// The edit starts from the mesh's tags and sees its own changes at once;
// the mesh sees none of them until commit(). The edit's own copy of the
// polygons' tag ids is made at its first change, not before (an edit reads
// the mesh's until then), and let go once the mesh has it: a plug-in that
// names its parts last holds its lists without it. Texts the edit sets are
// interned once, in the edit's own table, which commit() appends to the
// mesh's table whole (the ids the edit gave them stay right); the ids of
// short texts come from a ShortTextCache, and a run of polygons given one
// text costs one compare each. The mesh's polygons must not change while
// an edit is open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standin/Mesh.h"
#include "standin/ShortTextCache.h"
#include "standin/TagTable.h"

namespace standin {

class EditTags {
 public:
  // For edits of `mesh`, whose table must not change while an edit is open.
  explicit EditTags(Mesh& mesh);

  // Starts an edit from the mesh's tags.
  void open();
  // The polygon's text in the edit, or null when it has none; valid until
  // the next set() or open().
  const char* text(uint32_t polygon) const;
  // Gives the polygon `text` in the edit. May throw std::bad_alloc; the
  // polygon's tag is then unchanged.
  void set(uint32_t polygon, const char* text);
  // Hands the edit's tags to the mesh. May throw std::bad_alloc; the mesh
  // then keeps its own tags.
  void commit();

 private:
  // The edit's id of `text`, added to added_ when neither table holds it.
  int32_t idOf(const char* text);
  const std::string& textOf(int32_t id) const;

  Mesh& mesh_;
  int32_t base_ = 0;                 // the mesh's tag count at open(); ids from it are added_'s
  TagTable added_;                   // texts the edit set that the mesh's table lacks
  std::vector<int32_t> ids_;         // empty until the first set(), then per polygon the
                                     // edit's tag id (or TagTable::none)
  int32_t lastId_ = TagTable::none;  // id of the text set last (a cache)
  std::string lastText_;             // that text, when lastId_ is not none
  ShortTextCache shortTexts_;        // ids of the short texts of the open edit
};

}  // namespace standin
