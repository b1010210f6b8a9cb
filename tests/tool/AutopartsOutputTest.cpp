// The tool end to end on what it writes and the files around it: targets
// that are not regular files, links, read-only files, a full disk, a
// file-size limit, long names, signals, the preview picture. Each case
// checks that nothing but the asked-for file changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ToolProcess.h"

extern char** environ;

namespace tool {

namespace {

namespace fs = std::filesystem;

using testsupport::runShell;
using testsupport::slurp;
using testsupport::ToolProcess;
using testsupport::ToolRun;

// One triangle, one part:
//
//   3
//   | `.
//   1--2
// A sanitizer's runtime reserves its shadow memory at start (no run under
// `ulimit -v`) and its leak check needs threads of its own (none under a
// limit on the user's processes).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

const char triangle[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
const char triangleNamed[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\ng AutoPart00001\nf 1 2 3\n";

// Many single points, one part each: an input whose output takes a while
// to write, and more than a small disk holds.
std::string manyPoints(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "v 0 0 0\n";
  for (int i = 1; i <= count; ++i) text += "p " + std::to_string(i) + "\n";
  return text;
}

// What a path is, without following a link: its type bits, and where a link points.
std::string nodeOf(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return "missing";
  std::string node = std::to_string(status.st_mode & S_IFMT);
  if (S_ISLNK(status.st_mode)) node += " -> " + fs::read_symlink(path).string();
  return node;
}

class AutopartsOutput : public testsupport::ToolFolderTest {
 protected:
  // Runs shell text in a private mount namespace with a tmpfs of `kilobytes`
  // mounted on the folder `small`; the text's status, and its output. False
  // when the machine allows no such namespace (then the case is skipped).
  bool onSmallDisk(int kilobytes, const std::string& text, ToolRun* run) const {
    const std::string small = path("small");
    fs::create_directories(small);
    const std::string inner = "mount -t tmpfs -o size=" + std::to_string(kilobytes) + "k tmpfs '" +
                              small + "' || exit 99; " + text;
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    *run = runShell("cd '" + folder_.string() + "' && " + unshare + " sh -c \"" + inner + "\"");
    return run->status != 99 && run->output.find("unshare:") == std::string::npos;
  }

  // Stops `child` (SIGSTOP) as soon as a temporary file whose name begins
  // with `prefix` appears in the folder, before the tool renames it. False,
  // with the child killed and reaped, when it finished or a minute passed
  // before the file was seen.
  bool stopOnceTemporaryAppears(pid_t child, const std::string& prefix) const {
    bool caught = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!caught && std::chrono::steady_clock::now() < give_up) {
      for (const auto& entry : fs::directory_iterator(folder_)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) caught = true;
      }
      if (caught) ::kill(child, SIGSTOP);
      int status = 0;
      if (!caught && ::waitpid(child, &status, WNOHANG) == child) break;
    }
    if (!caught) {
      ::kill(child, SIGKILL);
      ::waitpid(child, nullptr, 0);
    }
    return caught;
  }
};

// Targets that exist and are not regular files: refused, and left as they were.
TEST_F(AutopartsOutput, TargetThatIsNoRegularFileIsRefusedAndKept) {
  put("in.obj", triangle);
  fs::create_directories(path("folder"));
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0644), 0);
  fs::create_directory_symlink("folder", path("link-to-folder"));
  fs::create_symlink("fifo", path("link-to-fifo"));
  fs::create_symlink("/dev/null", path("link-to-null"));
  std::vector<std::string> targets = {"folder", "fifo", "link-to-folder", "link-to-fifo",
                                      "link-to-null"};
  // A null device of the folder's own (only root may make device nodes).
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    targets.emplace_back("null");
  } else {
    std::cout << "note: the device node case needs root; skipped\n";
  }
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    const std::string before = nodeOf(path(target));
    const ToolRun run = autoparts("in.obj -o " + target);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("autoparts: " + target + ": is "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
    EXPECT_EQ(nodeOf(path(target)), before);
  }
  EXPECT_EQ(slurp(path("in.obj")), triangle);
  EXPECT_EQ(fs::directory_iterator(path("folder")), fs::directory_iterator());
}

