#include "standin/DarwinFrames.h"

#include <cstring>
#include <map>

namespace standin {

namespace {

// The call-frame instructions with their operands (DWARF 4, 6.4.2), and the GNU ones.
enum : uint8_t {
  cfaNop = 0x00,
  cfaAdvanceLoc1 = 0x02,
  cfaAdvanceLoc2 = 0x03,
  cfaAdvanceLoc4 = 0x04,
  cfaOffsetExtended = 0x05,
  cfaRestoreExtended = 0x06,
  cfaUndefined = 0x07,
  cfaSameValue = 0x08,
  cfaRegister = 0x09,
  cfaRememberState = 0x0a,
  cfaRestoreState = 0x0b,
  cfaDefCfa = 0x0c,
  cfaDefCfaRegister = 0x0d,
  cfaDefCfaOffset = 0x0e,
  cfaOffsetExtendedSf = 0x11,
  cfaDefCfaSf = 0x12,
  cfaDefCfaOffsetSf = 0x13,
  cfaValOffset = 0x14,
  cfaValOffsetSf = 0x15,
  cfaGnuArgsSize = 0x2e,
  cfaGnuNegativeOffsetExtended = 0x2f,
};

constexpr uint8_t darwinFramePointer = 4;  // Linux's stack pointer
constexpr uint8_t darwinStackPointer = 5;  // Linux's frame pointer

uint8_t swapped(uint8_t reg) {
  if (reg == darwinFramePointer) return darwinStackPointer;
  if (reg == darwinStackPointer) return darwinFramePointer;
  return reg;
}

// A cursor over one entry's bytes; every read checks the entry's end.
struct Cursor {
  uint8_t* at;   // the next byte
  uint8_t* end;  // one past the entry
  bool ok = true;

