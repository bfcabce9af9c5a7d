#include "fs/write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>

namespace relvet::fs {

namespace {
constexpr size_t kOutputBuffer = size_t{1} << 16;

// When the oldest text WriteOutHeld left in standard output's buffer was written, in
// milliseconds of the steady clock; 0: nothing waits.
std::atomic<int64_t> heldSince{0};

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
             .count() +
         1;  // never 0
}
}  // namespace

Status Writer::Failed(int err) const {
  return std::unexpected(SysError("write", name_, err != 0 ? err : EIO));
}

Status Writer::Write(std::string_view text) const {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) return Failed(errno);
  return {};
}

Status Writer::Flush() const {
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) return Failed(errno);
  return {};
}

Status Writer::WriteAll(std::string_view text) const {
  if (Status written = Write(text); !written) return written;
  return Flush();
}

Writer StandardOutput() { return Writer(stdout, "/dev/stdout"); }

Writer StandardError() { return Writer(stderr, "/dev/stderr"); }

Status WriteOut(std::string_view text) {
  heldSince = 0;
  return StandardOutput().WriteAll(text);
}

Status WriteOutHeld(std::string_view text) {
  if (Status written = StandardOutput().Write(text); !written) return written;
  const int64_t now = NowMs();
  int64_t since = 0;
  if (heldSince.compare_exchange_strong(since, now) || now - since < kHeldForMs) return {};
  return HandOnHeld();
}

Status HandOnHeld() {
  if (heldSince.exchange(0) == 0) return {};
  return StandardOutput().Flush();
}

Status WriteErr(std::string_view text) {
  // A failure to flush standard output stays on that stream for its own next write.
  heldSince = 0;
  std::fflush(stdout);
  return StandardError().WriteAll(text);
}

void BufferStandardOutput() {
  // glibc keeps its own size when given no buffer.
  static char buffer[kOutputBuffer];
  if (isatty(STDOUT_FILENO) == 0) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free number, which is fd itself while the lower ones are open.
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) close(held);
  }
}

void ReportBrokenPipesAsWriteErrors() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace relvet::fs
