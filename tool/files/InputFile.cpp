#include "tool/files/InputFile.h"
#include "tool/files/Descriptors.h"
#include "tool/process/StandardStreams.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tool {

namespace {

constexpr size_t readBlock = size_t{8} << 20;  // bytes read at a time by readRest

}  // namespace

std::shared_ptr<InputFile> InputFile::open(const std::string& path, std::string* error) {
  std::shared_ptr<InputFile> input(new InputFile());
  if (path == standardInputName) {
    StandardStreams::makeBinary();
    input->name_ = "standard input";
    input->fd_ = STDIN_FILENO;
    input->standardInput_ = true;
  } else {
    input->name_ = path;
    input->fd_ = Descriptors::openForReading(path, error);
    if (input->fd_ < 0) return nullptr;
  }
  if (!FileStatus::of(input->fd_, &input->status_)) {
    *error = input->name_ + ": cannot read: " + std::strerror(errno);
    return nullptr;
  }
  return input;
}

InputFile::~InputFile() {
  if (fd_ >= 0 && !standardInput_) ::close(fd_);
}

bool InputFile::rewind(std::string* error) const {
  if (rereadable() && Descriptors::rewind(fd_)) return true;
  *error = name_ + ": cannot read it again: " + (rereadable() ? std::strerror(errno) : "a stream");
  return false;
}

bool InputFile::readRest(std::string* bytes, std::string* error,
                         const ProgressCallback& progress) const {
  const uint64_t total = status_.size;
  if (total > bytes->size()) bytes->reserve(total + 1);
  for (;;) {
    const size_t done = bytes->size();
    bytes->resize(done + readBlock);
    const int64_t got = Descriptors::readFully(fd_, &(*bytes)[done], readBlock);
    if (got < 0) {
      *error = name_ + ": cannot read: " + std::strerror(errno);
      bytes->resize(done);
      return false;
    }
    bytes->resize(done + static_cast<size_t>(got));
    if (progress)
      progress(bytes->size(), total == 0 ? 0 : std::max<uint64_t>(total, bytes->size()));
    if (static_cast<size_t>(got) < readBlock) return true;
  }
}

}  // namespace tool
