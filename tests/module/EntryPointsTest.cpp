// The module as the host sees it: the descriptor and server record read
// from the built file through the stand-in host's loader.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/TestSupport.h"

TEST(ModuleDescriptor, HoldsSyncVersionAndMachine) {
  auto module = testsupport::loadBuiltModule();
  // A failed load ends the test here, because ASSERT_NE returns from the body before anything
  // dereferences a null module.
  ASSERT_NE(module, nullptr);
  const st_ModuleDescriptor& descriptor = module->descriptor();
  EXPECT_EQ(descriptor.sync, 0x04121994u);
  EXPECT_EQ(descriptor.version, 3u);
  EXPECT_EQ(descriptor.machine, testsupport::builtModuleMachine());
  EXPECT_NE(descriptor.startup, nullptr);
  EXPECT_NE(descriptor.shutdown, nullptr);
}

TEST(ModuleDescriptor, ServerRecordsHoldOneServerAndTheEndEntry) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  const st_ServerRecord* servers = module->descriptor().servers;
  EXPECT_STREQ(servers[0].className, "MeshDataEdit");
  EXPECT_STREQ(servers[0].name, "VeskAutoParts");
  EXPECT_NE(servers[0].activate, nullptr);
  EXPECT_EQ(servers[0].tagInfo, nullptr);
  // The list carries no count, so its end is an entry whose checked fields are all null.
  EXPECT_EQ(servers[1].className, nullptr);
  EXPECT_EQ(servers[1].name, nullptr);
  EXPECT_EQ(servers[1].activate, nullptr);
  EXPECT_EQ(servers[1].tagInfo, nullptr);
  // Comparing addresses shows that server() refers to the descriptor's own first record, not to a
  // copy with equal fields.
  EXPECT_EQ(&module->server(), &servers[0]);
}

TEST(ModuleDescriptor, StartupReturnsFourEveryTimeAndShutdownDoesNothing) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->startupResult(), reinterpret_cast<void*>(4));
  // From the second round on, startup follows a shutdown, so a shutdown that changed startup's
  // result would show here.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(module->descriptor().startup(), reinterpret_cast<void*>(4));
    module->descriptor().shutdown(nullptr);
  }
}

TEST(ModuleDescriptor, LoadsAgainAfterUnload) {
  for (int i = 0; i < 3; ++i) {
    // Declared inside the loop, so each round's handle goes out of scope before the next load.
    auto module = testsupport::loadBuiltModule();
    ASSERT_NE(module, nullptr);
  }
}
