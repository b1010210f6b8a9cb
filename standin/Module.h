// Module: a plug-in module loaded the way the host loads it.
//
// Opens the file with the operating system's loader (a Mac OS X i386 bundle
// with the stand-in host's own, standin/MachOImage), finds the exported
// `_mod_descrip` by name, checks its sync word, version and machine word,
// calls its start-up function and finds the "MeshDataEdit" server named
// "VeskAutoParts". Unloading calls the module's shut-down function, then
// closes the file. Every failure is a message naming the file; nothing
// here asserts on what the file holds.
#pragma once

#include <memory>
#include <string>

#include "host/ModuleDescriptor.h"

namespace standin {

class MachOImage;

class Module {
 public:
  static constexpr const char* serverClass = "MeshDataEdit";
  static constexpr const char* serverName = "VeskAutoParts";

  // The module at `path` (UTF-8 on Windows too), or null with `*error` set
  // to a one-line message.
  static std::unique_ptr<Module> load(const std::string& path, std::string* error);
  ~Module();

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  const std::string& path() const { return path_; }
  const st_ModuleDescriptor& descriptor() const { return *descriptor_; }
  const st_ServerRecord& server() const { return *server_; }
  void* startupResult() const { return startupResult_; }

 private:
  Module() = default;

  std::string path_;                   // as given to load()
  void* handle_ = nullptr;             // the loader's handle; closed by the destructor
  std::unique_ptr<MachOImage> image_;  // a Mac OS X i386 bundle, mapped here instead; or null
  const st_ModuleDescriptor* descriptor_ = nullptr;  // inside the loaded file
  const st_ServerRecord* server_ = nullptr;  // the VeskAutoParts entry of descriptor_->servers
  void* startupResult_ = nullptr;            // what Startup returned; non-null once loaded
};

}  // namespace standin