TEST_F(AutopartsOutput, DashWritesStandardOutput) {
  put("in.obj", triangle);
  const ToolRun run = shell(tool() + " in.obj -o - > out.obj");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(slurp(path("out.obj")), triangleNamed);
  EXPECT_NE(run.output.find("autoparts: written to standard output"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("AutoPart00001\n"), std::string::npos) << "data on standard error";

  const ToolRun full = shell(tool() + " in.obj -o - > /dev/full");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_NE(full.output.find("autoparts: standard output: cannot write: No space left on device"),
            std::string::npos)
      << full.output;
}

// A link is written through: the file it names gets the result, the link stays.
TEST_F(AutopartsOutput, SymbolicLinkTargetWrittenThroughAndKept) {
  struct Case {
    const char* name;
    const char* arguments;
  };
  const Case cases[] = {
      {"Output", "in.obj -o link.obj"},
      {"InPlace", "--in-place link.obj"},
      {"OutputThroughALinkedFolder", "in.obj -o linked/real.obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.obj", triangle);
    fs::create_directories(path("real"));
    put("real/real.obj", triangle);
    fs::remove(path("link.obj"));
    fs::remove(path("linked"));
    fs::create_symlink("real/real.obj", path("link.obj"));
    fs::create_directory_symlink("real", path("linked"));
    const ToolRun run = autoparts(c.arguments);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(path("link.obj")));
    EXPECT_EQ(fs::read_symlink(path("link.obj")), "real/real.obj");
    EXPECT_EQ(slurp(path("real/real.obj")), triangleNamed);
    EXPECT_EQ(slurp(path("in.obj")), triangle);
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "link.obj", "linked", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(path("real")), fs::directory_iterator()), 1);
  }
}

TEST_F(AutopartsOutput, LinkToNothingIsRefused) {
  put("in.obj", triangle);
  fs::create_symlink("nowhere.obj", path("dangling.obj"));
  const ToolRun run = autoparts("in.obj -o dangling.obj");
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("dangling.obj: is a symbolic link to a file that does not exist"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(files(), (std::vector<std::string>{"dangling.obj", "in.obj"}));
}

// Replacing a file of several hard links would leave the others with the old bytes.
TEST_F(AutopartsOutput, HardLinkedTargetIsRefused) {
  for (const char* arguments : {"in.obj -o out.obj", "--in-place out.obj"}) {
    SCOPED_TRACE(arguments);
    put("in.obj", triangle);
    fs::remove(path("other.obj"));
    put("out.obj", triangle);
    fs::create_hard_link(path("out.obj"), path("other.obj"));
    const ToolRun run = autoparts(arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("out.obj: has 2 hard links"), std::string::npos) << run.output;
    EXPECT_EQ(slurp(path("out.obj")), triangle);
    EXPECT_EQ(fs::hard_link_count(path("out.obj")), 2u);
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "other.obj", "out.obj"}));
  }
}

// A read-only file in a folder everyone may write: root may replace it (as
// cp does), an ordinary user may not. Run as nobody when the test runs as root.
TEST_F(AutopartsOutput, ReadOnlyTargetIsRefusedForAnOrdinaryUser) {
  std::string asUser;
  if (::geteuid() == 0) {
    asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    if (shell(asUser + tool() + " --version").status != 0) {
      GTEST_SKIP() << "cannot run the tool as nobody (setpriv, or the build is not readable)";
    }
  }
  fs::permissions(folder_, fs::perms::all);
  for (const char* arguments : {"in.obj -o out.obj", "--in-place out.obj"}) {
    SCOPED_TRACE(arguments);
    std::error_code ignored;
    fs::permissions(path("out.obj"), fs::perms::owner_all, fs::perm_options::add, ignored);
    put("in.obj", triangle);
    put("out.obj", triangle);
    fs::permissions(path("out.obj"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct stat before {};
    ASSERT_EQ(::stat(path("out.obj").c_str(), &before), 0);
    const ToolRun run = shell(asUser + tool() + " " + arguments);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("autoparts: out.obj: cannot write: Permission denied"),
              std::string::npos)
        << run.output;
    struct stat after {};
    ASSERT_EQ(::stat(path("out.obj").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(slurp(path("out.obj")), triangle);
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "out.obj"}));
  }
}

