#include "standin/Module.h"

#include "standin/MachOImage.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace standin {

namespace {

// Server arrays are short; a walk this long means a missing end entry.
constexpr int maxServerRecords = 1024;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

#if defined(_WIN32)
// `path` (UTF-8, as the tool holds every text) as the wide calls
// take it whatever its length: absolute, backslashes, prefixed with \\?\,
// which lifts the 260 characters of MAX_PATH. Empty when it cannot be told.
std::wstring longPath(const std::string& path) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), &wide[0], size);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  const DWORD room = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (room == 0) return {};
  std::wstring full(room, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), room, &full[0], nullptr);
  if (length == 0 || length >= room) return {};
  full.resize(length);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}

void* openLibrary(const std::string& path, std::string* reason) {
  // A full path, as on Linux: a bare name is a file here, not one searched for.
  const std::wstring file = longPath(path);
  if (file.empty()) {
    *reason = "not a path the system can resolve";
    return nullptr;
  }
  HMODULE handle = LoadLibraryW(file.c_str());
  if (handle == nullptr) {
    // The system's words for it in UTF-8, without the line end they come with.
    wchar_t message[512] = {0};
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   GetLastError(), 0, message, sizeof message / sizeof message[0], nullptr);
    int length = static_cast<int>(wcslen(message));
    while (length > 0 && (message[length - 1] == L'\n' || message[length - 1] == L'\r')) --length;
    const int size = WideCharToMultiByte(CP_UTF8, 0, message, length, nullptr, 0, nullptr, nullptr);
    reason->assign(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
      WideCharToMultiByte(CP_UTF8, 0, message, length, &(*reason)[0], size, nullptr, nullptr);
  }
  return reinterpret_cast<void*>(handle);
}
void* findSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* openLibrary(const std::string& path, std::string* reason) {
  // A bare name would be searched for on the library path; a module is a file.
  const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* message = dlerror();
    *reason = message != nullptr ? message : "unknown loader error";
  }
  return handle;
}
void* findSymbol(void* handle, const char* name) {
  return dlsym(handle, name);
}
void closeLibrary(void* handle) {
  dlclose(handle);
}
#endif

// What keeps `descriptor` (null when the module exports none) from being
// this host's, for a module of `machine`; empty when nothing does.
std::string descriptorFault(const st_ModuleDescriptor* descriptor, uint32_t machine) {
  if (descriptor == nullptr) return "exports no _mod_descrip; not a plug-in module";
  if (descriptor->sync != MOD_SYNC) {
    return "bad sync word " + hex(descriptor->sync) + " (expected " + hex(MOD_SYNC) + ")";
  }
  if (descriptor->version != MOD_VERSION) {
    return "module version " + std::to_string(descriptor->version) + ", this host reads " +
           std::to_string(MOD_VERSION);
  }
  if (descriptor->machine != machine) {
    return "built for machine " + hex(descriptor->machine) + ", this host is " + hex(machine);
  }
  if (descriptor->startup == nullptr || descriptor->servers == nullptr) {
    return "descriptor has no start-up function or no server records";
  }
  return {};
}

// The mesh-edit server of the plug-in among the descriptor's records; null when there is none.
const st_ServerRecord* findServer(const st_ModuleDescriptor& descriptor) {
  for (int i = 0; i < maxServerRecords && descriptor.servers[i].className != nullptr; ++i) {
    const st_ServerRecord& record = descriptor.servers[i];
    if (record.name != nullptr && std::strcmp(record.className, Module::serverClass) == 0 &&
        std::strcmp(record.name, Module::serverName) == 0) {
      return &record;
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Module> Module::load(const std::string& path, std::string* error) {
  std::unique_ptr<Module> module(new Module());
  module->path_ = path;
  auto fail = [&](const std::string& what) {
    *error = "module " + path + ": " + what;
    return nullptr;
  };

  // Open the file: a Mac bundle is mapped here, anything else by the system.
  std::string reason;
  const bool macBundle = MachOImage::isMachO(path);
  if (macBundle) {
    module->image_ = MachOImage::load(path, &reason);
    if (module->image_ == nullptr) return fail("cannot be loaded: " + reason);
  } else {
    module->handle_ = openLibrary(path, &reason);
    if (module->handle_ == nullptr) return fail("cannot be loaded: " + reason);
  }

  // Check the descriptor.
  const auto* descriptor = static_cast<const st_ModuleDescriptor*>(
      macBundle ? module->image_->symbol("_mod_descrip")
                : findSymbol(module->handle_, "_mod_descrip"));
  const std::string fault =
      descriptorFault(descriptor, macBundle ? MOD_MACHINE_MACOSX_I386 : MOD_MACHINE_NATIVE);
  if (!fault.empty()) return fail(fault);

  // Find the server.
  const st_ServerRecord* server = findServer(*descriptor);
  if (server == nullptr) {
    return fail(std::string("has no server of class ") + serverClass + " named " + serverName);
  }
  if (server->activate == nullptr) return fail("server has no activation function");
  module->descriptor_ = descriptor;
  module->server_ = server;

  // Start it.
  module->startupResult_ = descriptor->startup();
  if (module->startupResult_ == nullptr) {
    module->descriptor_ = nullptr;  // refused: no shut-down is owed
    return fail("start-up refused (returned null)");
  }
  return module;
}

Module::~Module() {
  if (descriptor_ != nullptr && descriptor_->shutdown != nullptr) {
    descriptor_->shutdown(startupResult_);
  }
  if (handle_ != nullptr) closeLibrary(handle_);
  image_.reset();
}

}  // namespace standin
