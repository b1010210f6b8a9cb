#include "macos/BundleMender.h"

#include "macos/MachOBytes.h"

namespace macos {

namespace {

constexpr uint32_t pageSize = 4096;
constexpr uint32_t indirectLocal = 0x80000000;     // INDIRECT_SYMBOL_LOCAL
constexpr uint32_t indirectAbsolute = 0x40000000;  // INDIRECT_SYMBOL_ABS

// Where the mender's load commands and sections lie in the file; 0 where absent.
struct Layout {
  uint32_t textSegment = 0;      // the __TEXT segment_command
  uint32_t textIndex = 0;        // __TEXT's place among the segments
  uint32_t linkeditSegment = 0;  // the __LINKEDIT segment_command
  uint32_t stubs = 0;            // the section header of __TEXT,__stubs
  uint32_t stubHelper = 0;       // the section header of __TEXT,__stub_helper
  uint32_t dyldInfo = 0;         // LC_DYLD_INFO(_ONLY)
  uint32_t symtab = 0;           // LC_SYMTAB
  uint32_t dysymtab = 0;         // LC_DYSYMTAB
  uint32_t functionStarts = 0;   // LC_FUNCTION_STARTS
  uint32_t dataInCode = 0;       // LC_DATA_IN_CODE
};

void readSegment(MachOBytes& file, uint32_t command, uint32_t index, Layout* layout) {
  const std::string segment = file.name(command + 8);
  if (segment == "__LINKEDIT") layout->linkeditSegment = command;
  if (segment != "__TEXT") return;
  layout->textSegment = command;
  layout->textIndex = index;
  const uint32_t sections = file.u32(command + 48);
  for (uint32_t i = 0; i < sections && file.ok(); ++i) {
    const uint32_t section = command + segmentSize + i * sectionSize;
    const std::string name = file.name(section);
    if (name == "__stubs") layout->stubs = section;
    if (name == "__stub_helper") layout->stubHelper = section;
  }
}

bool readLayout(MachOBytes& file, Layout* layout, std::string* error) {
  if (file.u32(0) != machMagic || file.u32(4) != cpuTypeI386 || file.u32(12) != fileTypeBundle) {
    *error = "not a 32-bit i386 Mach-O bundle";
    return false;
  }
  // Every load command in turn, within the header's count and size.
  const uint32_t count = file.u32(16);
  uint32_t command = headerSize;
  uint32_t segments = 0;
  for (uint32_t i = 0; i < count && file.ok(); ++i) {
    const uint32_t kind = file.u32(command);
    const uint32_t size = file.u32(command + 4);
    if (size < 8 || command + size > headerSize + file.u32(20)) break;
    if (kind == loadSegment) readSegment(file, command, segments++, layout);
    if (kind == loadDyldInfo || kind == loadDyldInfoOnly) layout->dyldInfo = command;
    if (kind == loadSymtab) layout->symtab = command;
    if (kind == loadDysymtab) layout->dysymtab = command;
    if (kind == loadFunctionStarts) layout->functionStarts = command;
    if (kind == loadDataInCode) layout->dataInCode = command;
    command += size;
  }
  if (!file.ok() || layout->textSegment == 0 || layout->linkeditSegment == 0 ||
      layout->dyldInfo == 0 || layout->symtab == 0 || layout->dysymtab == 0) {
    *error = "load commands cut short, or no __TEXT, __LINKEDIT, dyld information or symbols";
    return false;
  }
  return true;
}

// The __TEXT offsets of the stubs' and the stub helper's absolute operands.
bool textOperands(MachOBytes& file, const Layout& layout, std::vector<uint32_t>* offsets,
                  std::string* error) {
  const uint32_t textBase = file.u32(layout.textSegment + 24);
  auto byteAt = [&](uint64_t offset) { return file.data().at(offset); };
  if (layout.stubs != 0) {
    // Each stub is `jmp *slot`: ff 25 and the slot's address.
    const uint32_t address = file.u32(layout.stubs + 32), size = file.u32(layout.stubs + 36);
    const uint32_t offset = file.u32(layout.stubs + 40);
    if (size % 6 != 0 || offset + size > file.data().size()) {
      *error = "__stubs is not a whole number of 6-byte stubs";
      return false;
    }
    for (uint32_t stub = 0; stub < size; stub += 6) {
      if (byteAt(offset + stub) != 0xff || byteAt(offset + stub + 1) != 0x25) {
        *error = "a stub of __stubs is not jmp *slot";
        return false;
      }
      offsets->push_back(address + stub + 2 - textBase);
    }
  }
  if (layout.stubHelper != 0) {
    // Its head is `pushl $cache; jmp *binder`: 68, the cache's address, ff 25, the slot's.
    const uint32_t address = file.u32(layout.stubHelper + 32);
    const uint32_t size = file.u32(layout.stubHelper + 36);
    const uint32_t offset = file.u32(layout.stubHelper + 40);
    if (size < 11 || offset + size > file.data().size() || byteAt(offset) != 0x68 ||
        byteAt(offset + 5) != 0xff || byteAt(offset + 6) != 0x25) {
      *error = "__stub_helper does not begin with pushl $cache; jmp *binder";
      return false;
    }
    offsets->push_back(address + 1 - textBase);
    offsets->push_back(address + 7 - textBase);
  }
  return file.ok();
}

void appendUleb(std::vector<uint8_t>* out, uint32_t value) {
  do {
    uint8_t byte = value & 0x7f;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out->push_back(byte);
  } while (value != 0);
}

// The length of the rebase stream `stream` up to its DONE opcode; false
// when it runs off its end.
bool rebaseLength(const std::vector<uint8_t>& stream, size_t* length) {
  size_t at = 0;
  auto skipUleb = [&] {
    while (at < stream.size() && (stream[at] & 0x80) != 0) ++at;
    ++at;
  };
  while (at < stream.size()) {
    const uint8_t opcode = stream[at] & 0xf0;
    if (opcode == rebaseDone) {
      *length = at;
      return true;
    }
    ++at;
    if (opcode == rebaseSetSegmentAndOffsetUleb || opcode == rebaseAddAddrUleb ||
        opcode == rebaseDoUlebTimes || opcode == rebaseDoAddAddrUleb) {
      skipUleb();
    } else if (opcode == rebaseDoUlebTimesSkippingUleb) {
      skipUleb();
      skipUleb();
    }
  }
  return false;
}

// The linker's rebase stream with one text rebase per operand of `offsets` after it.
bool mendedRebases(const std::vector<uint8_t>& stream, uint32_t textIndex,
                   const std::vector<uint32_t>& offsets, std::vector<uint8_t>* out,
                   std::string* error) {
  size_t length = stream.size();
  if (!stream.empty() && !rebaseLength(stream, &length)) {
    *error = "the rebase stream has no end";
    return false;
  }
  out->assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length));
  out->push_back(rebaseSetTypeImm | rebaseTypeTextAbsolute32);
  for (uint32_t offset : offsets) {
    out->push_back(static_cast<uint8_t>(rebaseSetSegmentAndOffsetUleb | textIndex));
    appendUleb(out, offset);
    out->push_back(rebaseDoImmTimes | 1);
  }
  out->push_back(rebaseDone);
  return true;
}

