// autoparts-macho: the build's two steps around Debian's ld64.lld.darwinold
// for the Mac OS X i386 bundle.
//
//   autoparts-macho slots IN.s OUT.s    moves the pointer slots into data
//   autoparts-macho mend IN OUT         completes the linked bundle
//
// Exit status 0 on success, 1 when the input is refused or a file cannot
// be read or written (the message on standard error), 2 for a bad command.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "macos/AssemblySlots.h"
#include "macos/BundleMender.h"

namespace {

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

bool writeFile(const std::string& path, const void* data, size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(file);
}

int fail(const std::string& message) {
  std::fprintf(stderr, "autoparts-macho: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::string(argv[1]) != "slots" && std::string(argv[1]) != "mend")) {
    std::fprintf(stderr, "usage: autoparts-macho slots IN.s OUT.s | mend IN OUT\n");
    return 2;
  }
  const std::string in = argv[2], out = argv[3];
  std::vector<uint8_t> bytes;
  if (!readFile(in, &bytes)) return fail(in + ": cannot be read");
  std::string error;
  if (std::string(argv[1]) == "slots") {
    std::string rewritten;
    if (!macos::AssemblySlots::rewrite(std::string(bytes.begin(), bytes.end()), &rewritten, &error))
      return fail(in + ":" + error);
    if (!writeFile(out, rewritten.data(), rewritten.size()))
      return fail(out + ": cannot be written");
    return 0;
  }
  if (!macos::BundleMender::mend(&bytes, &error)) return fail(in + ": " + error);
  if (!writeFile(out, bytes.data(), bytes.size())) return fail(out + ": cannot be written");
  return 0;
}
