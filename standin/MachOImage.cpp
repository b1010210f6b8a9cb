#include "standin/MachOImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "standin/DarwinFrames.h"
#include "standin/DarwinImports.h"

#if defined(__linux__) && defined(__i386__)
#include <sys/mman.h>
#define AUTOPARTS_MACHO_RUNS 1
// The unwinder's registration of tables it cannot find through the program headers.
extern "C" void __register_frame(void* begin);
extern "C" void __deregister_frame(void* begin);
#endif

namespace standin {

namespace {

constexpr uint32_t machMagic = 0xfeedface;
constexpr uint32_t cpuTypeI386 = 7;
constexpr uint32_t fileTypeBundle = 8;
constexpr uint32_t headerSize = 28;
constexpr uint32_t loadSegment = 0x1, loadLoadDylib = 0xc;
constexpr uint32_t loadDyldInfo = 0x22, loadDyldInfoOnly = 0x80000022;
constexpr uint32_t requiredByDyld = 0x80000000;  // LC_REQ_DYLD
constexpr uint32_t pageSize = 4096;
constexpr uint32_t largestImage = 256u << 20;  // no bundle of this module comes near
constexpr uint32_t protectionWrite = 2;
constexpr uint32_t sectionLocalRelocations = 0x100;  // S_ATTR_LOC_RELOC

struct Section {
  std::string name;
  uint32_t address = 0, size = 0, flags = 0;
};

struct Segment {
  std::string name;
  uint32_t vmaddr = 0, vmsize = 0, fileoff = 0, filesize = 0, initprot = 0;
  std::vector<Section> sections;
};

// What the load commands say; `dylibs` in order, ordinal 1 first.
struct Commands {
  std::vector<Segment> segments;
  std::vector<std::string> dylibs;
  uint32_t info[10] = {};  // LC_DYLD_INFO's five offset and size pairs
  bool hasInfo = false;
};

// The file's bytes, read with bounds: a read past the end sets ok to false.
struct FileView {
  const std::vector<uint8_t>& bytes;
  bool ok = true;

