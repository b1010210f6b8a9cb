#include "tool/FormatRegistry.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tool/FileSystem.h"
#include "tool/lwo2/Lwo2Document.h"
#include "tool/obj/ObjDocument.h"

namespace tool {

namespace {

bool anyContent(const unsigned char* /*head*/, size_t /*size*/) {
  return true;
}

// Each format's readers, with the document type the registry hands out.
template <typename Document>
std::unique_ptr<MeshDocument> readFileAs(const std::string& path, std::string* error,
                                         const ProgressCallback& progress) {
  return Document::readFile(path, error, progress);
}

template <typename Document>
std::unique_ptr<MeshDocument> readBytesAs(const char* data, size_t size, const std::string& name,
                                          std::string* error) {
  return Document::readBytes(data, size, name, error);
}

// Formats with a signature first; OBJ, which takes anything, last.
const DocumentFormat formats[] = {
    {"LWO2", &Lwo2Document::recognises, &readFileAs<Lwo2Document>, &readBytesAs<Lwo2Document>},
    {"OBJ", &anyContent, &readFileAs<ObjDocument>, &readBytesAs<ObjDocument>},
};

constexpr size_t headBytes = 16;

}  // namespace

const DocumentFormat* documentFormats(size_t* count) {
  *count = sizeof formats / sizeof formats[0];
  return formats;
}

const DocumentFormat& formatOf(const unsigned char* head, size_t size) {
  for (const DocumentFormat& format : formats) {
    if (format.recognises(head, size)) return format;
  }
  return formats[sizeof formats / sizeof formats[0] - 1];
}

std::unique_ptr<MeshDocument> readDocument(const std::string& path, std::string* error,
                                           const ProgressCallback& progress) {
  // Read the first bytes to tell the format.
  const int fd = FileSystem::openForReading(path, error);
  if (fd < 0) return nullptr;
  unsigned char head[headBytes];
  const int64_t size = FileSystem::readFully(fd, head, headBytes);
  if (size < 0) *error = path + ": cannot read: " + std::strerror(errno);
  ::close(fd);
  if (size < 0) return nullptr;
  return formatOf(head, static_cast<size_t>(size)).readFile(path, error, progress);
}

std::unique_ptr<MeshDocument> readDocument(const char* data, size_t size, const std::string& name,
                                           std::string* error) {
  const auto* head = reinterpret_cast<const unsigned char*>(data);
  return formatOf(head, size < headBytes ? size : headBytes).readBytes(data, size, name, error);
}

}  // namespace tool
