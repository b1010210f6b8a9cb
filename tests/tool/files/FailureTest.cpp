// Failure and Outcome: a step's value or the one shape of its error.
#include "tool/files/Failure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tool {

namespace {

Outcome<int> halfOf(int n) {
  // The failure converts to the Outcome by itself, as the plain int below does. ofInput carries
  // exitBadInput, where ofRun in checked carries exitFailure.
  if (n % 2 != 0) return Failure::ofInput("odd.txt:3: " + std::to_string(n) + " is odd");
  return n / 2;
}

Outcome<void> checked(bool fine) {
  if (!fine) return Failure::ofRun("out.obj: no room left on the device");
  // Empty braces are the success of an Outcome that has no value to hold.
  return {};
}

}  // namespace

TEST(Outcome, HoldsTheValueOrTheFailureWithItsStatus) {
  const Outcome<int> half = halfOf(8);
  ASSERT_TRUE(half.ok());
  EXPECT_EQ(*half, 4);

  const Outcome<int> odd = halfOf(7);
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.failure().status, exitBadInput);
  EXPECT_EQ(odd.failure().message, "odd.txt:3: 7 is odd");

  EXPECT_TRUE(checked(true).ok());
  const Outcome<void> full = checked(false);
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.failure().status, exitFailure);
}

TEST(Outcome, HandsAMoveOnlyValueOver) {
  Outcome<std::unique_ptr<int>> held(std::make_unique<int>(5));
  ASSERT_TRUE(held.ok());
  // The move makes value() give up the pointer instead of offering a copy, which unique_ptr
  // forbids; held's pointer must not be relied on afterwards.
  const std::unique_ptr<int> taken = std::move(held).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);
}

}  // namespace tool