  uint32_t u32(uint64_t offset) {
    if (offset + 4 > bytes.size()) {
      ok = false;
      return 0;
    }
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
  }
  std::string name(uint64_t offset) {
    if (offset + 16 > bytes.size()) {
      ok = false;
      return {};
    }
    const char* text = reinterpret_cast<const char*>(bytes.data() + offset);
    return std::string(text, strnlen(text, 16));
  }
};

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

bool readSegment(FileView& file, uint32_t command, Commands* commands, std::string* error) {
  Segment segment;
  segment.name = file.name(command + 8);
  segment.vmaddr = file.u32(command + 24);
  segment.vmsize = file.u32(command + 28);
  segment.fileoff = file.u32(command + 32);
  segment.filesize = file.u32(command + 36);
  segment.initprot = file.u32(command + 44);
  const uint32_t sections = file.u32(command + 48);
  if (sections > (file.u32(command + 4) - 56) / 68) {
    *error = "segment " + segment.name + " has more sections than its command holds";
    return false;
  }
  for (uint32_t i = 0; i < sections && file.ok; ++i) {
    const uint32_t at = command + 56 + i * 68;
    segment.sections.push_back(
        {file.name(at), file.u32(at + 32), file.u32(at + 36), file.u32(at + 56)});
  }
  commands->segments.push_back(segment);
  return true;
}

bool readCommand(FileView& file, uint32_t command, Commands* commands, std::string* error) {
  const uint32_t kind = file.u32(command), size = file.u32(command + 4);
  if (kind == loadSegment) return readSegment(file, command, commands, error);
  if (kind == loadDyldInfo || kind == loadDyldInfoOnly) {
    for (uint32_t i = 0; i < 10; ++i) commands->info[i] = file.u32(command + 8 + 4 * i);
    commands->hasInfo = true;
  }
  if (kind == loadLoadDylib) {
    const uint32_t name = file.u32(command + 8);
    if (name >= size) {
      *error = "a library's name lies outside its load command";
      return false;
    }
    const char* text = reinterpret_cast<const char*>(file.bytes.data() + command + name);
    commands->dylibs.emplace_back(text, strnlen(text, size - name));
  }
  return true;
}

// The fewest bytes a load command of `kind` holds: its fields that are read here.
uint32_t shortestCommand(uint32_t kind) {
  if (kind == loadSegment) return 56;
  if (kind == loadDyldInfo || kind == loadDyldInfoOnly) return 48;
  if (kind == loadLoadDylib) return 24;
  return 8;
}

bool readCommands(const std::vector<uint8_t>& bytes, Commands* commands, std::string* error) {
  FileView file{bytes};
  if (bytes.size() < headerSize || file.u32(0) != machMagic) {
    *error = "not a 32-bit Mach-O file, or cut short in its header";
    return false;
  }
  if (file.u32(4) != cpuTypeI386) {
    *error = "built for CPU type " + std::to_string(file.u32(4)) + ", not i386 (7)";
    return false;
  }
  if (file.u32(12) != fileTypeBundle) {
    *error = "file type " + std::to_string(file.u32(12)) + ", not a bundle (8)";
    return false;
  }
  const uint32_t count = file.u32(16), end = headerSize + file.u32(20);
  if (end > bytes.size() || end < headerSize) {
    *error = "the load commands run past the end of the file";
    return false;
  }
  uint32_t command = headerSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = file.u32(command + 4);
    if (size < 8 || size > end - command) {
      *error = "load command " + std::to_string(i) + " runs past the commands' end";
      return false;
    }
    if (size < shortestCommand(file.u32(command))) {
      *error = "load command " + std::to_string(i) + " is too short for its kind";
      return false;
    }
    // dyld refuses a command it must understand (LC_REQ_DYLD) and does not;
    // of those, this host reads the dyld information alone (a weak, upward or
    // re-exported library would also number the imports' libraries).
    if ((file.u32(command) & requiredByDyld) != 0 && file.u32(command) != loadDyldInfoOnly) {
      *error = "load command " + std::to_string(i) + " (" + hex(file.u32(command)) +
               ") is one dyld must understand, which this host does not";
      return false;
    }
    if (!readCommand(file, command, commands, error)) return false;
    command += size;
  }
  if (!file.ok || !commands->hasInfo) {
    *error = file.ok ? "no dyld information (LC_DYLD_INFO)" : "a load command is cut short";
    return false;
  }
  return true;
}

// False, with `*error` set, when two segments that are mapped share a page.
bool checkOverlaps(const std::vector<Segment>& segments, std::string* error) {
  for (size_t i = 0; i < segments.size(); ++i) {
    for (size_t j = i + 1; j < segments.size(); ++j) {
      const Segment &a = segments[i], &b = segments[j];
      if (a.vmsize == 0 || b.vmsize == 0) continue;
      // Each segment's pages end where its last byte's page ends (vmaddrs are page-aligned).
      const uint64_t aEnd = (uint64_t{a.vmaddr} + a.vmsize + pageSize - 1) / pageSize * pageSize;
      const uint64_t bEnd = (uint64_t{b.vmaddr} + b.vmsize + pageSize - 1) / pageSize * pageSize;
      if (a.vmaddr < bEnd && b.vmaddr < aEnd) {
        *error = "segments " + a.name + " and " + b.name + " overlap";
        return false;
      }
    }
  }
  return true;
}

// The segments' bounds: page-aligned, inside the file and one span of
// addresses no larger than largestImage. Sets `*lowest` and `*span`.
bool checkSegments(const Commands& commands, size_t fileSize, uint32_t* lowest, uint32_t* span,
                   std::string* error) {
  uint64_t low = UINT64_MAX, high = 0;
  for (const Segment& segment : commands.segments) {
    if (segment.vmaddr % pageSize != 0 || uint64_t{segment.fileoff} + segment.filesize > fileSize ||
        segment.filesize > segment.vmsize) {
      *error = "segment " + segment.name + " is not page-aligned or lies outside the file";
      return false;
    }
    for (const Section& section : segment.sections) {
      if (section.address < segment.vmaddr ||
          uint64_t{section.address} + section.size > uint64_t{segment.vmaddr} + segment.vmsize) {
        *error = "section " + section.name + " lies outside its segment " + segment.name;
        return false;
      }
    }
    if (segment.vmsize == 0) continue;
    low = std::min<uint64_t>(low, segment.vmaddr);
    high = std::max<uint64_t>(high, uint64_t{segment.vmaddr} + segment.vmsize);
  }
  if (low >= high || high - low > largestImage) {
    *error = "no segment to map, or segments spread over more than 256 MB";
    return false;
  }
  if (!checkOverlaps(commands.segments, error)) return false;
  *lowest = static_cast<uint32_t>(low);
  *span = static_cast<uint32_t>((high - low + pageSize - 1) / pageSize * pageSize);
  return true;
}

// The image as mapped: where each segment lies, and what may be written in it.
struct Mapping {
  const Commands& commands;
  uint8_t* base;    // the lowest address of the image
  uint32_t lowest;  // its vmaddr

