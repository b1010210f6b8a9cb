#include "tool/files/SystemDisk.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "tool/files/DescriptorSource.h"
#include "tool/files/Descriptors.h"
#include "tool/process/StandardStreams.h"

namespace tool {

namespace {

// An input read through its descriptor.
class DescriptorInput : public InputFile {
 public:
  // Takes `fd`, closed with the input unless it is standard input.
  DescriptorInput(std::string name, int fd, const FileStatus& status,
                  std::optional<FileIdentity> identity, bool standardInput)
      : InputFile(std::move(name), status, identity, standardInput), fd_(fd), source_(fd) {}
  ~DescriptorInput() override {
    if (!standardInput()) ::close(fd_);
  }

  ByteSource& bytes() override { return source_; }

  Outcome<FileStatus> statusNow() const override {
    FileStatus now;
    if (!FileStatus::of(fd_, &now)) return Failure::ofInput(std::strerror(errno));
    return now;
  }

 protected:
  Outcome<void> rewindBytes() override {
    if (!Descriptors::rewind(fd_)) return Failure::ofInput(std::strerror(errno));
    return {};
  }

 private:
  int fd_;                   // open for reading; owned unless standard input
  DescriptorSource source_;  // reads fd_
};

}  // namespace

Outcome<std::shared_ptr<InputFile>> SystemDisk::open(const std::string& path) {
  const bool standardInput = path == InputFile::standardInputName;
  std::string name = standardInput ? std::string("standard input") : path;
  int fd = STDIN_FILENO;
  if (standardInput) {
    StandardStreams::makeBinary();
  } else {
    Outcome<int> opened = Descriptors::openForReading(path);
    if (!opened) return std::move(opened).failure();
    fd = *opened;
  }
  // What the file is, and which, as the descriptor tells it.
  FileStatus status;
  if (!FileStatus::of(fd, &status)) {
    const int reason = errno;
    if (!standardInput) ::close(fd);
    return Failure::ofInput(name + ": cannot read: " + std::strerror(reason));
  }
  std::optional<FileIdentity> identity;
  FileIdentity opened;
  if (FileIdentity::of(fd, &opened)) identity = opened;
  // The descriptor closed when memory runs out before the input holds it.
  try {
    return std::shared_ptr<InputFile>(
        std::make_shared<DescriptorInput>(std::move(name), fd, status, identity, standardInput));
  } catch (const std::bad_alloc&) {
    if (!standardInput) ::close(fd);
    throw;
  }
}

}  // namespace tool
