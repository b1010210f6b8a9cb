// ModuleOnHost: the fixture of the tests that run the built module on the
// stand-in host. The module is loaded once per test suite, the way the host
// loads it; run() builds a Host over a mesh and activates the module once.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/Module.h"

namespace testsupport {

class ModuleOnHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // One activation on `mesh` through a fresh Host, which host() then shows
  // until the next run; `foreground` empty covers every layer. Asserts that
  // the plug-in called none of the members it has no use for.
  standin::ActivationReport run(standin::Mesh& mesh, const std::vector<int32_t>& foreground = {},
                                int version = standin::Host::hostVersion);
  // The Host of the last run(); valid until the next one.
  standin::Host& host() { return *host_; }
  const standin::Module& module() const { return *module_; }

 private:
  static std::unique_ptr<standin::Module> module_;  // null when the build's module did not load
  std::unique_ptr<standin::Host> host_;             // of the last run(), over its mesh
};

}  // namespace testsupport