  // The 4 bytes at `offset` into segment `index`, or null with `*error` set
  // when they lie outside it, or in read-only text no flagged section holds.
  uint8_t* word(uint32_t index, uint64_t offset, const char* what, std::string* error) const {
    if (index >= commands.segments.size() || offset >= commands.segments[index].vmsize ||
        commands.segments[index].vmsize - offset < 4) {
      *error = std::string(what) + " at segment " + std::to_string(index) + " offset " +
               hex(static_cast<uint32_t>(offset)) + " lies outside every segment";
      return nullptr;
    }
    const Segment& segment = commands.segments[index];
    const uint32_t address = segment.vmaddr + static_cast<uint32_t>(offset);
    if ((segment.initprot & protectionWrite) == 0 && !flagged(segment, address)) {
      *error = std::string(what) + " at " + hex(address) + " in read-only " + segment.name +
               " lies in no section flagged S_ATTR_LOC_RELOC";
      return nullptr;
    }
    return base + (address - lowest);
  }
  static bool flagged(const Segment& segment, uint32_t address) {
    for (const Section& section : segment.sections) {
      if ((section.flags & sectionLocalRelocations) != 0 && address >= section.address &&
          address + 4 <= section.address + section.size) {
        return true;
      }
    }
    return false;
  }
};

// `offset` moved on by `by`; past 2^32, where no segment reaches, it stays
// at UINT64_MAX rather than wrap round into the image.
uint64_t advanced(uint64_t offset, uint64_t by) {
  return offset > UINT32_MAX || by > UINT32_MAX ? UINT64_MAX : offset + by;
}

// A cursor over an opcode stream of the dyld information.
struct Stream {
  const uint8_t* at;
  const uint8_t* end;
  bool ok = true;
  bool wide = false;  // a number read had bits past the 64th, which dyld refuses

