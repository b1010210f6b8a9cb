/*
 * Answers assimp's file requests by exact name: the input's name is served from memory, ahead of a
 * disk file of the same name, and other names go to assimp's disk system or are refused, as
 * companions_ says.
 */
#include "tool/formats/assimp/AssimpInputSystem.h"

#include <assimp/MemoryIOWrapper.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace tool {

AssimpInputSystem::AssimpInputSystem(std::string name, std::string_view bytes, bool companions)
    : name_(std::move(name)), bytes_(bytes), companions_(companions) {}

bool AssimpInputSystem::isInput(const char* file) const {
  return file != nullptr && name_ == file;
}

bool AssimpInputSystem::Exists(const char* file) const {
  if (isInput(file)) return true;
  return companions_ && DefaultIOSystem::Exists(file);
}

Assimp::IOStream* AssimpInputSystem::Open(const char* file, const char* mode) {
  if (isInput(file)) {
    // The input is never written; assimp asks for it to read only.
    if (mode != nullptr && std::strchr(mode, 'w') != nullptr) return nullptr;
    // The stream reads the bytes in place and does not own them, so deleting it in Close() leaves
    // them intact.
    return new Assimp::MemoryIOStream(reinterpret_cast<const uint8_t*>(bytes_.data()),
                                      bytes_.size());
  }
  if (!companions_) return nullptr;
  return DefaultIOSystem::Open(file, mode);
}

void AssimpInputSystem::Close(Assimp::IOStream* stream) {
  delete stream;
}

}  // namespace tool
