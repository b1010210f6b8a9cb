/*
 * Keeps files as shared objects in a map by path and hands out inputs that point at the same
 * objects. A later put() or failReads() therefore changes what an open input reads next, while
 * each input keeps its own position. The status and identity an input was opened with stay as they
 * were, so a change shows when they are compared with statusNow().
 */
#include "tool/files/MemoryDisk.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tool {

namespace {

// The device number the files of a memory disk are on.
constexpr uint64_t memoryDevice = 1;

// The status a file of a memory disk gives.
FileStatus statusOf(const MemoryDisk::File& file) {
  FileStatus status;
  status.regular = !file.stream;
  status.stream = file.stream;
  status.size = file.stream ? 0 : file.bytes.size();
  status.modified = file.modified;
  status.device = memoryDevice;
  status.inode = file.index;
  status.permissions = 0644;
  return status;
}

// An input that reads a file of a memory disk from its position on.
class MemoryInput : public InputFile, private ByteSource {
 public:
  // The base is initialised before file_, so `*file` is still there to be read when the status is
  // taken; only then is the pointer moved.
  MemoryInput(std::string name, std::shared_ptr<const MemoryDisk::File> file, bool standardInput)
      : InputFile(std::move(name), statusOf(*file), FileIdentity{memoryDevice, file->index},
                  standardInput),
        file_(std::move(file)) {}

  ByteSource& bytes() override { return *this; }
  Outcome<FileStatus> statusNow() const override { return statusOf(*file_); }

 protected:
  Outcome<void> rewindBytes() override {
    at_ = 0;
    return {};
  }

 private:
  Outcome<size_t> read(char* buffer, size_t capacity) override {
    assert(capacity > 0 && "a read has room for at least one byte");
    // Tested before the position, so a failing file fails at its end too instead of giving 0
    // bytes.
    if (!file_->readFailure.empty()) return Failure::ofInput(file_->readFailure);
    // put() may have shortened the file below at_: at position 10 of a file now 4 bytes long the
    // count is 0, where the unsigned subtraction would wrap to a huge number.
    const size_t count =
        at_ < file_->bytes.size() ? std::min(capacity, file_->bytes.size() - at_) : 0;
    std::memcpy(buffer, file_->bytes.data() + at_, count);
    at_ += count;
    return count;
  }

  std::shared_ptr<const MemoryDisk::File> file_;  // the disk's file, as it is at each read
  size_t at_ = 0;                                 // bytes read since the start
};

}  // namespace

// Finds or makes the file and stamps it with the next write number. A first put gives index 1 and
// time 1; a second on the same path keeps index 1 with time 2; a new path then gets index 3. As
// writes_ only grows, no index comes twice.
MemoryDisk::File& MemoryDisk::fileAt(const std::string& path) {
  std::shared_ptr<File>& file = files_[path];
  if (file == nullptr) {
    file = std::make_shared<File>();
    file->index = writes_ + 1;
  }
  file->modified = static_cast<int64_t>(++writes_);
  return *file;
}

void MemoryDisk::put(const std::string& path, std::string bytes) {
  File& file = fileAt(path);
  // Only the content and the kind change: a reason set by failReads() stays in force.
  file.bytes = std::move(bytes);
  file.stream = false;
}

void MemoryDisk::putStream(const std::string& path, std::string bytes) {
  File& file = fileAt(path);
  file.bytes = std::move(bytes);
  file.stream = true;
}

void MemoryDisk::failReads(const std::string& path, std::string reason) {
  const auto found = files_.find(path);
  assert(found != files_.end() && "a file fails its reads only once it was put");
  found->second->readFailure = std::move(reason);
}

Outcome<std::shared_ptr<InputFile>> MemoryDisk::open(const std::string& path) {
  const auto found = files_.find(path);
  if (found == files_.end())
    return Failure::ofInput(path + ": cannot open: " + std::strerror(ENOENT));
  const bool standardInput = path == InputFile::standardInputName;
  // The input shares ownership of the file, so it can go on reading after the disk is gone.
  return std::shared_ptr<InputFile>(std::make_shared<MemoryInput>(
      standardInput ? std::string("standard input") : path, found->second, standardInput));
}

}  // namespace tool
