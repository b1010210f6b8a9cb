/*
 * Picks the reader for a mesh by its first bytes and returns the document which that reader
 * builds. The formats table pairs each format's content test with two readers, and the templates
 * readFileAs and readBytesAs give the readers of different document types one signature, so that
 * plain function pointers can stand in the table. A file on disk is opened here just for its head,
 * closed, and then read by path from its reader; bytes in memory are passed on directly. The path
 * form also holds the content against the file's extension.
 */
#include "tool/FormatRegistry.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

#include "tool/FileSystem.h"
#include "tool/lwo2/Lwo2Document.h"
#include "tool/obj/ObjDocument.h"

namespace tool {

namespace {

// Accepts even an empty head. Its address also marks a format without a signature, which
// readDocument() looks for when it compares name and content.
bool anyContent(const unsigned char* /*head*/, size_t /*size*/) {
  return true;
}

// Each format's readers, with the document type the registry hands out.
template <typename Document>
std::unique_ptr<MeshDocument> readFileAs(const std::string& path, std::string* error,
                                         const ProgressCallback& progress, unsigned threads) {
  // Only the OBJ reader reads in pieces on several threads.
  if constexpr (std::is_same_v<Document, ObjDocument>) {
    return Document::readFile(path, error, progress, threads);
  } else {
    // Marks the parameter as used in the instantiations whose reader takes no thread count.
    static_cast<void>(threads);
    return Document::readFile(path, error, progress);
  }
}

template <typename Document>
std::unique_ptr<MeshDocument> readBytesAs(const char* data, size_t size, const std::string& name,
                                          std::string* error) {
  return Document::readBytes(data, size, name, error);
}

// Formats with a signature first; OBJ, which takes anything, last.
const DocumentFormat formats[] = {
    {"LWO2", ".lwo", &Lwo2Document::recognises, &readFileAs<Lwo2Document>,
     &readBytesAs<Lwo2Document>},
    {"OBJ", ".obj", &anyContent, &readFileAs<ObjDocument>, &readBytesAs<ObjDocument>},
};

// The most that a content test gets to see; a signature lying further into the file would need a
// larger head.
constexpr size_t headBytes = 16;

}  // namespace

// The table lives as long as the program, so the caller frees nothing. formatOf() and
// formatNamedBy() refer to its entries too, which is why two formats can be compared by address.
const DocumentFormat* documentFormats(size_t* count) {
  *count = sizeof formats / sizeof formats[0];
  return formats;
}

const DocumentFormat& formatOf(const unsigned char* head, size_t size) {
  for (const DocumentFormat& format : formats) {
    if (format.recognises(head, size)) return format;
  }
  // The last entry accepts anything, so the loop has returned before this; the line gives every
  // path a result.
  return formats[sizeof formats / sizeof formats[0] - 1];
}

const DocumentFormat* formatNamedBy(const std::string& path) {
  for (const DocumentFormat& format : formats) {
    const size_t length = std::strlen(format.extension);
    if (path.size() < length) continue;
    bool same = true;
    for (size_t k = 0; k < length && same; ++k) {
      const char c = path[path.size() - length + k];
      // Adding 32 turns 'O' (79) into 'o' (111), so "CUBE.OBJ" matches ".obj". Only the path is
      // folded: extensions in the table must be lower case.
      same = (c >= 'A' && c <= 'Z' ? c + 32 : c) == format.extension[k];
    }
    if (same) return &format;
  }
  return nullptr;
}

std::unique_ptr<MeshDocument> readDocument(const std::string& path, std::string* error,
                                           const ProgressCallback& progress, unsigned threads) {
  // Read the first bytes to tell the format.
  const int fd = FileSystem::openForReading(path, error);
  if (fd < 0) return nullptr;
  unsigned char head[headBytes];
  // A file shorter than the head is no error: the count is then smaller, and 0 for an empty file.
  const int64_t size = FileSystem::readFully(fd, head, headBytes);
  // The message is built before close(), which may change errno.
  if (size < 0) *error = path + ": cannot read: " + std::strerror(errno);
  ::close(fd);
  if (size < 0) return nullptr;
  // The content decides, but a name that promises a signature must keep it.
  const DocumentFormat& format = formatOf(head, static_cast<size_t>(size));
  const DocumentFormat* named = formatNamedBy(path);
  // A file "ship.lwo" without LWO2 content is refused here, while LWO2 content in "ship.obj" is
  // read as LWO2, because the OBJ name promises no signature. A name with an unknown extension
  // passes as well.
  if (named != nullptr && named != &format && named->recognises != &anyContent) {
    *error = path + ": the name says " + named->name + " (" + named->extension + "), but " +
             (size == 0 ? std::string("the file is empty")
                        : std::string("the content is not ") + named->name +
                              " (formats are told by content, and the tool does not convert them)");
    return nullptr;
  }
  return format.readFile(path, error, progress, threads);
}

std::unique_ptr<MeshDocument> readDocument(const char* data, size_t size, const std::string& name,
                                           std::string* error) {
  const auto* head = reinterpret_cast<const unsigned char*>(data);
  // The head is cut to the same length as for a file, so both forms judge the same content alike;
  // the reader still gets all the bytes.
  return formatOf(head, size < headBytes ? size : headBytes).readBytes(data, size, name, error);
}

}  // namespace tool
