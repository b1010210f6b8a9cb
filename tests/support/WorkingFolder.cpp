#include "tests/support/WorkingFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

WorkingFolder::WorkingFolder(const std::string& prefix) {
  // Named after the process and the case; a folder of an earlier run of that name goes first.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = info != nullptr ? info->name() : "outside-a-case";
  folder_ = fs::absolute(fs::path(testing::TempDir()) /
                         (prefix + "-" + std::to_string(::getpid()) + "-" + name));
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  start_ = fs::current_path();
  fs::current_path(folder_);
}

WorkingFolder::~WorkingFolder() {
  // Back where the case began, then the folder and all in it, without throwing.
  std::error_code failed;
  fs::current_path(start_, failed);
  fs::remove_all(folder_, failed);
}

}  // namespace testsupport
