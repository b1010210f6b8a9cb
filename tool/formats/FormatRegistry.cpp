#include "tool/formats/FormatRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <type_traits>
#include <utility>

#include "tool/files/FileSystem.h"
#include "tool/formats/lwo2/Lwo2Document.h"
#include "tool/formats/obj/ObjDocument.h"

namespace tool {

namespace {

bool anyContent(const unsigned char* /*head*/, size_t /*size*/) {
  return true;
}

// Each format's readers, with the document type the registry hands out.
template <typename Document>
std::unique_ptr<MeshDocument> readFileAs(const std::shared_ptr<InputFile>& input,
                                         std::string* error, const ProgressCallback& progress,
                                         unsigned threads, bool positions) {
  // Only the OBJ reader reads in pieces on several threads, and reads the
  // file again for the positions unless it kept them.
  if constexpr (std::is_same_v<Document, ObjDocument>) {
    return Document::readOpened(input, error, progress, threads, positions);
  } else {
    static_cast<void>(threads);
    static_cast<void>(positions);
    return Document::readOpened(input, error, progress);
  }
}

template <typename Document>
std::unique_ptr<MeshDocument> readBytesAs(std::string bytes, const std::string& name,
                                          std::string* error) {
  return Document::readOwnedBytes(std::move(bytes), name, error);
}

// Formats with a signature first; OBJ, which takes anything, last.
const DocumentFormat formats[] = {
    {"LWO2", ".lwo", &Lwo2Document::recognises, &readFileAs<Lwo2Document>,
     &readBytesAs<Lwo2Document>},
    {"OBJ", ".obj", &anyContent, &readFileAs<ObjDocument>, &readBytesAs<ObjDocument>},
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

const DocumentFormat* formatNamedBy(const std::string& path) {
  for (const DocumentFormat& format : formats) {
    const size_t length = std::strlen(format.extension);
    if (path.size() < length) continue;
    bool same = true;
    for (size_t k = 0; k < length && same; ++k) {
      const char c = path[path.size() - length + k];
      same = (c >= 'A' && c <= 'Z' ? c + 32 : c) == format.extension[k];
    }
    if (same) return &format;
  }
  return nullptr;
}

namespace {

// The content decides the format, but a name that promises a signature must
// keep it. False with `*error` set when the name says another format.
bool agreesWithName(const std::string& path, const std::string& name, const DocumentFormat& format,
                    size_t size, std::string* error) {
  const DocumentFormat* named = formatNamedBy(path);
  if (named == nullptr || named == &format || named->recognises == &anyContent) return true;
  *error = name + ": the name says " + named->name + " (" + named->extension + "), but " +
           (size == 0 ? std::string("the file is empty")
                      : std::string("the content is not ") + named->name +
                            " (formats are told by content, and the tool does not convert them)");
  return false;
}

}  // namespace

std::unique_ptr<MeshDocument> readDocument(const std::string& path, std::string* error,
                                           const ProgressCallback& progress, unsigned threads,
                                           bool positions) {
  const std::shared_ptr<InputFile> input = InputFile::open(path, error);
  if (input == nullptr) return nullptr;
  const FileSystem::Status& status = input->status();
  // A device is refused whether it is named or on standard input (/dev/zero never ends).
  if (!status.regular && !status.stream && !status.folder) {
    *error = input->name() + ": not a regular file";
    return nullptr;
  }
  if (!input->rereadable()) {
    // A stream is read once: whole, then told by its first bytes.
    std::string bytes;
    if (!input->readRest(&bytes, error, progress)) return nullptr;
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
    const DocumentFormat& format = formatOf(head, std::min(bytes.size(), headBytes));
    if (!agreesWithName(path, input->name(), format, bytes.size(), error)) return nullptr;
    return format.readBytes(std::move(bytes), input->name(), error);
  }
  // A file: its first bytes tell the format, whose reader starts again from the start.
  unsigned char head[headBytes];
  const int64_t size = FileSystem::readFully(input->fd(), head, headBytes);
  if (size < 0) {
    *error = input->name() + ": cannot read: " + std::strerror(errno);
    return nullptr;
  }
  const DocumentFormat& format = formatOf(head, static_cast<size_t>(size));
  if (!agreesWithName(path, input->name(), format, static_cast<size_t>(size), error)) {
    return nullptr;
  }
  std::unique_ptr<MeshDocument> document =
      format.readFile(input, error, progress, threads, positions);
  if (document != nullptr) document->noteInputStatus(status);
  return document;
}

std::unique_ptr<MeshDocument> readDocument(const char* data, size_t size, const std::string& name,
                                           std::string* error) {
  const auto* head = reinterpret_cast<const unsigned char*>(data);
  return formatOf(head, std::min(size, headBytes)).readBytes(std::string(data, size), name, error);
}

}  // namespace tool