// Another user's file in a sticky folder (mode 1777, as /tmp) may be
// written but not replaced: refused before the input is read, where the
// rename failed after all the work. A new file there is written as ever.
TEST_F(AutopartsOutput, AnotherUsersFileInAStickyFolderIsRefusedUpFront) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to make a file of another user's";
  const std::string asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  if (shell(asUser + tool() + " --version").status != 0) {
    GTEST_SKIP() << "cannot run the tool as nobody (setpriv, or the build is not readable)";
  }
  fs::permissions(folder_, fs::perms::all);
  fs::create_directories(path("shared"));
  fs::permissions(path("shared"), fs::perms::all | fs::perms::sticky_bit);
  struct Case {
    const char* arguments;
    const char* target;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"--in-place shared/in.obj", "shared/in.obj", 1,
       "autoparts: shared/in.obj: cannot replace it: it is another user's file in a sticky "
       "folder"},
      {"in.obj -o shared/out.obj", "shared/out.obj", 1,
       "autoparts: shared/out.obj: cannot replace it: it is another user's file in a sticky "
       "folder"},
      {"in.obj -o shared/new.obj", "shared/new.obj", 0, "autoparts: written to shared/new.obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    put("in.obj", triangle);
    for (const char* name : {"shared/in.obj", "shared/out.obj"}) {
      put(name, triangle);
      fs::permissions(path(name), fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write |
                                      fs::perms::others_read | fs::perms::others_write);
    }
    fs::remove(path("shared/new.obj"));
    struct stat before {};
    const bool existed = ::stat(path(c.target).c_str(), &before) == 0;
    const ToolRun run = shell(asUser + tool() + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    if (c.status == 0) {
      EXPECT_EQ(slurp(path(c.target)), triangleNamed);
      continue;
    }
    EXPECT_EQ(run.output.find("(OBJ)"), std::string::npos) << "the input was read: " << run.output;
    struct stat after {};
    ASSERT_TRUE(existed);
    ASSERT_EQ(::stat(path(c.target).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(slurp(path(c.target)), triangle);
    EXPECT_EQ(std::distance(fs::directory_iterator(path("shared")), fs::directory_iterator()), 2);
  }
}

// A full disk, for an output larger than any buffer and for a small one
// (whose bytes reach the disk only at the end): the file and the reason named.
TEST_F(AutopartsOutput, FullDiskNamesTheOutputAndTheReason) {
  put("big.obj", manyPoints(5000));
  put("in.obj", triangle);
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"LargeOutput", " big.obj -o small/out.obj"},
      {"SmallOutputOnAFullDisk", " in.obj -o small/out.obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fill the disk first, so that even a few bytes do not fit.
    const std::string fill = std::string(c.name) == "LargeOutput"
                                 ? ""
                                 : "cat big.obj big.obj big.obj > small/fill 2>/dev/null; ";
    ToolRun run;
    if (!onSmallDisk(32, fill + tool() + c.text + "; s=\\$?; ls -A small; exit \\$s", &run)) {
      GTEST_SKIP() << "no private mount namespace for a small disk here: " << run.output;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("autoparts: small/out.obj: cannot write: No space left on device"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("autoparts-"), std::string::npos) << "a temporary file was left";
    EXPECT_EQ(run.output.find("out.obj\n"), std::string::npos) << run.output;
  }
}

// Past `ulimit -f` a write fails with EFBIG: a message, not a death by SIGXFSZ.
TEST_F(AutopartsOutput, FileSizeLimitIsAWriteError) {
  put("big.obj", manyPoints(20000));
  const ToolRun run = shell("ulimit -f 64; " + tool() + " big.obj -o out.obj");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("autoparts: out.obj: cannot write: File too large"), std::string::npos)
      << run.output;
  EXPECT_EQ(files(), std::vector<std::string>{"big.obj"});
}

// Standard output that takes no more (a full device, a closed stream, a pipe
// whose reader is gone with SIGPIPE ignored, a file-size limit): every
// listing and the mesh tell the system's reason with status 1, never an
// exit 0 with a cut listing nor a death by SIGXFSZ.
TEST_F(AutopartsOutput, StandardOutputThatTakesNoMoreIsTold) {
  put("in.obj", triangle);
  put("many.obj", manyPoints(300));
  // A pipe without a reader: a FIFO opened both ways, written, its reading end closed.
  const std::string noReader = "mkfifo fifo; exec 4<>fifo 3>fifo 4<&-; trap '' PIPE; ";
  struct Case {
    const char* name;
    std::string text;
    const char* said;
  };
  const Case cases[] = {
      {"PartsOnAFullDevice", tool() + " in.obj --parts > /dev/full",
       "standard output: cannot write: No space left on device"},
      {"PartsOnAClosedStream", tool() + " in.obj --parts >&-",
       "standard output: cannot write: Bad file descriptor"},
      {"PartsIntoAPipeWithoutReader", noReader + tool() + " in.obj --parts >&3",
       "standard output: cannot write: Broken pipe"},
      {"HelpOnAFullDevice", tool() + " --help > /dev/full",
       "standard output: cannot write: No space left on device"},
      {"ReportOnAFullDevice", tool() + " in.obj --report - > /dev/full",
       "standard output: cannot write the report: No space left on device"},
      {"MeshPastAFileSizeLimit", "ulimit -f 1; " + tool() + " many.obj -o - > listing",
       "standard output: cannot write: File too large"},
      {"ReportPastAFileSizeLimit", "ulimit -f 1; " + tool() + " many.obj --report - > listing",
       "standard output: cannot write the report: File too large"},
      {"PartsPastAFileSizeLimit", "ulimit -f 1; " + tool() + " many.obj --parts > listing",
       "standard output: cannot write: File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = shell("(" + c.text + ")");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(std::string("autoparts: ") + c.said), std::string::npos)
        << run.output;
    EXPECT_EQ(slurp(path("in.obj")), triangle);
    fs::remove(path("listing"));
    fs::remove(path("fifo"));
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "many.obj"}));
  }
}

