/*
 * Loads the built module once per suite and runs it on a fresh Host for each run() call. SetUp
 * stops a test whose module did not load, so run() can dereference module_ unchecked.
 */
#include "tests/support/ModuleOnHost.h"

#include "tests/support/TestSupport.h"

namespace testsupport {

std::unique_ptr<standin::Module> ModuleOnHost::module_;

void ModuleOnHost::SetUpTestSuite() {
  module_ = loadBuiltModule();
}

void ModuleOnHost::TearDownTestSuite() {
  module_.reset();
}

void ModuleOnHost::SetUp() {
  ASSERT_NE(module_, nullptr) << "the built module did not load: " << builtModulePath();
}

standin::ActivationReport ModuleOnHost::run(standin::Mesh& mesh,
                                            const std::vector<int32_t>& foreground, int version) {
  // A Host holds the mesh's records: the old one goes before the next is built.
  host_.reset();
  host_ = std::make_unique<standin::Host>(mesh);
  // An empty list leaves the Host's own choice of layers in place.
  if (!foreground.empty()) host_->setForegroundLayers(foreground);
  standin::ActivationReport report = host_->activate(*module_, version);
  // Non-fatal, so the caller still gets the report.
  EXPECT_EQ(report.calls.unused, 0u)
      << "the plug-in called " << (report.firstUnused != nullptr ? report.firstUnused : "?");
  return report;
}

}  // namespace testsupport
