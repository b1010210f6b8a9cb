// MachOImage: a Mac OS X i386 bundle (a 32-bit Mach-O MH_BUNDLE) loaded
// into this process as dyld loads it, so that the stand-in host can run
// the Mac deliverable itself. Only the 32-bit x86 Linux build can run its
// code; elsewhere load() refuses every file.
//
// Loading reads the whole file, checks its header and load commands, maps
// its segments in one reservation at a slide of the kernel's choosing,
// applies its rebases (a rebase inside a read-only segment only where a
// section of that segment carries S_ATTR_LOC_RELOC, as dyld requires),
// binds every import, lazy ones included, to this process's counterpart
// of the same ABI (standin/DarwinImports), gives each segment its initial
// protection and registers a copy of its __eh_frame with the unwinder, in
// Linux's register numbers (standin/DarwinFrames). Exported names are found
// through the export trie. Every failure is a one-line message; nothing
// here asserts on what the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standin {

class MachOImage {
 public:
  // Whether the file at `path` begins with a 32-bit Mach-O header of this
  // byte order (magic 0xfeedface): the files this class, not the system's
  // loader, is for. False when it cannot be read.
  static bool isMachO(const std::string& path);
  // The bundle at `path`, loaded, or null with `*error` set to a one-line
  // message (without the path).
  static std::unique_ptr<MachOImage> load(const std::string& path, std::string* error);
  // Deregisters the unwind tables and unmaps the image.
  ~MachOImage();

  MachOImage(const MachOImage&) = delete;
  MachOImage& operator=(const MachOImage&) = delete;

  // The address of the exported C symbol `name` (without Darwin's leading
  // underscore), or null when the trie has no such regular export.
  void* symbol(const char* name) const;

 private:
  MachOImage() = default;

  uint8_t* base_ = nullptr;  // the mapping, at the image's lowest address; owned
  size_t size_ = 0;          // bytes mapped from base_
  const uint8_t* header_ =
      nullptr;                 // the Mach-O header in the mapping; exports are offsets from it
  std::vector<uint8_t> trie_;  // a copy of the export trie
  std::vector<uint8_t>
      frames_;  // the registered copy of __eh_frame (standin/DarwinFrames), or empty
};

}  // namespace standin