// Memory that runs out is a failure of the file, told as such (it ended the
// tool with std::terminate, status 134). One face of three million corners
// needs some 100 MB. Under a low `ulimit -v` reading or the host's records
// run out; a little higher the tool's own work fits and the plug-in's lists
// of each point's polygons do not, so the plug-in ends its edit with the
// host's no-memory code, which names the file too (it was told as
// "discarded its edit (error 1)"). Where the one gives way to the other
// moves with the pointer width and the build, so the limits are swept: every
// run ends whole or as the file's out of memory, and both kinds are met.
TEST_F(AutopartsOutput, MemoryRunningOutIsTheFilesFailure) {
  if (underSanitizer) GTEST_SKIP() << "a sanitizer's memory does not fit under ulimit -v";
  std::string face = "f";
  for (int i = 0; i < 1000000; ++i) face += " 1 2 3";
  put("wide.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + face + "\n");
  const std::string toolRanOut = "autoparts: wide.obj: out of memory: the file needs more";
  const std::string pluginRanOut =
      "autoparts: wide.obj: out of memory in the plug-in: the file needs more than the system "
      "gives; nothing was changed or written\n";
  bool toolRanOutOnce = false;
  bool pluginRanOutOnce = false;
  for (int limit = 20000; limit <= 200000; limit += 10000) {  // ulimit -v, in kB
    SCOPED_TRACE(limit);
    const ToolRun run = shell("ulimit -v " + std::to_string(limit) + "; " + tool() +
                              " --threads 1 wide.obj -o out.obj");
    if (run.status == 0) {
      EXPECT_EQ(files(), (std::vector<std::string>{"out.obj", "wide.obj"}));
      fs::remove(path("out.obj"));
      continue;
    }
    EXPECT_EQ(run.status, 1) << run.output;
    const bool byTool = run.output.find(toolRanOut) != std::string::npos;
    const bool byPlugin = run.output.find(pluginRanOut) != std::string::npos;
    EXPECT_TRUE(byTool || byPlugin) << run.output;
    toolRanOutOnce = toolRanOutOnce || byTool;
    pluginRanOutOnce = pluginRanOutOnce || byPlugin;
    EXPECT_EQ(files(), std::vector<std::string>{"wide.obj"});
  }
  EXPECT_TRUE(toolRanOutOnce) << "no limit made the tool itself run out";
  EXPECT_TRUE(pluginRanOutOnce) << "no limit made the plug-in run out";
}

// Worker threads that the system will not start: under a limit on the
// user's threads (as a user of the test's own, whose only process is the
// tool, since root is not held to the limit) every file still runs, on the
// threads that did start; under a memory limit each file is written whole
// or told to have run out of memory. Never an abort (std::system_error,
// status 134), never a file half-written.
TEST_F(AutopartsOutput, WorkerThreadsThatCannotStartLeaveTheirFilesToTheOthers) {
  if (underSanitizer) GTEST_SKIP() << "a sanitizer's runtime does not start under these limits";
  constexpr int files = 16;
  std::string inputs;
  for (int i = 0; i < files; ++i) {
    put("t" + std::to_string(i) + ".obj", triangle);
    inputs += " t" + std::to_string(i) + ".obj";
  }
  fs::create_directories(path("out"));
  fs::permissions(folder_, fs::perms::all);
  fs::permissions(path("out"), fs::perms::all);
  const std::string ownUser = "setpriv --reuid=" + std::to_string(40000 + ::getpid() % 20000) +
                              " --regid=65534 --clear-groups ";
  const bool asOwnUser = ::geteuid() != 0 || shell(ownUser + tool() + " --version").status == 0;
  struct Case {
    const char* name;
    std::string text;
    bool everyFileWritten;
  };
  const Case cases[] = {
      {"ThreadLimit",
       (::geteuid() == 0 ? ownUser : "") + "prlimit --nproc=1 " + tool() + " -j 4 --threads 2" +
           inputs + " --out-dir out",
       true},
      {"MemoryLimit", "ulimit -v 80000; " + tool() + " -j 16" + inputs + " --out-dir out", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.everyFileWritten && !asOwnUser) {
      std::cout << "note: cannot run the tool as a user of its own (setpriv); skipped\n";
      continue;
    }
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    fs::permissions(path("out"), fs::perms::all);
    const ToolRun run = shell(c.text);
    if (c.everyFileWritten) {
      EXPECT_EQ(run.status, 0) << run.output;
    } else {
      EXPECT_TRUE(run.status == 0 || run.status == 1) << run.output;
    }
    for (int i = 0; i < files; ++i) {
      const std::string name = "t" + std::to_string(i) + ".obj";
      SCOPED_TRACE(name);
      const bool written = fs::exists(path("out/" + name));
      if (written) {
        EXPECT_EQ(slurp(path("out/" + name)), triangleNamed);
      }
      if (c.everyFileWritten || !written) {
        EXPECT_NE(run.output.find(written ? "autoparts: " + name + ": written to out/" + name
                                          : "autoparts: " + name + ": out of memory"),
                  std::string::npos)
            << run.output;
      }
    }
    for (const auto& entry : fs::directory_iterator(path("out"))) {
      EXPECT_EQ(entry.path().filename().string().find("autoparts-"), std::string::npos)
          << "a temporary file was left";
    }
  }
}

// Memory that runs out while the report of several files is put together
// (each file's entry fits, all of them at once do not) ended the tool with
// std::terminate (status 134). Six files of 50,000 parts each, a point and
// a part per line: under `ulimit -v` of 170 MB (150 MB for the run, and
// about 20 MB of address space for the libraries a build with assimp maps
// at start) the files run and the report
// does not fit. Either outcome is sound: the report whole, or status 1,
// "out of memory" and no report at all.
TEST_F(AutopartsOutput, MemoryRunningOutForTheReportWritesNoReport) {
  if (underSanitizer) GTEST_SKIP() << "a sanitizer's memory does not fit under ulimit -v";
  std::string text;
  constexpr int parts = 50000;
  for (int i = 0; i < parts; ++i) text += "v " + std::to_string(i) + " 0 0\n";
  for (int i = 1; i <= parts; ++i) text += "p " + std::to_string(i) + "\n";
  std::string inputs;
  for (int i = 0; i < 6; ++i) {
    put("q" + std::to_string(i) + ".obj", text);
    inputs += " q" + std::to_string(i) + ".obj";
  }
  const ToolRun run =
      shell("ulimit -v 170000; " + tool() + " --threads 1" + inputs + " --report r.json");
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(run.output.find("autoparts: q" + std::to_string(i) + ".obj (OBJ)"), std::string::npos)
        << run.output;
  }
  if (run.status == 0) {
    EXPECT_NE(slurp(path("r.json")).find("{\"input\": \"q5.obj\""), std::string::npos);
  } else {
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("autoparts: r.json: out of memory"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(path("r.json")));
  }
  for (const std::string& name : files()) {
    EXPECT_EQ(name.find("autoparts-"), std::string::npos) << "a temporary file was left";
  }
}

