#include "fs/write.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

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

// What has come through the pipe so far, waiting at most waitMs for the first byte.
std::string Arrived(int fd, int waitMs) {
  std::string out;
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, out.empty() ? waitMs : 0) > 0 && (p.revents & POLLIN) != 0) {
    char buf[256];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// Held text waits in standard output's buffer until something hands it on: the next text
// written at once, a line on standard error, HandOnHeld, or a held write once it is old.
TEST(WriteOutHeld, TextWaitsUntilHandedOn) {
  int out[2], err[2], go[2];
  ASSERT_EQ(pipe(out), 0);
  ASSERT_EQ(pipe(err), 0);
  ASSERT_EQ(pipe(go), 0);
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    char step = 0;
    auto next = [&] { return read(go[0], &step, 1) == 1; };
    bool ok = next() && relvet::fs::WriteOutHeld("a\n").has_value();
    ok = ok && next() && relvet::fs::HandOnHeld().has_value();
    ok = ok && next() && relvet::fs::WriteOutHeld("b\n").has_value();
    ok = ok && next() && relvet::fs::WriteOut("c\n").has_value();
    ok = ok && next() && relvet::fs::WriteOutHeld("d\n").has_value();
    ok = ok && next() && relvet::fs::WriteErr("e\n").has_value();
    ok = ok && next() && relvet::fs::WriteOutHeld("f\n").has_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * relvet::fs::kHeldForMs));
    ok = ok && relvet::fs::WriteOutHeld("g\n").has_value();
    ok = ok && next();
    _exit(ok ? 0 : 1);
  }
  auto step = [&] { ASSERT_EQ(write(go[1], "s", 1), 1); };
  step();
  EXPECT_EQ(Arrived(out[0], 100), "");
  step();
  EXPECT_EQ(Arrived(out[0], 5000), "a\n");
  step();
  EXPECT_EQ(Arrived(out[0], 100), "");
  step();
  EXPECT_EQ(Arrived(out[0], 5000), "b\nc\n");
  step();
  EXPECT_EQ(Arrived(out[0], 100), "");
  step();
  EXPECT_EQ(Arrived(err[0], 5000), "e\n");
  EXPECT_EQ(Arrived(out[0], 0), "d\n");  // handed on before the line on standard error
  step();
  EXPECT_EQ(Arrived(out[0], 5000), "f\ng\n");
  step();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {out[0], out[1], err[0], err[1], go[0], go[1]}) close(fd);
}

}  // namespace
