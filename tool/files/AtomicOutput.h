// AtomicOutput: an output file that appears whole or not at all.
//
// The tool writes files of hundreds of megabytes and may replace its own
// input; a full disk or a failure half-way must never leave a truncated
// file behind. The output is written to a temporary file in the target's
// folder (so that the rename stays on one file system), flushed to the
// disk, and renamed over the target only when everything has been written.
// Its bytes are sent on to the disk in steps as they are written, so that
// the flush at the end has only the last of them to wait for.
// Until then a signal that ends the process removes the temporary file
// (PendingFiles). The replaced file's permissions, and its owner and group
// where the user may set them, go to the new file.
//
// The target is the file to create or replace itself: a symbolic link is
// resolved by the caller (OutputTarget), so that the link stays a link.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"
#include "tool/files/FileStreambuf.h"
#include "tool/files/OutputFolder.h"

namespace tool {

class AtomicOutput {
 public:
  AtomicOutput() = default;
  // Removes the temporary file unless commit() succeeded.
  ~AtomicOutput();

  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Creates the temporary file for `target` in its folder, opened now;
  // `shownName` names the target in messages. A Failure of the run (status
  // 1), "NAME: cannot create a file in its folder: REASON", when the folder
  // does not take it.
  Outcome<void> open(const std::string& target, const std::string& shownName);
  // The same for the file `name` of `folder` (not null), opened before: the
  // temporary is made, renamed and removed through it, wherever its path
  // leads by then.
  Outcome<void> open(const std::shared_ptr<const OutputFolder>& folder, const std::string& name,
                     const std::string& shownName);
  Outcome<void> open(const std::string& target) { return open(target, target); }
  // Where to write; valid between open() and commit().
  std::ostream& stream() { return stream_; }
  // "NAME: cannot write: REASON" when a write to stream() failed; empty
  // while every write succeeded.
  std::string writeError() const;
  // How long a commit waits for another program's lock on the target.
  static constexpr int defaultLockWaitMilliseconds = 10000;
  // From now on commit() replaces the target only while it is still the
  // regular file `read` tells of (its identity, size and modification
  // time): for --in-place, whose target is the input read at the start.
  // The check and the rename run under an exclusive advisory lock on the
  // target that every such commit takes, so of two runs replacing one file
  // at once the later fails ("the file changed while it was being worked
  // on") instead of silently undoing the edit of the other. A lock another
  // program holds is waited for `lockWaitMilliseconds` at most; the commit
  // then fails, saying so. The target is opened without blocking, so that
  // a FIFO put in its place is refused, not waited on.
  void replaceOnly(const FileStatus& read, int lockWaitMilliseconds = defaultLockWaitMilliseconds);
  // From now on commit() never renames over a file that is one of
  // `inputs` (a folder moved or swapped for an input's during the run); it
  // fails instead. The check is made just before the rename.
  void keepOff(const std::vector<FileIdentity>& inputs);
  // Flushes the temporary file to the disk and renames it onto the target.
  // A Failure of the run (status 1: "NAME: cannot write: REASON", or why the
  // target may not be replaced), and the temporary file removed, on any
  // failure.
  Outcome<void> commit();

  // The temporary name for `target`: hidden, beside it, and within the
  // folder's name limit (the target's own name is shortened to fit).
  static std::string temporaryPattern(const std::string& target);

 private:
  void discard();
  Outcome<void> flushed();              // the temporary written whole, on the disk and closed
  Outcome<void> replaceChecked();       // the rename, under the lock when guarded_
  Outcome<void> renamed();              // the temporary renamed onto the target
  Outcome<void> inputInTheWay() const;  // fails when the rename would replace an input
  // Takes the lock into *lock (-1: none) and checks the target is still
  // read_; fails with what is wrong.
  Outcome<void> lockedCheck(int* lock) const;

  std::shared_ptr<const OutputFolder> folder_;  // the target's, from open() on
  std::string name_;                            // the target's name in folder_
  std::string target_;                          // the same as a path, for the lock and messages
  std::string shownName_;                       // the target as messages name it
  std::string temporary_;  // the file written, a name in folder_; empty when there is none
  std::vector<FileIdentity> keptOff_;  // files the rename must not replace
  int fd_ = -1;                        // open on temporary_ between open() and commit()
  int pending_ = -1;                   // the PendingFiles slot of temporary_
  bool guarded_ = false;               // replaceOnly() was called: `read_` must still be the target
  FileStatus read_;                    // the file the target must still be, when guarded_
  int lockWait_ = defaultLockWaitMilliseconds;  // for another program's lock, when guarded_
  FileStreambuf buffer_;                        // writes to fd_
  std::ostream stream_{&buffer_};               // over buffer_
};

}  // namespace tool