// The temporary name must fit where the output's own name fits.
TEST_F(AutopartsOutput, LongestOutputNameIsWritten) {
  put("in.obj", triangle);
  const std::string name = std::string(251, 'n') + ".obj";  // 255 bytes, the usual limit
  const ToolRun run = autoparts("in.obj -o " + name);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(slurp(path(name)), triangleNamed);
  EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", name}));
}

// A signal that ends the tool while it writes takes the temporary file with
// it. The tool is stopped as soon as its temporary file appears, signalled,
// and let go.
TEST_F(AutopartsOutput, SignalWhileWritingRemovesTheTemporaryFile) {
  put("big.obj", manyPoints(1500000));
  for (const int signal : {SIGQUIT, SIGUSR1, SIGALRM, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const std::string input = path("big.obj");
    const std::string output = path("out.obj");
    std::vector<std::string> words = {
        ToolProcess::toolPath(), "--module", ToolProcess::modulePath(), input, "-o", output};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Wait for the temporary file, then stop the tool before it is renamed.
    if (!stopOnceTemporaryAppears(child, ".out.obj.autoparts-")) {
      GTEST_SKIP() << "the tool finished before its temporary file was seen";
    }
    ::kill(child, signal);
    ::kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // Renamed between the sight and the stop: the output is whole.
      EXPECT_TRUE(fs::exists(output));
      fs::remove(output);
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    }
    EXPECT_EQ(files(), std::vector<std::string>{"big.obj"});
  }
}