  uint64_t uleb() {
    uint64_t value = 0;
    for (int shift = 0; at < end; shift += 7) {
      const uint8_t byte = *at++;
      const uint64_t bits = byte & 0x7f;
      if (shift < 64) value |= bits << shift;
      if (bits != 0 && (shift >= 64 || (bits << shift) >> shift != bits)) wide = true;
      if ((byte & 0x80) == 0) return wide ? (ok = false, 0) : value;
    }
    ok = false;
    return 0;
  }
  int64_t sleb() {
    int64_t value = 0;
    int shift = 0;
    uint8_t byte = 0x80;
    while (at < end && (byte & 0x80) != 0) {
      byte = *at++;
      if (shift < 64) value |= static_cast<int64_t>(byte & 0x7f) << shift;
      shift += 7;
    }
    if ((byte & 0x80) != 0) ok = false;
    if (shift < 64 && (byte & 0x40) != 0) value |= -(int64_t{1} << shift);
    return value;
  }
};

// What more a stream that failed tells: a number too wide, or nothing.
std::string overflow(const Stream& stream) {
  return stream.wide ? " or holds a number past 64 bits" : "";
}

// The stream of `size` bytes at `offset` of the file, or false when it lies outside.
bool streamAt(const std::vector<uint8_t>& bytes, uint32_t offset, uint32_t size, Stream* stream) {
  if (uint64_t{offset} + size > bytes.size()) return false;
  *stream = Stream{bytes.data() + offset, bytes.data() + offset + size};
  return true;
}

bool applyRebases(const Mapping& image, Stream stream, std::string* error) {
  const uint32_t slide =
      static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.base)) - image.lowest;
  uint32_t segment = UINT32_MAX;
  uint64_t offset = 0;
  auto rebase = [&](uint64_t count, uint64_t step) {
    for (uint64_t i = 0; i < count; ++i, offset = advanced(advanced(offset, step), 4)) {
      uint8_t* word = image.word(segment, offset, "a rebase", error);
      if (word == nullptr) return false;
      uint32_t value;
      std::memcpy(&value, word, 4);
      value += slide;
      std::memcpy(word, &value, 4);
    }
    return true;
  };
  while (stream.ok && stream.at < stream.end) {
    const uint8_t opcode = *stream.at & 0xf0, immediate = *stream.at & 0x0f;
    ++stream.at;
    bool ok = true;
    if (opcode == 0x00) return true;  // done
    if (opcode == 0x10) {
      if (immediate < 1 || immediate > 2) ok = false;  // a pointer or a text word, not pc-relative
    } else if (opcode == 0x20) {
      segment = immediate;
      offset = stream.uleb();
    } else if (opcode == 0x30) {
      offset = advanced(offset, stream.uleb());
    } else if (opcode == 0x40) {
      offset = advanced(offset, immediate * 4u);
    } else if (opcode == 0x50) {
      ok = rebase(immediate, 0);
    } else if (opcode == 0x60) {
      ok = rebase(stream.uleb(), 0);
    } else if (opcode == 0x70) {
      ok = rebase(1, stream.uleb());
    } else if (opcode == 0x80) {
      const uint64_t count = stream.uleb();
      ok = rebase(count, stream.uleb());
    } else {
      ok = false;
    }
    if (!ok) {
      if (error->empty()) *error = "the rebase information holds an opcode dyld would refuse";
      return false;
    }
  }
  if (!stream.ok) *error = "the rebase information is cut short" + overflow(stream);
  return stream.ok;
}

// The state of a bind stream: the import being bound and where.
struct Binding {
  uint64_t ordinal = 0;
  std::string name;
  int64_t addend = 0;
  uint32_t segment = UINT32_MAX;
  uint64_t offset = 0;
};

// This process's stand-in for the import of `binding`, or null with `*error` set.
void* importAddress(const Mapping& image, const Binding& binding, std::string* error) {
  const std::vector<std::string>& dylibs = image.commands.dylibs;
  if (binding.ordinal < 1 || binding.ordinal > dylibs.size()) {
    *error = "imports " + binding.name + " from library " + std::to_string(binding.ordinal) +
             ", which the load commands do not name";
    return nullptr;
  }
  const std::string& library = dylibs[binding.ordinal - 1];
  void* target = DarwinImports::address(library, binding.name);
  if (target == nullptr) {
    *error =
        "imports " + binding.name + " from " + library + ", which this host cannot stand in for";
  }
  return target;
}

// Writes the import of `binding` into `count` words, `step` bytes apart
// past each, from its offset on; the offset is left past the last.
bool bindWords(const Mapping& image, Binding* binding, uint64_t count, uint64_t step,
               std::string* error) {
  void* target = count == 0 ? nullptr : importAddress(image, *binding, error);
  if (count != 0 && target == nullptr) return false;
  const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(target) + binding->addend);
  for (uint64_t i = 0; i < count; ++i) {
    uint8_t* word = image.word(binding->segment, binding->offset, "a bind", error);
    if (word == nullptr) return false;
    std::memcpy(word, &value, 4);
    binding->offset = advanced(advanced(binding->offset, step), 4);
  }
  return true;
}

