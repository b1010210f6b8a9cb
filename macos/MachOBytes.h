// MachOBytes: the few records and values of the Mach-O format that the bundle's
// tools read and write, for 32-bit little-endian files (i386), as the
// format publishes them, and a bounds-checked view of a file's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace macos {

constexpr uint32_t machMagic = 0xfeedface;  // MH_MAGIC: 32-bit, this byte order
constexpr uint32_t cpuTypeI386 = 7;
constexpr uint32_t fileTypeBundle = 8;  // MH_BUNDLE
constexpr uint32_t headerSize = 28;     // mach_header

constexpr uint32_t loadSegment = 0x1;              // LC_SEGMENT
constexpr uint32_t loadSymtab = 0x2;               // LC_SYMTAB
constexpr uint32_t loadDysymtab = 0xb;             // LC_DYSYMTAB
constexpr uint32_t loadDyldInfo = 0x22;            // LC_DYLD_INFO
constexpr uint32_t loadDyldInfoOnly = 0x80000022;  // LC_DYLD_INFO_ONLY
constexpr uint32_t loadFunctionStarts = 0x26;      // LC_FUNCTION_STARTS
constexpr uint32_t loadDataInCode = 0x29;          // LC_DATA_IN_CODE

constexpr uint32_t segmentSize = 56;                 // segment_command
constexpr uint32_t sectionSize = 68;                 // section
constexpr uint32_t nlistSize = 12;                   // nlist
constexpr uint32_t sectionLocalRelocations = 0x100;  // S_ATTR_LOC_RELOC
constexpr uint8_t symbolStabMask = 0xe0;             // N_STAB
constexpr uint8_t symbolExternal = 0x01;             // N_EXT

constexpr uint8_t rebaseDone = 0x00;
constexpr uint8_t rebaseSetTypeImm = 0x10;
constexpr uint8_t rebaseSetSegmentAndOffsetUleb = 0x20;
constexpr uint8_t rebaseAddAddrUleb = 0x30;
constexpr uint8_t rebaseAddAddrImmScaled = 0x40;
constexpr uint8_t rebaseDoImmTimes = 0x50;
constexpr uint8_t rebaseDoUlebTimes = 0x60;
constexpr uint8_t rebaseDoAddAddrUleb = 0x70;
constexpr uint8_t rebaseDoUlebTimesSkippingUleb = 0x80;
constexpr uint8_t rebaseTypeTextAbsolute32 = 2;

// A file's bytes read and written as little-endian words; every access
// checks its bounds and returns false (or 0 with ok() false) past the end.
class MachOBytes {
 public:
  explicit MachOBytes(std::vector<uint8_t>* data) : data_(data) {}

  uint32_t u32(uint64_t offset) {
    if (offset + 4 > data_->size()) return fail();
    uint32_t value;
    std::memcpy(&value, data_->data() + offset, 4);
    return value;
  }
  void setU32(uint64_t offset, uint32_t value) {
    if (offset + 4 > data_->size()) {
      fail();
      return;
    }
    std::memcpy(data_->data() + offset, &value, 4);
  }
  // The 16-byte name field at `offset`, without its padding.
  std::string name(uint64_t offset) {
    if (offset + 16 > data_->size()) {
      fail();
      return {};
    }
    const char* text = reinterpret_cast<const char*>(data_->data() + offset);
    return std::string(text, strnlen(text, 16));
  }
  bool ok() const { return ok_; }
  std::vector<uint8_t>& data() { return *data_; }

 private:
  uint32_t fail() {
    ok_ = false;
    return 0;
  }
  std::vector<uint8_t>* data_;  // not owned; outlives this view
  bool ok_ = true;              // false once an access fell outside data_
};

}  // namespace macos
