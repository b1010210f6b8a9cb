#include "detection/PolyPartNamer.h"

#include <cstring>

#include "detection/AutomaticName.h"
#include "detection/HostError.h"

PolyPartNamer::PolyPartNamer(st_MeshEditOp* op) : op(op), lastPart(0) {
  std::memcpy(nameBuf, automaticNamePrefix, automaticNamePrefixLength);
  nameBuf[13] = '\0';
}

void PolyPartNamer::scan(const st_EDPolygonInfo* info) {
  if ((info->flags & EDFLAG_SELECTED) == 0) return;
  // A user's name is kept.
  const char* tag = op->polyTag(op->state, info->pol, ED_TAG_PART);
  if (tag != nullptr && !isAutomaticName(tag)) return;
  uint32_t part;
  std::memcpy(&part, info->userData, sizeof part);
  // The five lowest digits, regenerated only when the part changes.
  if (part != lastPart) {
    uint32_t rest = part;
    for (int position = 12; position >= 8; --position) {
      nameBuf[position] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    lastPart = part;
  }
  // A refused tag stops the pass: the edit is half named and must be discarded.
  const EDError error = op->polTag(op->state, info->pol, ED_TAG_PART, nameBuf);
  if (error != EDERR_NONE) throw HostError(error);
}