// The symbol table without its local symbols, their names and the indirect
// table's references to them; false on a stab, which no release carries.
struct Symbols {
  std::vector<uint8_t> table;     // the nlist entries kept
  std::vector<uint8_t> names;     // the string table of the names kept
  std::vector<uint8_t> indirect;  // the indirect table, its indices moved
  uint32_t locals = 0;            // local symbols dropped
  uint32_t defined = 0;           // external symbols defined here, first in `table`
  uint32_t undefined = 0;         // then those imported
};

bool keptSymbols(MachOBytes& file, const Layout& layout, Symbols* out, std::string* error) {
  const uint32_t symbols = file.u32(layout.symtab + 8), count = file.u32(layout.symtab + 12);
  const uint32_t strings = file.u32(layout.symtab + 16), stringSize = file.u32(layout.symtab + 20);
  const uint32_t firstLocal = file.u32(layout.dysymtab + 8);
  out->locals = file.u32(layout.dysymtab + 12);
  out->defined = file.u32(layout.dysymtab + 20);
  out->undefined = file.u32(layout.dysymtab + 28);
  if (firstLocal != 0 || out->locals + out->defined + out->undefined != count ||
      uint64_t{symbols} + uint64_t{count} * nlistSize > file.data().size() ||
      uint64_t{strings} + stringSize > file.data().size()) {
    *error = "the symbol table is not locals, definitions and imports in turn";
    return false;
  }
  out->names = {' ', '\0'};
  for (uint32_t i = out->locals; i < count; ++i) {
    const uint32_t entry = symbols + i * nlistSize;
    const uint32_t name = file.u32(entry);
    if ((file.data()[entry + 4] & symbolStabMask) != 0 || name >= stringSize) {
      *error = "a stab or a symbol whose name lies outside the string table";
      return false;
    }
    const char* text = reinterpret_cast<const char*>(file.data().data() + strings + name);
    const size_t length = strnlen(text, stringSize - name);
    std::vector<uint8_t> kept(file.data().begin() + entry, file.data().begin() + entry + nlistSize);
    const auto at = static_cast<uint32_t>(out->names.size());
    std::memcpy(kept.data(), &at, 4);
    out->table.insert(out->table.end(), kept.begin(), kept.end());
    out->names.insert(out->names.end(), text, text + length);
    out->names.push_back('\0');
  }
  return file.ok();
}

