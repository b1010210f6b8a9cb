// Files of the system's disk opened as inputs: one descriptor, its status
// and identity as the system tells them, its bytes read again from the
// start, and the system's reason when it cannot be opened or read.
#include "tool/files/SystemDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "tests/support/WorkingFolder.h"
#include "tool/files/FileIdentity.h"

namespace tool {

namespace {

TEST(SystemDisk, FileIsTheOneNamedAndIsReadAgainFromItsStart) {
  const testsupport::WorkingFolder folder("system-disk");
  std::ofstream("a.obj", std::ios::binary) << "v 0 0 0\r\nf 1\n";
  Outcome<std::shared_ptr<InputFile>> input = SystemDisk().open("a.obj");
  ASSERT_TRUE(input.ok()) << input.failure().message;
  EXPECT_EQ((*input)->name(), "a.obj");
  EXPECT_TRUE((*input)->rereadable());
  EXPECT_EQ((*input)->status().size, 13u);
  FileIdentity named;
  ASSERT_TRUE(FileIdentity::of(std::string("a.obj"), &named));
  EXPECT_EQ((*input)->identity(), named);
  std::string first;
  ASSERT_TRUE((*input)->readRest(&first, {}).ok());
  EXPECT_EQ(first, "v 0 0 0\r\nf 1\n");
  ASSERT_TRUE((*input)->rewind().ok());
  std::string second;
  ASSERT_TRUE((*input)->readRest(&second, {}).ok());
  EXPECT_EQ(second, first);
}

#if !defined(_WIN32)
// A file renamed over the one opened leaves the opening on the file it was
// (Windows refuses to replace a file that is open).
TEST(SystemDisk, OpenedFileStaysTheOneOpenedWhenAnotherTakesItsName) {
  const testsupport::WorkingFolder folder("system-disk");
  std::ofstream("a.obj", std::ios::binary) << "first\n";
  std::ofstream("b.obj", std::ios::binary) << "second\n";
  Outcome<std::shared_ptr<InputFile>> input = SystemDisk().open("a.obj");
  ASSERT_TRUE(input.ok()) << input.failure().message;
  std::filesystem::rename("b.obj", "a.obj");
  std::string bytes;
  ASSERT_TRUE((*input)->readRest(&bytes, {}).ok());
  EXPECT_EQ(bytes, "first\n");
}
#endif

TEST(SystemDisk, MissingFileIsToldByTheSystemsReason) {
  const testsupport::WorkingFolder folder("system-disk");
  const Outcome<std::shared_ptr<InputFile>> input = SystemDisk().open("none.obj");
  ASSERT_FALSE(input.ok());
  EXPECT_EQ(input.failure().status, exitBadInput);
  EXPECT_EQ(input.failure().message, "none.obj: cannot open: No such file or directory");
}

#if !defined(_WIN32)
// A folder opens (POSIX opens one for reading) and says so; its bytes
// cannot be read.
TEST(SystemDisk, FolderOpensAsAFolderWhoseBytesCannotBeRead) {
  const testsupport::WorkingFolder folder("system-disk");
  std::filesystem::create_directory("parts");
  Outcome<std::shared_ptr<InputFile>> input = SystemDisk().open("parts");
  ASSERT_TRUE(input.ok()) << input.failure().message;
  EXPECT_TRUE((*input)->status().folder);
  std::string bytes;
  const Outcome<void> read = (*input)->readRest(&bytes, {});
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.failure().message, "parts: cannot read: Is a directory");
}
#endif

}  // namespace

}  // namespace tool