// Reads one opcode of a bind stream into `binding`, binding where it says.
bool bindStep(const Mapping& image, Stream* stream, Binding* binding, std::string* error) {
  const uint8_t opcode = *stream->at & 0xf0, immediate = *stream->at & 0x0f;
  ++stream->at;
  auto bind = [&](uint64_t count, uint64_t step) {
    return bindWords(image, binding, count, step, error);
  };
  switch (opcode) {
    case 0x00:
      return true;  // done: in the lazy stream, the end of one import
    case 0x10:
      binding->ordinal = immediate;
      return true;
    case 0x20:
      binding->ordinal = stream->uleb();
      return true;
    case 0x40: {
      const auto* name = reinterpret_cast<const char*>(stream->at);
      const size_t length = strnlen(name, static_cast<size_t>(stream->end - stream->at));
      if (length == static_cast<size_t>(stream->end - stream->at)) stream->ok = false;
      binding->name.assign(name, length);
      stream->at += stream->ok ? length + 1 : length;
      return true;
    }
    case 0x50:
      return immediate == 1 || immediate == 2 || (*error = "a pc-relative bind", false);
    case 0x60:
      binding->addend = stream->sleb();
      return true;
    case 0x70:
      binding->segment = immediate;
      binding->offset = stream->uleb();
      return true;
    case 0x80:
      binding->offset = advanced(binding->offset, stream->uleb());
      return true;
    case 0x90:
      return bind(1, 0);
    case 0xa0:
      return bind(1, stream->uleb());
    case 0xb0:
      return bind(1, immediate * 4u);
    case 0xc0: {
      const uint64_t count = stream->uleb();
      return bind(count, stream->uleb());
    }
    default:
      *error = opcode == 0x30 ? "binds to the bundle itself or a flat namespace, not a library"
                              : "the bind information holds an opcode dyld would refuse";
      return false;
  }
}

// Applies a bind stream; the lazy one, whose imports dyld binds at their
// first call, is bound at once, each of its imports ending with done.
bool applyBinds(const Mapping& image, Stream stream, bool lazy, std::string* error) {
  Binding binding;
  while (stream.ok && stream.at < stream.end) {
    if (*stream.at == 0x00 && !lazy) return true;
    if (!bindStep(image, &stream, &binding, error)) return false;
  }
  if (!stream.ok) *error = "the bind information is cut short" + overflow(stream);
  return stream.ok;
}

// The address of `name` (with Darwin's underscore) in the export trie, as
// an offset from the Mach-O header; false when it is no regular export.
bool findExport(const std::vector<uint8_t>& trie, const std::string& name, uint64_t* address) {
  Stream stream{trie.data(), trie.data() + trie.size()};
  size_t matched = 0;
  for (int depth = 0; depth < 128 && stream.ok; ++depth) {
    const uint64_t terminal = stream.uleb();
    if (!stream.ok || terminal >= static_cast<uint64_t>(stream.end - stream.at)) return false;
    const uint8_t* children = stream.at + terminal;
    if (matched == name.size()) {
      if (terminal == 0) return false;
      const uint64_t flags = stream.uleb();
      *address = stream.uleb();
      return stream.ok && flags == 0;  // a regular export, neither re-exported nor resolved
    }
    if (children >= stream.end) return false;
    stream.at = children;
    const uint8_t count = *stream.at++;
    bool descended = false;
    for (uint8_t i = 0; i < count && stream.ok && !descended; ++i) {
      const auto* edge = reinterpret_cast<const char*>(stream.at);
      const size_t length = strnlen(edge, static_cast<size_t>(stream.end - stream.at));
      stream.at += length + 1;
      const uint64_t child = stream.uleb();
      if (stream.at > stream.end || name.compare(matched, length, edge, length) != 0) continue;
      if (child >= trie.size()) return false;
      matched += length;
      stream.at = trie.data() + child;
      descended = true;
    }
    if (!descended) return false;
  }
  return false;
}

