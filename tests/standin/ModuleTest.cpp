// The loader's checks: every faulty module file gives a message naming the
// file and the fault, never a crash.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "standin/Module.h"

namespace {

// For "bad_sync" this gives the build's module directory, then "/fake_bad_sync", then the suffix;
// the suffix macro has to bring its own dot, since none is added here.
std::string fakeModule(const std::string& name) {
  return std::string(AUTOPARTS_FAKE_MODULE_DIR) + "/fake_" + name + AUTOPARTS_FAKE_MODULE_SUFFIX;
}

struct LoadFailureCase {
  const char* name;      // fake module, or a path made by the case
  const char* expected;  // part of the message
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LoadFailureCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LoadFailureCase& c, std::ostream* os) {
  *os << c.name;
}

}  // namespace

class ModuleLoadFailure : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(ModuleLoadFailure, NamesTheFileAndTheFault) {
  const std::string path = fakeModule(GetParam().name);
  std::string error;
  auto module = standin::Module::load(path, &error);
  EXPECT_EQ(module, nullptr);
  // The path must appear in the message exactly as it was passed to load, directory included.
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Module, ModuleLoadFailure,
    ::testing::Values(LoadFailureCase{"bad_sync", "bad sync word 0x12345678"},
                      LoadFailureCase{"bad_version", "module version 2"},
                      LoadFailureCase{"bad_machine", "built for machine"},
                      LoadFailureCase{"no_server", "no server of class MeshDataEdit"},
                      LoadFailureCase{"no_descriptor", "exports no _mod_descrip"},
                      LoadFailureCase{"startup_null", "start-up refused"}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) {
      // The case name becomes part of the test's name, so it must be unique in the list and hold
      // only letters, digits and underscores.
      return std::string(info.param.name);
    });

TEST(Module, MissingFileIsNotLoadable) {
  std::string error;
  auto module = standin::Module::load("/nonexistent/VeskAutoParts.so", &error);
  EXPECT_EQ(module, nullptr);
  EXPECT_NE(error.find("/nonexistent/VeskAutoParts.so"), std::string::npos) << error;
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
}

TEST(Module, FileThatIsNotALibraryIsNotLoadable) {
  const std::string path = ::testing::TempDir() + "not_a_module.so";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before load opens it.
  std::ofstream(path) << "this is text, not a shared library\n";
  std::string error;
  auto module = standin::Module::load(path, &error);
  EXPECT_EQ(module, nullptr);
  EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
  // Reached even when a check above fails, because EXPECT macros, unlike ASSERT ones, do not leave
  // the test.
  std::remove(path.c_str());
}
