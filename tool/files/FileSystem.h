// FileSystem: the tool's dealings with the operating system's files, in one
// place.
//
// The tool runs on Linux and on Windows (cross-built, and run under wine in
// the tests). Everything that differs between the two, or that every reader
// and writer would otherwise spell out again (opening without handing the
// descriptor to children, reading and writing past EINTR, a file's kind and
// identity, links, the running program's folder, peak memory), lives here,
// so that the rest of the tool holds no platform test. Where Windows lacks
// a notion (symbolic links as POSIX has them, owners, inodes) the Windows
// side answers as for a plain file. On Windows every call on a path uses
// the wide file functions on the path's long form (absolute, prefixed with
// \\?\), so that a path longer than 260 characters is read and written
// alike; the tool's own (narrow) paths and texts are UTF-8 there, as on
// Linux, so that any name the system can hold reaches the file calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tool {

class FileSystem {
 public:
  // What the system tells of a file (fstat, stat or lstat).
  struct Status {
    bool regular = false;      // a regular file (not a folder, device, pipe or socket)
    bool folder = false;       // a folder
    bool stream = false;       // a pipe, FIFO or socket: read once, never again
    bool link = false;         // a symbolic link (only when asked not to follow links)
    uint64_t size = 0;         // bytes, for a regular file; 0 otherwise
    uint64_t links = 1;        // hard links to the file
    int64_t modified = 0;      // modification time in nanoseconds (whole seconds on Windows)
    uint64_t device = 0;       // with `inode`, the file's identity (0 on Windows)
    uint64_t inode = 0;        // see `device`
    uint32_t owner = 0;        // user id (0 on Windows)
    uint32_t group = 0;        // group id (0 on Windows)
    uint32_t permissions = 0;  // the mode's permission bits (07777)
  };

  // Which file a name or a descriptor stands for, whatever the spelling:
  // the device and inode number (on Windows the volume serial number and
  // the file index, which the C runtime's stat does not give).
  struct Identity {
    uint64_t device = 0;  // the device, or volume, holding the file
    uint64_t index = 0;   // the file's number on it
    bool operator==(const Identity& other) const {
      return device == other.device && index == other.index;
    }
  };

  // Opens `path` for reading, in binary mode and not inherited by child
  // processes. The descriptor (the caller closes it), or -1 with `*error`
  // set to "PATH: cannot open: REASON".
  static int openForReading(const std::string& path, std::string* error);
  // Status of the open descriptor `fd`; false when fstat fails.
  static bool status(int fd, Status* status);
  // Status of the file at `path`, through symbolic links when `follow`.
  // False with errno set when there is no such file or it cannot be told.
  static bool status(const std::string& path, bool follow, Status* status);
  // A short name of what a file that is not regular is ("a folder", "a
  // character device", "a FIFO", ...), for messages.
  static std::string kindOf(const std::string& path);
  // Reads up to `size` bytes into `buffer`, retrying after interruptions and
  // short reads until `size` bytes or the end of the file. The bytes read,
  // or -1 with errno set on a read error.
  static int64_t readFully(int fd, void* buffer, size_t size);
  // Writes `size` bytes, retrying after interruptions and short writes.
  // False with errno set when the system refuses (disk full, file too large).
  static bool writeFully(int fd, const void* bytes, size_t size);
  // Moves the descriptor back to the file's start; false with errno set.
  static bool rewind(int fd);
  // Puts standard input and output in binary mode (Windows' C runtime
  // turns CR LF into LF otherwise).
  static void binaryStandardStreams();

  // The identity of the file or folder at `path`, through symbolic links;
  // false when there is none or it cannot be told.
  static bool identity(const std::string& path, Identity* identity);
  // The identity of the file open at `fd`; false when it cannot be told.
  static bool identity(int fd, Identity* identity);
  // The size of the file at `path` in bytes; 0 when it cannot be told.
  static uint64_t sizeOf(const std::string& path);
  // Whether the file at `path` exists and may be read.
  static bool readable(const std::string& path);
  // Whether the user may write the file or folder at `path`; false with
  // errno set otherwise.
  static bool writable(const std::string& path);
  // The file that the symbolic link at `path` finally names, as an absolute
  // path; empty with errno set when it cannot be resolved (a dangling link).
  static std::string resolved(const std::string& path);
  // The folder of the running program ("." when it cannot be told);
  // `argv0` is the fallback where the system does not name the program.
  static std::string programFolder(const char* argv0);
  // Whether the system's file names ignore letter case (Windows: "A.obj"
  // and "a.obj" are one file).
  static bool namesIgnoreCase();
  // `name` (UTF-8) in one letter case, as a file system that ignores case
  // compares names: on Windows the system's own upper-casing of each UTF-16
  // unit (CharUpperBuffW: "ä" and "Ä" alike, as NTFS takes them);
  // elsewhere the ASCII letters alone.
  static std::string caseFolded(const std::string& name);
  // The final component of `path` starts after the returned offset (0 when
  // `path` has no folder part): after the last '/' (or '\\' on Windows).
  static size_t nameStart(const std::string& path);
  // The longest file name the folder `folder` ("" for the working folder)
  // takes, in bytes.
  static size_t nameLimit(const std::string& folder);

