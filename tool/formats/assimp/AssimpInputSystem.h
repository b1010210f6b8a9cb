// AssimpInputSystem: the files assimp opens while it reads one mesh file.
//
// The tool reads each input through one descriptor, so that the file it
// reads is the file it checked. assimp opens files by name; this system
// hands it the input's bytes, already read, under the input's name, and
// opens the files the input refers to (a glTF's buffers, an OBJ's material
// library, a COLLADA file's images) from the disk, as assimp's own system
// does, only when the input has a folder to find them in.
#pragma once

#include <assimp/DefaultIOSystem.h>
#include <assimp/IOStream.hpp>

#include <string>
#include <string_view>

namespace tool {

class AssimpInputSystem : public Assimp::DefaultIOSystem {
 public:
  // Serves `bytes` (which must outlive the system, unchanged) as the file
  // `name`; other files are opened from the disk when `companions` is true,
  // else they do not exist.
  AssimpInputSystem(std::string name, std::string_view bytes, bool companions);

  bool Exists(const char* file) const override;
  // The input's bytes, read only; another file as assimp's own system opens
  // it. Null when the file cannot be opened. The caller closes it with Close().
  Assimp::IOStream* Open(const char* file, const char* mode = "rb") override;
  void Close(Assimp::IOStream* stream) override;

 private:
  bool isInput(const char* file) const;

  std::string name_;        // the input's name as assimp is given it
  std::string_view bytes_;  // the input's bytes, never changed
  bool companions_;         // whether other files are opened from the disk
};

}  // namespace tool
