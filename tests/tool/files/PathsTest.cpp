// Paths::makeFolders over a folder of its own: the folders of a path
// made with those above them, on paths past Windows' 260 characters too, and
// a file in the way told, not taken for a folder.
#include "tool/files/Failure.h"
#include "tool/files/FileStatus.h"
#include "tool/files/Paths.h"
#include "tool/files/UniqueFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/WorkingFolder.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

// A relative folder path of six 50-character names: 305 characters.
std::string deepFolder() {
  const std::string name(50, 'd');
  std::string path = name;
  for (int level = 1; level < 6; ++level) path += "/" + name;
  return path;
}

// The folder each case runs in, holding one file:
//
//   file.txt
class PathsFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("autoparts-files");
    std::ofstream("file.txt") << "text\n";
  }
  void TearDown() override { folder_.reset(); }

  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
};

TEST_F(PathsFolder, MakeFoldersMakesEveryMissingFolderOrTellsWhyNot) {
  const std::string deep = deepFolder();
  ASSERT_GT(deep.size(), 260u);
  struct Case {
    std::string path;
    bool made;
  };
  const Case cases[] = {
      {"a/b/c", true},                                    // three missing folders
      {"a/b", true},                                      // made already
      {".", true},                                        // the working folder
      {"t/u/", true},                                     // a separator at the end
      {deep + "/made", true},                             // past MAX_PATH, relative
      {(folder_->path() / deep / "abs").string(), true},  // past MAX_PATH, absolute
      {"file.txt", false},                                // a file in the place of the folder
      {"file.txt/sub", false},                            // a file in the place of a folder above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Outcome<void> made = Paths::makeFolders(c.path);
    const std::string reason = made ? std::string() : made.failure().message;
    EXPECT_EQ(made.ok(), c.made) << reason;
    EXPECT_EQ(reason.empty(), c.made) << reason;
    EXPECT_EQ(made ? exitSuccess : made.failure().status, c.made ? exitSuccess : exitFailure);
    FileStatus status;
    const bool folder = FileStatus::of(c.path, true, &status) && status.folder;
    EXPECT_EQ(folder, c.made);
  }
  // A file is written in the deep folder made, through the long form as well.
  std::string pattern = deep + "/made/file.XXXXXX";
  const int fd = UniqueFile::create(&pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  EXPECT_TRUE(Paths::remove(pattern));
}

}  // namespace

}  // namespace tool