bool movedIndirect(MachOBytes& file, const Layout& layout, Symbols* symbols, std::string* error) {
  const uint32_t offset = file.u32(layout.dysymtab + 56), count = file.u32(layout.dysymtab + 60);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t index = file.u32(offset + uint64_t{i} * 4);
    if ((index & (indirectLocal | indirectAbsolute)) == 0) {
      // A slot of a local symbol becomes the format's local slot, rebased as it is.
      index = index < symbols->locals ? indirectLocal : index - symbols->locals;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(&index);
    symbols->indirect.insert(symbols->indirect.end(), bytes, bytes + 4);
  }
  if (!file.ok()) *error = "the indirect symbol table lies outside the file";
  return file.ok();
}

// A copy of the __LINKEDIT piece at `offset`, `size` bytes; empty when absent.
std::vector<uint8_t> piece(MachOBytes& file, uint32_t offset, uint32_t size) {
  if (size == 0 || uint64_t{offset} + size > file.data().size()) return {};
  return std::vector<uint8_t>(file.data().begin() + offset, file.data().begin() + offset + size);
}

// Appends `bytes` to `linkedit` at a 4-byte boundary and writes its file
// offset and size at `offsetField` and `sizeField` of the file (when not 0).
// An empty piece of the dyld information is at offset 0, as the format marks
// one that is absent; any other keeps its place, as the linker writes it.
void place(MachOBytes& file, std::vector<uint8_t>* linkedit, uint32_t base,
           const std::vector<uint8_t>& bytes, uint32_t offsetField, uint32_t sizeField,
           bool dyldInformation = false) {
  while (linkedit->size() % 4 != 0) linkedit->push_back(0);
  const auto at = static_cast<uint32_t>(base + linkedit->size());
  linkedit->insert(linkedit->end(), bytes.begin(), bytes.end());
  if (offsetField != 0) file.setU32(offsetField, bytes.empty() && dyldInformation ? 0 : at);
  if (sizeField != 0) file.setU32(sizeField, static_cast<uint32_t>(bytes.size()));
}

}  // namespace

bool BundleMender::mend(std::vector<uint8_t>* bundle, std::string* error) {
  MachOBytes file(bundle);
  Layout layout;
  if (!readLayout(file, &layout, error)) return false;
  // Once only: a second pass would rebase the same operands twice.
  for (uint32_t section : {layout.stubs, layout.stubHelper}) {
    if (section != 0 && (file.u32(section + 56) & sectionLocalRelocations) != 0) {
      *error = "already mended: its stubs are flagged S_ATTR_LOC_RELOC";
      return false;
    }
  }
  // The rebases the linker left out.
  std::vector<uint32_t> operands;
  if (!textOperands(file, layout, &operands, error)) return false;
  const uint32_t info = layout.dyldInfo;
  std::vector<uint8_t> rebases;
  if (!mendedRebases(piece(file, file.u32(info + 8), file.u32(info + 12)), layout.textIndex,
                     operands, &rebases, error)) {
    return false;
  }
  // dyld writes into __TEXT only through a section flagged for it.
  for (uint32_t section : {layout.stubs, layout.stubHelper}) {
    if (section != 0) file.setU32(section + 56, file.u32(section + 56) | sectionLocalRelocations);
  }
  Symbols symbols;
  if (!keptSymbols(file, layout, &symbols, error) || !movedIndirect(file, layout, &symbols, error))
    return false;
  // __LINKEDIT written anew, each piece in the linker's order.
  const uint32_t base = file.u32(layout.linkeditSegment + 32);
  std::vector<uint8_t> linkedit;
  place(file, &linkedit, base, rebases, info + 8, info + 12, true);
  for (uint32_t field : {info + 16, info + 24, info + 32, info + 40})
    place(file, &linkedit, base, piece(file, file.u32(field), file.u32(field + 4)), field,
          field + 4, true);
  for (uint32_t command : {layout.functionStarts, layout.dataInCode}) {
    if (command == 0) continue;
    place(file, &linkedit, base, piece(file, file.u32(command + 8), file.u32(command + 12)),
          command + 8, command + 12);
  }
  place(file, &linkedit, base, symbols.table, layout.symtab + 8, 0);
  place(file, &linkedit, base, symbols.indirect, layout.dysymtab + 56, 0);
  place(file, &linkedit, base, symbols.names, layout.symtab + 16, layout.symtab + 20);
  // The symbol counts, the locals gone.
  file.setU32(layout.symtab + 12, symbols.defined + symbols.undefined);
  const uint32_t dysymtab = layout.dysymtab;
  for (uint32_t field : {8u, 12u, 16u}) file.setU32(dysymtab + field, 0);
  file.setU32(dysymtab + 24, symbols.defined);
  if (!file.ok() || base > bundle->size()) {
    *error = "__LINKEDIT lies outside the file";
    return false;
  }
  // The file ends with the new __LINKEDIT, its segment sized to it.
  bundle->resize(base);
  bundle->insert(bundle->end(), linkedit.begin(), linkedit.end());
  const auto size = static_cast<uint32_t>(linkedit.size());
  MachOBytes mended(bundle);
  mended.setU32(layout.linkeditSegment + 28, (size + pageSize - 1) / pageSize * pageSize);
  mended.setU32(layout.linkeditSegment + 36, size);
  return true;
}

}  // namespace macos