// Every file under the folder: its kind, where a link points, and its bytes.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = fs::relative(entry.path(), folder).string();
    const std::string node = nodeOf(entry.path().string());
    tree[name] =
        entry.is_symlink() || !entry.is_regular_file() ? node : node + ": " + slurp(entry.path());
  }
  return tree;
}

// Two files of a call, read or written, that are one file on the disk
// whatever their spelling (a link, `..`, a redirection of standard output):
// the call is refused, exit status 2, naming both, with nothing read or
// written.
//
//   a.obj b.obj    sub/    lnk.json -> a.obj    r.json
//   a/x.obj  b/y.obj  od/x.obj -> ../b/y.obj
TEST_F(AutopartsOutput, FilesThatAreOneFileAreRefusedBeforeAnyWork) {
  struct Case {
    const char* name;
    const char* arguments;  // shell text after the tool
    const char* said;
  };
  const Case cases[] = {
      {"ReportOverTheInput", "a.obj --report a.obj",
       "a.obj: is the input file a.obj; give --report a file of its own"},
      {"ReportOverTheOutput", "a.obj -o out.obj --report out.obj",
       "out.obj: is the output file out.obj; give --report a file of its own"},
      {"ReportOverTheFileReplacedInPlace", "--in-place a.obj --report a.obj",
       "a.obj: is the input file a.obj; give --report"},
      {"ReportThroughDotDot", "a.obj --report sub/../a.obj",
       "sub/../a.obj: is the input file a.obj; give --report"},
      {"ReportThroughALink", "a.obj --report lnk.json",
       "lnk.json: is the input file a.obj; give --report"},
      {"ReportOverThePreview", "a.obj --preview p.png --report p.png",
       "p.png: is the preview p.png; give --report"},
      {"ReportOverAResultInTheFolder", "a.obj b.obj --out-dir od --report od/b.obj",
       "od/b.obj: is the output file od/b.obj; give --report"},
      {"ResultThroughALinkOverAnotherInput", "a/x.obj b/y.obj --out-dir od",
       "od/x.obj: is the input file b/y.obj; the result of a/x.obj would replace it"},
      {"StandardOutputAppendedToTheInput", "a.obj -o - >> a.obj",
       "standard output: is the input file a.obj; send standard output to another file"},
      {"StandardOutputOpenOnTheInput", "a.obj -o - 1<> a.obj",
       "standard output: is the input file a.obj"},
      {"StandardOutputIsStandardInput", "- -o - < a.obj >> a.obj",
       "standard output: is standard input"},
      {"ListingIntoTheReport", "a.obj --report r.json --parts >> r.json",
       "standard output: is the report r.json"},
  };
  put("a.obj", triangle);
  put("b.obj", triangle);
  put("r.json", "{}\n");
  for (const char* folder : {"sub", "od", "a", "b"}) fs::create_directories(path(folder));
  put("a/x.obj", triangle);
  put("b/y.obj", triangle);
  fs::create_symlink("a.obj", path("lnk.json"));
  fs::create_symlink("../b/y.obj", path("od/x.obj"));
  const std::map<std::string, std::string> before = treeOf(folder_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun run = shell(tool() + " " + c.arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(std::string("autoparts: ") + c.said), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("(OBJ)"), std::string::npos) << "an input was read: " << run.output;
    EXPECT_EQ(treeOf(folder_), before);
  }
}

