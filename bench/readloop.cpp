// Reads every file named on the command line with N threads through a 64 KiB buffer,
// optionally computing the CRC-32: the floor any checker has to pay.
// Usage: readloop THREADS crc|nocrc FILE...
#include <fcntl.h>
#include <isa-l/crc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: readloop THREADS crc|nocrc FILE...\n");
    return 2;
  }
  int threads = std::atoi(argv[1]);
  bool crc = std::string_view(argv[2]) == "crc";
  std::atomic<int> next{3};
  std::atomic<uint32_t> sink{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::vector<unsigned char> buf(65536);
      for (int i; (i = next++) < argc;) {
        int fd = open(argv[i], O_RDONLY);
        if (fd < 0) continue;
        uint32_t c = 0;
        ssize_t n;
        while ((n = read(fd, buf.data(), buf.size())) > 0) {
          if (crc) c = crc32_gzip_refl(c, buf.data(), static_cast<uint64_t>(n));
        }
        close(fd);
        sink ^= c;
      }
    });
  }
  for (auto& t : pool) t.join();
  return sink.load() == 0xFFFFFFFF ? 1 : 0;
}
