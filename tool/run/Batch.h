// Batch: several input files in one call, some of them at once.
//
// Each file runs on its own (its own document, host and messages) and
// cannot stop the others. With one job the files run one after the other
// and write straight to the tool's streams, so that progress and messages
// appear as they happen. With more, each file's messages and listings are
// gathered and printed whole when the file is done, so that the lines of
// two files never interleave; files start in the order given. Of several
// files, every message line names its file (FileMessages), so that a log
// can be searched by file whatever order the files finished in. The calling
// thread works on files too, and files no worker takes (none is free, or
// the system started none) go to the threads that did take some, so every
// file runs whatever the limits.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

namespace threads {
class ThreadPool;
}

namespace tool {

class Batch {
 public:
  // Runs file `index` (0 to count-1), writing its messages to `messages`
  // and its listings to `data`; gives its exit status. Called from several
  // threads at once when jobs > 1, each call for a different index.
  using FileRun = std::function<int(size_t index, std::ostream& messages, std::ostream& data)>;
  // File `index` as its messages name it.
  using FileName = std::function<std::string(size_t index)>;

  // `jobs` (at least 1) files at once, on `pool`'s workers and the calling
  // thread (not owned, must outlive the batch); `messages` and `data` are
  // where the files' texts go (standard error and standard output). `name`
  // (when not empty) names the files in the message lines of a batch of
  // several.
  Batch(threads::ThreadPool& pool, unsigned jobs, std::ostream& messages, std::ostream& data,
        FileName name = {});

  // Runs `count` files; gives the highest exit status of them (0 for none).
  // What a run throws (std::bad_alloc) stops the files not yet started and
  // is thrown again on the calling thread once every worker has ended.
  int run(size_t count, const FileRun& file);

 private:
  int runInTurn(size_t count, const FileRun& file);
  int runAtOnce(size_t count, const FileRun& file);
  // File `index` of `count`, its messages named when there are several.
  int runOne(size_t index, size_t count, const FileRun& file, std::ostream& messages,
             std::ostream& data) const;

  threads::ThreadPool& pool_;  // whose workers run the files beside the calling thread
  unsigned jobs_;              // at least 1
  std::ostream& messages_;     // the tool's standard error
  std::ostream& data_;         // the tool's standard output
  FileName name_;              // empty: message lines are left as they are
};

}  // namespace tool
