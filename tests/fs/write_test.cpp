#include "fs/write.hpp"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using relvet::fs::Writer;

// A write the display does not look at is still caught: the stream stays failed, and the
// run's last flush reports it under the stream's own name.
TEST(Writer, FailureStaysOnTheStreamUnderItsName) {
  std::FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  const Writer err(full, "/dev/stderr");
  EXPECT_TRUE(err.Write("buffered\n"));
  const auto flushed = err.Flush();
  ASSERT_FALSE(flushed);
  EXPECT_EQ(flushed.error().Text(), "write /dev/stderr: no space left on device");
  EXPECT_FALSE(err.Flush());
  EXPECT_FALSE(err.WriteAll(""));
  std::fclose(full);
}

TEST(Writer, DeliveredTextIsNoError) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const Writer out(file, "/dev/stdout");
  EXPECT_TRUE(out.Write("a"));
  EXPECT_TRUE(out.WriteAll("b\n"));
  std::rewind(file);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, file), 3u);
  EXPECT_STREQ(text, "ab\n");
  std::fclose(file);
}

}  // namespace