  bool skip(size_t count) {
    if (static_cast<size_t>(end - at) < count) ok = false;
    at = ok ? at + count : end;
    return ok;
  }
  uint32_t leb() {
    uint32_t value = 0;
    for (int shift = 0; at < end; shift += 7) {
      const uint8_t byte = *at++;
      if (shift < 32) value |= static_cast<uint32_t>(byte & 0x7f) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    ok = false;
    return 0;
  }
  // A register operand, swapped where it is 4 or 5 (one byte then).
  void reg() {
    if (at < end && (*at == darwinFramePointer || *at == darwinStackPointer)) {
      *at = swapped(*at);
      ++at;
      return;
    }
    leb();
  }
};

// Rewrites the instructions from `cursor` to the entry's end.
bool rewriteInstructions(Cursor cursor, std::string* error) {
  while (cursor.ok && cursor.at < cursor.end) {
    const uint8_t opcode = *cursor.at;
    const uint8_t high = opcode & 0xc0;
    if (high == 0x80 || high == 0xc0) {
      // offset and restore: the register in the low six bits.
      *cursor.at = static_cast<uint8_t>(high | swapped(opcode & 0x3f));
      ++cursor.at;
      if (high == 0x80) cursor.leb();
      continue;
    }
    ++cursor.at;
    if (high == 0x40) continue;  // advance_loc
    switch (opcode) {
      case cfaNop:
      case cfaRememberState:
      case cfaRestoreState:
        break;
      case cfaAdvanceLoc4:
        cursor.skip(4);
        break;
      case cfaAdvanceLoc1:
        cursor.skip(1);
        break;
      case cfaAdvanceLoc2:
        cursor.skip(2);
        break;
      case cfaDefCfaOffset:
      case cfaDefCfaOffsetSf:
      case cfaGnuArgsSize:
        cursor.leb();
        break;
      case cfaRestoreExtended:
      case cfaUndefined:
      case cfaSameValue:
      case cfaDefCfaRegister:
        cursor.reg();
        break;
      case cfaRegister:
        cursor.reg();
        cursor.reg();
        break;
      case cfaOffsetExtended:
      case cfaOffsetExtendedSf:
      case cfaDefCfa:
      case cfaDefCfaSf:
      case cfaValOffset:
      case cfaValOffsetSf:
      case cfaGnuNegativeOffsetExtended:
        cursor.reg();
        cursor.leb();
        break;
      default:
        *error = "call-frame instruction " + std::to_string(opcode) + " cannot be rewritten";
        return false;
    }
  }
  if (!cursor.ok) *error = "a call-frame instruction runs past its entry";
  return cursor.ok;
}

// Skips a CIE's fields up to its instructions; false unless its
// augmentation begins with 'z', as the compilers write it, which gives every
// FDE an augmentation data length too.
bool skipCieHeader(Cursor* cursor) {
  if (!cursor->skip(1)) return false;  // version
  const uint8_t* augmentation = cursor->at;
  while (cursor->at < cursor->end && *cursor->at != 0) ++cursor->at;
  if (!cursor->skip(1)) return false;
  cursor->leb();  // code alignment
  cursor->leb();  // data alignment (as unsigned: only its length matters here)
  cursor->reg();  // return address register
  if (*augmentation != 'z') return false;
  cursor->skip(cursor->leb());
  return cursor->ok;
}

// The encodings that a CIE gives its FDEs' pointers (DW_EH_PE_*).
struct CieEncodings {
  uint8_t start = 0;    // 'R': the FDE's initial location
  uint8_t lsda = 0xff;  // 'L': the FDE's LSDA pointer; 0xff: none
};

constexpr uint8_t encodingOmit = 0xff;
constexpr uint8_t encodingPcRelative = 0x10;

// Moves the 4-byte pointer at `at`, encoded `encoding`, by `delta` when it
// is pc-relative (a null one means none and stays null); false for another
// size, or when the moved pointer cannot reach its target.
bool movePointer(uint8_t* at, uint8_t encoding, int64_t delta) {
  const uint8_t format = encoding & 0x0f;
  if (format != 0x00 && format != 0x03 && format != 0x0b) return false;  // absptr, udata4, sdata4
  if ((encoding & 0x70) != encodingPcRelative) return (encoding & 0x70) == 0;
  int32_t value;
  std::memcpy(&value, at, 4);
  if (value == 0) return true;
  const int64_t moved = value + delta;
  // In a 32-bit address space every distance wraps round to one that reaches.
  if (sizeof(void*) > 4 && (moved > INT32_MAX || moved < INT32_MIN)) return false;
  const auto word = static_cast<uint32_t>(moved);
  std::memcpy(at, &word, 4);
  return true;
}

// Reads a CIE's augmentation up to its instructions, moving its personality pointer.
bool moveCie(Cursor cursor, int64_t delta, CieEncodings* encodings, std::string* error) {
  *error = "a CIE's augmentation cannot be read";
  if (!cursor.skip(1)) return false;
  const auto* augmentation = reinterpret_cast<const char*>(cursor.at);
  while (cursor.at < cursor.end && *cursor.at != 0) ++cursor.at;
  if (!cursor.skip(1) || *augmentation != 'z') return false;
  cursor.leb();
  cursor.leb();
  cursor.leb();
  cursor.leb();  // code and data alignment, return register, augmentation length
  for (const char* c = augmentation + 1; *c != '\0' && cursor.ok; ++c) {
    if (*c == 'S') continue;
    if (cursor.at >= cursor.end) return false;
    const uint8_t encoding = *cursor.at++;
    if (*c == 'R') encodings->start = encoding;
    if (*c == 'L') encodings->lsda = encoding;
    if (*c == 'P') {
      if (cursor.end - cursor.at < 4 || !movePointer(cursor.at, encoding, delta)) return false;
      cursor.skip(4);
    } else if (*c != 'R' && *c != 'L') {
      return false;
    }
  }
  return cursor.ok;
}

// Moves an FDE's start and LSDA pointers, as its CIE encodes them.
bool moveFde(Cursor cursor, const CieEncodings& encodings, int64_t delta, std::string* error) {
  *error = "an FDE's pointers cannot be moved";
  if (cursor.end - cursor.at < 8 || !movePointer(cursor.at, encodings.start, delta)) return false;
  cursor.skip(8);
  const uint32_t length = cursor.leb();
  if (encodings.lsda == encodingOmit || !cursor.ok) return cursor.ok;
  return length >= 4 && cursor.end - cursor.at >= 4 &&
         movePointer(cursor.at, encodings.lsda, delta);
}

}  // namespace

bool DarwinFrames::copyForLinux(const uint8_t* frames, size_t size, uint8_t* copy,
                                std::string* error) {
  // The copy, with its terminator, in Linux's registers.
  std::memcpy(copy, frames, size);
  std::memset(copy + size, 0, 4);
  if (!toLinuxRegisters(copy, size, error)) return false;
  const int64_t delta = reinterpret_cast<intptr_t>(frames) - reinterpret_cast<intptr_t>(copy);
  // Each entry's pointers, an FDE's as its CIE encodes them.
  std::map<size_t, CieEncodings> cies;
  uint8_t* bytes = copy;
  for (size_t offset = 0; offset + 4 <= size;) {
    uint32_t length, id;
    std::memcpy(&length, bytes + offset, 4);
    if (length == 0) break;
    std::memcpy(&id, bytes + offset + 4, 4);
    const Cursor cursor{bytes + offset + 8, bytes + offset + 4 + length};
    const auto cie = cies.find(offset + 4 - id);
    if (id != 0 && cie == cies.end()) {
      *error = "an FDE whose CIE is not among the tables before it";
      return false;
    }
    if (!(id == 0 ? moveCie(cursor, delta, &cies[offset], error)
                  : moveFde(cursor, cie->second, delta, error))) {
      return false;
    }
    offset += 4 + length;
  }
  return true;
}

bool DarwinFrames::toLinuxRegisters(uint8_t* frames, size_t size, std::string* error) {
  size_t offset = 0;
  while (offset + 4 <= size) {
    uint32_t length;
    std::memcpy(&length, frames + offset, 4);
    if (length == 0) break;  // the terminator
    if (length == 0xffffffff || length > size - offset - 4 || length < 4) {
      *error = "an unwind entry's length runs past the tables";
      return false;
    }
    Cursor cursor{frames + offset + 8, frames + offset + 4 + length};
    uint32_t cieId;
    std::memcpy(&cieId, frames + offset + 4, 4);
    // A CIE's header, or an FDE's two 4-byte pointers and its augmentation data.
    const bool headerOk =
        cieId == 0 ? skipCieHeader(&cursor) : (cursor.skip(8) && cursor.skip(cursor.leb()));
    if (!headerOk || !rewriteInstructions(cursor, error)) {
      if (!headerOk) *error = "an unwind entry's header runs past its end";
      return false;
    }
    offset += 4 + length;
  }
  return true;
}

}  // namespace standin