// False, with `*error` set, unless every node of the export trie lies in it,
// with its terminal information, edges and child offsets, and each is
// reached from the root once: a loop or a shared node is refused.
[[maybe_unused]] bool checkTrie(const std::vector<uint8_t>& trie, std::string* error) {
  std::vector<bool> reached(trie.size(), false);
  std::vector<size_t> pending;
  if (!trie.empty()) pending.push_back(0);
  *error = "a node of the export trie runs outside it";
  while (!pending.empty()) {
    const size_t node = pending.back();
    pending.pop_back();
    if (reached[node]) {
      *error = "the export trie reaches one of its nodes twice";
      return false;
    }
    reached[node] = true;
    Stream stream{trie.data() + node, trie.data() + trie.size()};
    const uint64_t terminal = stream.uleb();
    if (!stream.ok || terminal >= static_cast<uint64_t>(stream.end - stream.at)) return false;
    stream.at += terminal;
    const uint8_t children = *stream.at++;
    for (uint8_t i = 0; i < children; ++i) {
      const auto left = static_cast<size_t>(stream.end - stream.at);
      const size_t length = strnlen(reinterpret_cast<const char*>(stream.at), left);
      if (length == left) return false;
      stream.at += length + 1;
      const uint64_t child = stream.uleb();
      if (!stream.ok || child >= trie.size()) return false;
      pending.push_back(static_cast<size_t>(child));
    }
  }
  error->clear();
  return true;
}

}  // namespace

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// Rebases and binds `image`, as dyld does before the bundle's code runs.
[[maybe_unused]] bool fixUp(const Mapping& image, const std::vector<uint8_t>& bytes,
                            std::string* error) {
  const uint32_t* info = image.commands.info;
  Stream rebases{}, binds{}, lazy{};
  if (!streamAt(bytes, info[0], info[1], &rebases) || !streamAt(bytes, info[2], info[3], &binds) ||
      !streamAt(bytes, info[6], info[7], &lazy)) {
    *error = "the dyld information lies outside the file";
    return false;
  }
  if (info[5] != 0) {
    *error = "weak binds, which no bundle of this module has";
    return false;
  }
  return applyRebases(image, rebases, error) && applyBinds(image, binds, false, error) &&
         applyBinds(image, lazy, true, error);
}

#if defined(AUTOPARTS_MACHO_RUNS)
// The __TEXT,__eh_frame section, or null.
const Section* unwindTables(const Commands& commands) {
  for (const Segment& segment : commands.segments) {
    for (const Section& section : segment.sections) {
      if (segment.name == "__TEXT" && section.name == "__eh_frame") return &section;
    }
  }
  return nullptr;
}

// What loading keeps of the image once it is fixed up.
struct Finished {
  std::vector<uint8_t> trie;        // a copy of the export trie
  const uint8_t* header = nullptr;  // the Mach-O header in the mapping
  std::vector<uint8_t> frames;      // a copy of the unwind tables for Linux's unwinder, or empty
};

