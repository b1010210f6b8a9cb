// PolyPartNamer: the last pass, which writes part names as PART tags.
//
// Each selected polygon whose PART tag is missing or begins with "AutoPart"
// gets "AutoPart" and the five lowest decimal digits of its part number;
// any other tag, a user's name, is kept. Unselected polygons cost no host
// call. The name is built in place and its digits are regenerated only
// when the part number changes.
//
// Needs: every scanned polygon's buffer holds its part number (1 or more);
// polTag takes its own copy of the text.
#pragma once

#include <cstdint>

#include "detection/PolyScanner.h"

class PolyPartNamer final : public PolyScanner {
 public:
  explicit PolyPartNamer(st_MeshEditOp* op);

  // Names the polygon when it qualifies. Throws HostError with polTag's
  // code when the host refuses the tag.
  void scan(const st_EDPolygonInfo* info) override;

  st_MeshEditOp* op;  // the host's edit; not owned
  char nameBuf[14];   // prefix at 0-7, digits of lastPart at 8-12 once lastPart != 0, zero at 13
  uint32_t lastPart;  // part number whose digits nameBuf holds; 0 before the first name
};