// Another program replaces or writes the input while an --in-place run
// works on it (a second run on the same file, a save from an editor): the
// first run's rename would silently undo that. The run is stopped as soon as
// its temporary file appears, the file is changed, and the run let go: it
// must fail, say so, and leave the other program's file as it was.
TEST_F(AutopartsOutput, InPlaceRunWhoseInputChangedMeanwhileReplacesNothing) {
  struct Case {
    const char* name;
    std::string meanwhile;  // shell text run while the tool is stopped
  };
  const Case cases[] = {
      {"AnotherRunReplacedIt", tool() + " --in-place --select 1 big.obj"},
      {"RenamedOver",
       "cp big.obj other.obj && echo 'v 9 9 9' >> other.obj && mv other.obj big.obj"},
      {"WrittenInPlace", "echo 'v 9 9 9' >> big.obj"},
  };
  // Two triangles and 26 MB of comments, which take a moment to write:
  //
  //   3   3
  //   |`. |`.      face 1, and face 2 over it the other way round
  //   1--2 1--2
  std::string paddedTriangles = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 3 2 1\n";
  for (int i = 0; i < 400000; ++i) {
    paddedTriangles += "# a comment that the tool copies as it is, to make the file large\n";
  }
  const std::string input = path("big.obj");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("big.obj", paddedTriangles);
    std::vector<std::string> words = {ToolProcess::toolPath(),
                                      "--module",
                                      ToolProcess::modulePath(),
                                      "--in-place",
                                      "--select",
                                      "2",
                                      input};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ASSERT_EQ(::posix_spawn_file_actions_init(&actions), 0);
    const std::string log = path("run.log");
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t child = 0;
    ASSERT_EQ(::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ), 0);
    ::posix_spawn_file_actions_destroy(&actions);
    // Stopped while it writes, before its rename.
    if (!stopOnceTemporaryAppears(child, ".big.obj.autoparts-")) {
      GTEST_SKIP() << "the tool finished before its temporary file was seen";
    }
    const ToolRun other = shell(c.meanwhile);
    EXPECT_EQ(other.status, 0) << other.output;
    const std::string changed = slurp(input);
    ::kill(child, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string said = slurp(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << said;
    EXPECT_NE(said.find("big.obj: the file changed while it was being worked on"),
              std::string::npos)
        << said;
    EXPECT_EQ(slurp(input), changed) << "the other program's file was replaced";
    fs::remove(log);
    EXPECT_EQ(files(), std::vector<std::string>{"big.obj"});
  }
}