// Keeps the export trie, finds the header, makes the unwind tables Linux's
// and gives each segment its initial protection. False with `*error` set.
bool finish(const Commands& commands, const std::vector<uint8_t>& bytes, uint8_t* base,
            Finished* out, std::string* error) {
  uint32_t lowest = UINT32_MAX;
  for (const Segment& segment : commands.segments) {
    if (segment.vmsize != 0) lowest = std::min(lowest, segment.vmaddr);
  }
  // The exports, and the header they are offsets from (the segment mapping the file's start).
  const uint32_t trie = commands.info[8], trieSize = commands.info[9];
  if (uint64_t{trie} + trieSize > bytes.size()) {
    *error = "the export trie lies outside the file";
    return false;
  }
  out->trie.assign(bytes.begin() + trie, bytes.begin() + trie + trieSize);
  if (!checkTrie(out->trie, error)) return false;
  for (const Segment& segment : commands.segments) {
    if (segment.fileoff == 0 && segment.filesize >= headerSize)
      out->header = base + (segment.vmaddr - lowest);
  }
  if (out->header == nullptr) {
    *error = "no segment maps the Mach-O header";
    return false;
  }
  // A copy of the unwind tables in Linux's terms, for the unwinder.
  const Section* tables = unwindTables(commands);
  std::string reason;
  if (tables != nullptr) out->frames.resize(size_t{tables->size} + 4);
  if (tables != nullptr && !DarwinFrames::copyForLinux(base + (tables->address - lowest),
                                                       tables->size, out->frames.data(), &reason)) {
    *error = "__eh_frame: " + reason;
    return false;
  }
  // Each segment's initial protection (read 1, write 2, execute 4, as mmap's).
  for (const Segment& segment : commands.segments) {
    if (segment.vmsize == 0) continue;
    const size_t length = (segment.vmsize + pageSize - 1) / pageSize * pageSize;
    if (mprotect(base + (segment.vmaddr - lowest), length,
                 static_cast<int>(segment.initprot & 7)) != 0) {
      *error = "segment " + segment.name + " cannot be given its protection";
      return false;
    }
  }
  return true;
}

#endif

}  // namespace

bool MachOImage::isMachO(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  uint32_t magic = 0;
  file.read(reinterpret_cast<char*>(&magic), sizeof magic);
  return file && magic == machMagic;
}

std::unique_ptr<MachOImage> MachOImage::load(const std::string& path, std::string* error) {
  // Read and check the file.
  std::vector<uint8_t> bytes;
  if (!readFile(path, &bytes)) {
    *error = "cannot be read";
    return nullptr;
  }
  Commands commands;
  uint32_t lowest = 0, span = 0;
  if (!readCommands(bytes, &commands, error) ||
      !checkSegments(commands, bytes.size(), &lowest, &span, error)) {
    return nullptr;
  }
#if defined(AUTOPARTS_MACHO_RUNS)
  // Map it, writable until it is fixed up.
  void* base = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) {
    *error = "no room to map " + std::to_string(span) + " bytes";
    return nullptr;
  }
  std::unique_ptr<MachOImage> image(new MachOImage());
  image->base_ = static_cast<uint8_t*>(base);
  image->size_ = span;
  for (const Segment& segment : commands.segments) {
    std::memcpy(image->base_ + (segment.vmaddr - lowest), bytes.data() + segment.fileoff,
                segment.filesize);
  }
  const Mapping mapping{commands, image->base_, lowest};
  Finished finished;
  if (!fixUp(mapping, bytes, error) || !finish(commands, bytes, image->base_, &finished, error)) {
    return nullptr;
  }
  image->trie_ = std::move(finished.trie);
  image->header_ = finished.header;
  // The unwinder finds the bundle's frames from now on.
  image->frames_ = std::move(finished.frames);
  if (!image->frames_.empty()) __register_frame(image->frames_.data());
  return image;
#else
  *error = "a Mac OS X i386 bundle, which only the 32-bit x86 Linux build of this host can run";
  return nullptr;
#endif
}

MachOImage::~MachOImage() {
#if defined(AUTOPARTS_MACHO_RUNS)
  if (!frames_.empty()) __deregister_frame(frames_.data());
  if (base_ != nullptr) munmap(base_, size_);
#endif
}

void* MachOImage::symbol(const char* name) const {
  uint64_t address = 0;
  if (header_ == nullptr || !findExport(trie_, std::string("_") + name, &address)) return nullptr;
  if (address >= size_ - static_cast<size_t>(header_ - base_)) return nullptr;
  return const_cast<uint8_t*>(header_ + address);
}

}  // namespace standin
