#include "tool/files/AtomicOutput.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tool/files/Descriptors.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileLock.h"
#include "tool/files/FileStatus.h"
#include "tool/files/Paths.h"
#include "tool/files/PendingFiles.h"

namespace tool {

namespace {

constexpr char temporarySuffix[] = ".autoparts-XXXXXX";  // after "." and the target's name
// The file's bytes are sent on to the disk in steps of this size as they are
// written, so that the flush before the rename waits only for the last ones.
constexpr uint64_t writeBehindBytes = uint64_t{8} << 20;

// The length of `name`'s first `limit` bytes or fewer, cut at a character's start.
size_t cutAtCharacter(const std::string& name, size_t limit) {
  if (name.size() <= limit) return name.size();
  size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

AtomicOutput::~AtomicOutput() {
  discard();
}

void AtomicOutput::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) folder_->remove(temporary_);
  PendingFiles::forget(pending_);
  pending_ = PendingFiles::none;
  temporary_.clear();
}

std::string AtomicOutput::temporaryPattern(const std::string& target) {
  const size_t nameStart = Paths::nameStart(target);
  const std::string folder = target.substr(0, nameStart);
  const std::string name = target.substr(nameStart);
  const size_t added = 1 + sizeof temporarySuffix - 1;
  const size_t limit = Paths::nameLimit(folder);
  const size_t kept = limit > added ? cutAtCharacter(name, limit - added) : 0;
  return folder + "." + name.substr(0, kept) + temporarySuffix;
}

Outcome<void> AtomicOutput::open(const std::string& target, const std::string& shownName) {
  // The target's folder, opened now.
  const size_t nameStart = Paths::nameStart(target);
  const std::shared_ptr<const OutputFolder> folder =
      OutputFolder::open(nameStart == 0 ? "." : target.substr(0, nameStart));
  if (folder == nullptr) {
    discard();
    return Failure::ofRun(shownName +
                          ": cannot create a file in its folder: " + std::strerror(errno));
  }
  return open(folder, target.substr(nameStart), shownName);
}

Outcome<void> AtomicOutput::open(const std::shared_ptr<const OutputFolder>& folder,
                                 const std::string& name, const std::string& shownName) {
  assert(folder != nullptr && !name.empty() && "a file of a folder");
  discard();
  folder_ = folder;
  name_ = name;
  target_ = folder->pathOf(name);
  shownName_ = shownName;
  // The temporary's name beside the target, made in the folder itself.
  const std::string pattern = temporaryPattern(target_);
  std::string temporary = pattern.substr(Paths::nameStart(pattern));
  fd_ = folder_->createWatched(&temporary, &pending_);
  if (fd_ < 0) {
    return Failure::ofRun(shownName_ +
                          ": cannot create a file in its folder: " + std::strerror(errno));
  }
  // Moved, not copied: an allocation that fails now would leave the file unremoved.
  temporary_ = std::move(temporary);
  stream_.clear();
  buffer_.attach(fd_);
  buffer_.writeBehind(writeBehindBytes);
  return {};
}

void AtomicOutput::keepOff(const std::vector<FileIdentity>& inputs) {
  keptOff_ = inputs;
}

std::string AtomicOutput::writeError() const {
  if (buffer_.failure() == 0) return {};
  return shownName_ + ": cannot write: " + std::strerror(buffer_.failure());
}

void AtomicOutput::replaceOnly(const FileStatus& read, int lockWaitMilliseconds) {
  guarded_ = true;
  read_ = read;
  lockWait_ = lockWaitMilliseconds;
}

namespace {

// Whether `now` is the file `read` told of, with nothing written to it since.
bool sameFileUnchanged(const FileStatus& now, const FileStatus& read) {
  return now.device == read.device && now.inode == read.inode && now.size == read.size &&
         now.modified == read.modified;
}

// A wait in milliseconds as seconds: "10", "0.25".
std::string seconds(int milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", milliseconds / 1000.0);
  return text;
}

// What a file that is not regular is, from its status.
const char* kindOfStatus(const FileStatus& status) {
  if (status.folder) return "a folder";
  if (status.stream) return "a FIFO or socket";
  return "a device or other special file";
}

}  // namespace

Outcome<void> AtomicOutput::lockedCheck(int* lock) const {
  const std::string notWritten = "; this run's result was not written";
  FileStatus held;
  if (!FileLock::lock(target_, lockWait_, &held, lock)) {
    if (errno == EWOULDBLOCK) {
      return Failure::ofRun(
          shownName_ + ": another program holds a lock on it and did not let go within " +
          seconds(lockWait_) + " s" + notWritten + ": run again once that program is done with it");
    }
    return Failure::ofRun(shownName_ + ": cannot open it to lock it before replacing it: " +
                          std::strerror(errno) + notWritten);
  }
  if (!held.regular) {
    return Failure::ofRun(shownName_ + ": is no longer the regular file that was read: it is now " +
                          kindOfStatus(held) + notWritten);
  }
  FileStatus named;
  if (!FileStatus::of(target_, false, &named)) {
    return Failure::ofRun(shownName_ + ": cannot tell whether it changed before replacing it: " +
                          std::strerror(errno) + notWritten);
  }
  if (!sameFileUnchanged(held, read_) || !sameFileUnchanged(named, read_)) {
    return Failure::ofRun(changedWhileWorkedOn(shownName_) +
                          " (another program replaced or wrote it)" + notWritten);
  }
  return {};
}

Outcome<void> AtomicOutput::inputInTheWay() const {
  // The file the rename would replace, itself (a link is replaced, not followed).
  FileIdentity there;
  if (keptOff_.empty() || !folder_->identity(name_, &there)) return {};
  for (const FileIdentity& input : keptOff_) {
    if (input == there) {
      return Failure::ofRun(
          shownName_ +
          ": is now one of the input files (it, its folder or an input was moved, linked or "
          "replaced during the run); this run's result was not written");
    }
  }
  return {};
}

Outcome<void> AtomicOutput::replaceChecked() {
  if (!guarded_) {
    Outcome<void> clear = inputInTheWay();
    return clear ? renamed() : clear;
  }
  // The lock held from the check through the rename; every guarded commit takes it.
  int lock = -1;
  Outcome<void> replaced = lockedCheck(&lock);
  if (replaced) replaced = renamed();
  FileLock::unlock(lock);
  return replaced;
}

Outcome<void> AtomicOutput::renamed() {
  const Outcome<void> replaced = folder_->replace(temporary_, name_);
  if (replaced) return {};
  return Failure::ofRun(shownName_ + ": cannot replace: " + replaced.failure().message);
}

Outcome<void> AtomicOutput::flushed() {
  stream_.flush();
  Outcome<void> written;
  if (!writeError().empty()) written = Failure::ofRun(writeError());
  // The replaced file's permissions and owner, or a new file's.
  FileStatus replaced;
  if (folder_->status(name_, true, &replaced)) {
    Descriptors::takeOver(fd_, replaced);
  } else {
    Descriptors::setPermissions(fd_, Descriptors::newFilePermissions());
  }
  if (written && !Descriptors::flushToDisk(fd_)) {
    written = Failure::ofRun(shownName_ + ": cannot write: " + std::strerror(errno));
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (written && closed != 0) {
    written = Failure::ofRun(shownName_ + ": cannot write: " + std::strerror(errno));
  }
  if (written && !stream_) written = Failure::ofRun(shownName_ + ": cannot write");
  return written;
}

Outcome<void> AtomicOutput::commit() {
  // Everything written and on the disk first, then the rename.
  Outcome<void> committed = flushed();
  if (committed) committed = replaceChecked();
  if (!committed) {
    discard();
    return committed;
  }
  PendingFiles::forget(pending_);
  pending_ = PendingFiles::none;
  temporary_.clear();
  return {};
}

}  // namespace tool
