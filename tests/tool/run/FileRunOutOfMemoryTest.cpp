// One input file's run when memory runs out at any allocation: the run ends
// with the file's own failure (status 1, naming the file), told once, says
// whether the result was written (which is then whole), and leaves no
// temporary file behind and no descriptor open.
//
// The binary replaces the global allocation operators: while armed, the
// k-th allocation of the calling process throws std::bad_alloc (the
// plug-in's too, which binds the same operators).
#include "tool/run/FileRun.h"
#include "tool/run/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CommandLine.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WorkingFolder.h"
#include "tests/tool/run/FileRunFolder.h"
#include "threads/ThreadPool.h"
#include "tool/run/OutputPlan.h"

namespace {

// Allocations still to pass before one fails; negative: none fails.
std::atomic<long> allocationsToPass{-1};

void* allocate(std::size_t size) {
  if (allocationsToPass.load() >= 0 && allocationsToPass.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace tool {

namespace {

namespace fs = std::filesystem;

class FileRunOutOfMemory : public FileRunFolder {
 protected:
  FileRunOutOfMemory() : FileRunFolder("autoparts-filerun-memory") {}

  struct Ran {
    int status = -1;
    bool failed = false;   // an allocation was made to fail
    std::string messages;  // what the run and its caller told
  };

  // The first input of `line` run with the `pass`-th allocation of the
  // run failing (negative: none).
  Ran run(const std::string& line, long pass) const {
    pass_ = pass;
    const Outcome whole = FileRunFolder::run(line);
    Ran ran;
    ran.failed = failed_;
    ran.status = whole.status;
    ran.messages = whole.messages;
    return ran;
  }

  // Only the file's run itself meets the failing allocation: armed just
  // before it, disarmed as soon as it returns.
  void beforeRun() const override { allocationsToPass = pass_; }
  void afterRun() const override {
    failed_ = pass_ >= 0 && allocationsToPass.load() < 0;
    allocationsToPass = -1;
  }

  mutable long pass_ = -1;       // the allocation of the next run that fails; negative: none
  mutable bool failed_ = false;  // the last run met its failing allocation

  // The descriptors open in the process; 0 where the system does not list them.
  static size_t openDescriptors() {
    if (!fs::exists("/proc/self/fd")) return 0;
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd"))
      count += entry.exists() ? 1 : 0;
    return count;
  }
};

// Each command line is run once whole, then again with each of its
// allocations failing in turn, until one runs without reaching the failure.
// Under Windows (wine, in CI) a run's files cost a hundred times what they
// do here, so there every fourth allocation fails, the whole sweep otherwise.
#ifdef _WIN32
constexpr long allocationStride = 4;
#else
constexpr long allocationStride = 1;
#endif

TEST_F(FileRunOutOfMemory, EndsTheFileAloneAndSaysWhatWasWritten) {
  const struct {
    const char* line;
    const char* result;  // the file the run writes
  } cases[] = {
      {"in.obj -o out.obj --threads 1", "out.obj"},
      {"in.obj -o out.obj --threads 1 --weld 0", "out.obj"},
      {"in.obj -o out.obj --threads 1 --report r.json", "out.obj"},
      {"in.obj -o out.obj --threads 1 --split parts", "out.obj"},
      {"in.obj -o out.obj --threads 1 --preview p.png", "out.obj"},
      {"in.obj --in-place --threads 1", "in.obj"},
      // Memory that runs out on the pool's workers is the file's failure too.
      {"in.obj -o out.obj --threads 3", "out.obj"},
      // Every stage at once, and the options that narrow or rename.
      {"in.obj -o out.obj --threads 3 --weld 0 --report r.json --split parts --preview p.png "
       "--parts --timings",
       "out.obj"},
      {"in.obj --in-place --threads 3 --weld 1% --report r.csv --rename-all", "in.obj"},
      {"in.obj -o out.obj --threads 3 --select 1 --layers 1", "out.obj"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::ofstream("in.obj", std::ios::binary) << twoTriangles;
    const Ran whole = run(c.line, -1);
    ASSERT_EQ(whole.status, 0) << whole.messages;
    const std::string result = contentOf(c.result);
    for (long pass = 0;; pass += allocationStride) {
      SCOPED_TRACE(pass);
      fs::remove_all("parts");
      fs::remove("out.obj");
      fs::remove("p.png");
      std::ofstream("in.obj", std::ios::binary) << twoTriangles;
      const size_t open = openDescriptors();
      const Ran ran = run(c.line, pass);
      EXPECT_EQ(openDescriptors(), open) << ran.messages;
      if (!ran.failed) break;
      // The run met the failure and went on (the plug-in's caught memory is the file's failure).
      if (ran.status == 0) continue;
      EXPECT_EQ(ran.status, 1) << ran.messages;
      const std::string told = "autoparts: in.obj: out of memory";
      const size_t at = ran.messages.find(told);
      EXPECT_NE(at, std::string::npos) << ran.messages;
      EXPECT_EQ(ran.messages.find(told, at + 1), std::string::npos) << ran.messages;
      // The result is where the message says: written whole, or not at all.
      const bool written = contentOf(c.result) == result;
      const std::string where = std::string("its result was written to ") + c.result;
      EXPECT_EQ(ran.messages.find(where) != std::string::npos, written) << ran.messages;
      if (!written) {
        EXPECT_EQ(contentOf("in.obj"), twoTriangles);
      }
      for (const std::string& name : files()) {
        EXPECT_EQ(name.find(".autoparts-"), std::string::npos) << name;
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace

}  // namespace tool
