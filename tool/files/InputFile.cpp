/*
 * Builds rewinding and reading to the end on the bytes() and rewindBytes() that a derived class
 * supplies, putting the input's name before their bare reasons. Reading starts wherever earlier
 * reads left the source, so a caller that wants the whole file again calls rewind() first.
 */
#include "tool/files/InputFile.h"

#include <algorithm>
#include <utility>

namespace tool {

namespace {

constexpr size_t readBlock = size_t{8} << 20;  // bytes read at a time by readRest

}  // namespace

InputFile::InputFile(std::string name, const FileStatus& status,
                     std::optional<FileIdentity> identity, bool standardInput)
    : name_(std::move(name)), status_(status), identity_(identity), standardInput_(standardInput) {}

Outcome<void> InputFile::rewind() {
  const std::string refused = name_ + ": cannot read it again: ";
  if (!rereadable()) return Failure::ofInput(refused + "a stream");
  Outcome<void> rewound = rewindBytes();
  if (!rewound) return Failure::ofInput(refused + rewound.failure().message);
  return {};
}

Outcome<void> InputFile::readRest(std::string* bytes, const ProgressCallback& progress) {
  const uint64_t total = status_.size;
  if (total > bytes->size()) bytes->reserve(total + 1);
  for (;;) {
    const size_t done = bytes->size();
    bytes->resize(done + readBlock);
    Outcome<size_t> got = this->bytes().read(&(*bytes)[done], readBlock);
    if (!got) {
      bytes->resize(done);
      return Failure::ofInput(name_ + ": cannot read: " + got.failure().message);
    }
    bytes->resize(done + *got);
    if (progress)
      progress(bytes->size(), total == 0 ? 0 : std::max<uint64_t>(total, bytes->size()));
    // A short read counts as the end, so the source must fill the block while bytes remain. A 10
    // MiB file gives 8 then 2 MiB and stops; one of exactly 8 MiB needs a second read, which gives
    // 0.
    if (*got < readBlock) return {};
  }
}

}  // namespace tool
