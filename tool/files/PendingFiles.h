// PendingFiles: temporary files that no signal may leave behind.
//
// The tool writes every output under a temporary name and renames it at
// the end. Whatever ends the process before then, the temporary file must
// go: every signal whose default action ends the process (all but SIGKILL,
// which cannot be caught) first removes the watched files, then ends the
// process as the signal would have. SIGXFSZ (a file-size limit exceeded)
// is ignored instead, so that the write fails with EFBIG and the writer
// reports it. Signals that the caller's shell ignores stay ignored.
//
// Up to `capacity` files are watched at once, from any thread; the handlers
// are installed by installHandlers() or at the first watch(). A signal
// handled on one thread while another is making a watched file waits (a
// second at most) for that file's slot to be filled in. On Windows nothing
// is watched.
#pragma once

#include <functional>
#include <string>

namespace tool {

class PendingFiles {
 public:
  static constexpr int capacity = 64;  // files watched at once
  static constexpr int none = -1;      // the slot of a file that is not watched

  // Installs the signal handlers now, so that from here on SIGXFSZ is
  // ignored for every write, standard output's too (it fails with EFBIG).
  // Installing them again does nothing.
  static void installHandlers();
  // Creates a new file from `pattern` (UniqueFile::create) and
  // watches it until forget(), with signals held meanwhile, so that no
  // signal finds the file made but not yet watched. The descriptor, or -1
  // with errno set; `*slot` is the slot to forget, or `none` when every
  // slot is taken or the path is too long to keep.
  static int createWatched(std::string* pattern, int* slot);
  // The same for a file named `pattern` in the folder open at `folder`
  // (UniqueFile::createIn), removed through that descriptor, which
  // must stay open until forget().
  static int createWatchedIn(int folder, std::string* pattern, int* slot);
#if !defined(_WIN32)
  // What createWatched() and createWatchedIn() do, the file made by
  // `create` (a descriptor, `*pattern` then naming the file; or -1 with
  // errno set): the slot is taken before the file is made and armed after,
  // all with this thread's signals held. `folder` is -1 or the descriptor
  // `*pattern` lies in.
  static int createInSlot(int folder, std::string* pattern, int* slot,
                          const std::function<int(std::string*)>& create);
#endif
  // Watches the existing file `path` until forget(): its slot, or `none`.
  static int watch(const std::string& path);
  // Stops watching the file of `slot` (`none` is allowed and does nothing).
  static void forget(int slot);

 private:
  // Watches the file `path` in the folder open at `folder` (-1: `path` alone).
  static int watchIn(int folder, const std::string& path);
#if !defined(_WIN32)
  // A free slot, marked busy (being filled in), or `none`.
  static int takeSlot();
  // Fills in the busy `slot` with `path` in `folder` and arms it.
  static void arm(int slot, int folder, const std::string& path);
#endif
};

}  // namespace tool