// The picture's path is checked with the mesh's, before anything is written.
TEST_F(AutopartsOutput, PreviewPathIsCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    const char* arguments;
    int status;
    const char* said;
  };
  ASSERT_EQ(::mkfifo(path("picture.png").c_str(), 0644), 0);
  const Case cases[] = {
      {"NoSuchFolder", "--preview missing/picture.png", 1,
       "missing/picture.png: cannot create: No such file or directory"},
      {"NotAPng", "--preview picture.jpg", 2, "picture.jpg: the preview is a PNG picture"},
      {"Fifo", "--preview picture.png", 2, "picture.png: is a FIFO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("in.obj", triangle);
    const ToolRun run = autoparts(std::string("in.obj -o out.obj ") + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.output;
    EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
    EXPECT_EQ(files(), (std::vector<std::string>{"in.obj", "picture.png"}));
  }
}

// The picture is written as the mesh is: whole, or not at all.
TEST_F(AutopartsOutput, PreviewOnAFullDiskLeavesNoPicture) {
  put("in.obj", triangle);
  put("big.obj", manyPoints(5000));
  ToolRun run;
  const std::string text = "cat big.obj big.obj big.obj > small/fill 2>/dev/null; " + tool() +
                           " in.obj --preview small/picture.png; s=\\$?; ls -A small; exit \\$s";
  if (!onSmallDisk(32, text, &run)) {
    GTEST_SKIP() << "no private mount namespace for a small disk here: " << run.output;
  }
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("small/picture.png: cannot write: No space left on device"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("picture.png\n"), std::string::npos) << "a picture was left";
  EXPECT_EQ(run.output.find("autoparts-"), std::string::npos) << "a temporary file was left";
}

// A split that fails part way (past `ulimit -f`, at its second part, a
// strip of many triangles) leaves no half-written file: the first part
// whole, nothing of the second, no temporary file, and the result not
// written:
//
//   3          6---8--- ...
//   | `.       | / | /
//   1---2      4---5---7 ...
TEST_F(AutopartsOutput, SplitThatFailsPartWayLeavesNoHalfWrittenFile) {
  std::string strip = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  for (int k = 0; k < 20000; ++k) strip += "v " + std::to_string(k) + " 0.25 0\n";
  for (int k = 4; k + 2 <= 20003; ++k) {
    strip +=
        "f " + std::to_string(k) + " " + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
  }
  put("big.obj", strip);
  const ToolRun run = shell("ulimit -f 256; " + tool() + " big.obj --split parts -o out.obj");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("autoparts: parts/big/AutoPart00002.obj: cannot write: File too "
                            "large; the split stopped there: 1 of 2 parts written to parts/big\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(files(), (std::vector<std::string>{"big.obj", "parts"}));
  std::vector<std::string> parts;
  for (const auto& entry : fs::directory_iterator(path("parts/big"))) {
    parts.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(parts, std::vector<std::string>{"AutoPart00001.obj"});
  EXPECT_EQ(slurp(path("parts/big/AutoPart00001.obj")),
            "v 0 0 0\nv 1 0 0\nv 0 1 0\ng AutoPart00001\nf 1 2 3\n");
}

}  // namespace

}  // namespace tool