  // Creates a new file from `pattern`, whose last six characters are
  // XXXXXX and become unique ones: its descriptor, open for writing, or -1
  // with errno set.
  static int createUnique(std::string* pattern);
  // Makes the folder at `path` and every missing folder above it (an
  // existing folder is fine). False with `*reason` set to the system's
  // reason when one cannot be made or a file is in the way.
  static bool makeFolders(const std::string& path, std::string* reason);
  // Removes the file at `path`; false with errno set when it cannot be.
  static bool remove(const std::string& path);
  // Gives the file open at `fd` the permission bits `permissions` and, where
  // the user may, the owner and group of the file it replaces.
  static void takeOver(int fd, const Status& replaced);
  static void setPermissions(int fd, uint32_t permissions);
  // The permission bits a new file gets (0666 less the umask).
  static uint32_t newFilePermissions();
  // Writes what the system holds of the file at `fd` to the disk; false
  // with errno set when the disk refuses.
  static bool flushToDisk(int fd);
  // Asks the system to start writing bytes [offset, offset + size) of the
  // file at `fd` to the disk now, without waiting for them, so that a
  // flushToDisk() later has less left to wait for. Where the system offers
  // no such request it does nothing; it never fails (flushToDisk tells).
  static void startWritingToDisk(int fd, uint64_t offset, uint64_t size);
  // Holds an exclusive advisory lock (flock) on the existing file at
  // `path` until unlock(), trying again for up to `waitMilliseconds` while
  // another process holds one; `*held` is what fstat tells of the file.
  // The file is opened without blocking (a FIFO put in its place waits for
  // no writer) and only a regular file is locked: anything else gives true
  // with `*lock` -1 and `*held` telling what it is. False with errno set
  // when it cannot be opened or told, EWOULDBLOCK when the other lock is
  // still held after the wait. On Windows, which refuses to replace a file
  // that is open, nothing is held and `*held` is its stat.
  static bool lock(const std::string& path, int waitMilliseconds, Status* held, int* lock);
  // Lets go of the lock of lock() (`lock` -1: none is held).
  static void unlock(int lock);
  // Renames `from` onto `to`, replacing an existing `to`. False with
  // `*error` set to the system's reason.
  static bool replace(const std::string& from, const std::string& to, std::string* error);

  // The same calls through a folder's descriptor, for OutputFolder (POSIX;
  // on Windows each fails with ENOSYS and the path calls stand in):
  // a descriptor on the folder at `path` that names it for the calls below
  // (-1 with errno set), the status of `name` in it, a new file from the
  // name `pattern` ending in XXXXXX (as createUnique), removing `name`, and
  // renaming `from` onto `to` in it.
  static int openFolder(const std::string& path);
  static bool statusIn(int folder, const std::string& name, bool follow, Status* status);
  static int createUniqueIn(int folder, std::string* pattern);
  static bool removeIn(int folder, const std::string& name);
  static bool replaceIn(int folder, const std::string& from, const std::string& to,
                        std::string* error);

  // Gives standard input, output or error that the caller closed (`>&-`) a
  // stand-in that refuses every read and write (/dev/null opened the other
  // way), so that a write to standard output fails and is told, and no file
  // the tool opens takes the number and gets what was meant for the stream.
  // Elsewhere than POSIX this does nothing.
  static void holdClosedStandardStreams();

#if defined(_WIN32)
  // The command line's arguments as the wide entry point gets them, in
  // UTF-8 (the C runtime's narrow ones keep only what the ANSI code page
  // can spell: other characters of a file name arrive as '?').
  static std::vector<std::string> utf8Arguments(int argc, wchar_t** argv);
#endif
  // Lets a Windows console show the tool's UTF-8 messages as such, its
  // output code page set back when the process exits or is ended from the
  // console (Ctrl+C, Ctrl+Break, the window closed); elsewhere, and when no
  // console is attached, this does nothing.
  static void showUtf8OnConsole();

  // The user the process acts as (its effective user id; 0 on Windows).
  static uint32_t userId();

  // Whether standard error / standard output is a terminal.
  static bool standardErrorIsTerminal();
  static bool standardOutputIsTerminal();
  // The most memory the process has held so far, in megabytes (0 where unknown).
  static double peakMegabytes();
  // Gives the system back the free memory the allocator keeps, that of
  // every thread's arena too (glibc keeps what worker threads freed mapped;
  // elsewhere this does nothing).
  static void releaseFreeMemory();
  // Lets every thread allocate from one arena (glibc otherwise gives each
  // worker thread its own, whose freed memory stays with it, tens of
  // megabytes each on a large file); elsewhere this does nothing.
  static void shareOneAllocatorArena();
};

}  // namespace tool
