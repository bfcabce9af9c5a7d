/*
 * Follows real descriptors of /dev/null through the owner's moves, resets and closes, and asks the
 * kernel whether the number is still open.
 */
#include "fs/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <utility>

namespace {

using relvet::fs::UniqueFd;

// F_GETFD fails on a closed number. It cannot tell a reused number from the old one, so call it
// before the next open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

int OpenNull() { return open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(UniqueFd, ClosesExactlyOnceWhateverWayTheOwnershipGoes) {
  const int a = OpenNull();
  ASSERT_GE(a, 0);
  {
    UniqueFd first(a);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), a);
    UniqueFd third;
    third = std::move(second);
    EXPECT_EQ(third.get(), a);
    EXPECT_TRUE(IsOpen(a));
  }
  EXPECT_FALSE(IsOpen(a)) << "the last owner closes on its way out";

  const int b = OpenNull();
  const int c = OpenNull();
  ASSERT_GE(b, 0);
  ASSERT_GE(c, 0);
  {
    UniqueFd owner(b);
    owner.reset(c);
    EXPECT_FALSE(IsOpen(b)) << "reset closes what was held";
    EXPECT_EQ(owner.get(), c);
    // This open may be handed the number of b again, since b is closed by now; the check on b has
    // to come first.
    UniqueFd other(OpenNull());
    const int d = other.get();
    owner = std::move(other);
    EXPECT_FALSE(IsOpen(c)) << "assignment closes what was held";
    EXPECT_EQ(owner.release(), d);
    EXPECT_FALSE(owner);
    EXPECT_TRUE(IsOpen(d)) << "a released descriptor stays open";
    close(d);
  }
}

TEST(UniqueFd, CloseReportsTheResultAndLeavesNothingBehind) {
  UniqueFd owner(OpenNull());
  const int fd = owner.get();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(owner.Close(), 0);
  EXPECT_FALSE(owner);
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_EQ(owner.Close(), 0) << "closing an empty owner is no error";
}

}  // namespace
