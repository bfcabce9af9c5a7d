/*
 * Checks the text meant for a person at a terminal: byte sizes, file trees, colour markup, the
 * progress bar and the closing tally. Most tests compare returned strings with a table. The bar
 * tests need a real stream instead: one writes to a temporary file and expects silence, the other
 * writes to a pseudo-terminal and takes the output apart into frames. Both set TERM and NO_COLOR
 * before the bar is made, since these variables belong to the whole process.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include <gtest/gtest.h>

#include "report/display.hpp"
#include "report/progress.hpp"

namespace relvet::report {
namespace {

TEST(FormatBytes, Units) {
  Formatter f;
  // Values under ten of a binary unit keep one decimal and larger ones none: 1536 / 1024 gives 1.5
  // KiB, 10240 / 1024 gives 10 KiB. UINT64_MAX is one byte short of 16 EiB and rounds up to it.
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "0 B"},          {9, "9 B"},           {10, "10 B"},           {1023, "1023 B"},
      {1024, "1.0 KiB"},   {1536, "1.5 KiB"},    {10240, "10 KiB"},      {1048576, "1.0 MiB"},
      {157286400, "150 MiB"}, {1ull << 40, "1.0 TiB"}, {UINT64_MAX, "16 EiB"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(f.FormatBytes(n), want) << n;
}

std::vector<std::string> Entries(std::initializer_list<std::string> paths) { return paths; }

TEST(FileTree, Layouts) {
  // With colour off the expected lines hold nothing but the tree and the names.
  color::SetEnabledForTesting(false);
  struct Case {
    std::vector<std::string> Entries;
    std::vector<std::string> Lines;
  } cases[] = {
      {Entries({"/r/Rel/a.rar", "/r/Rel/a.r00", "/r/Rel/Sample/s.mkv"}),
       {"└─ Rel", "  ├─ Sample", "  │ └─ s.mkv", "  ├─ a.r00", "  └─ a.rar"}},
      {Entries({"/r/Rel/CD1/a.rar", "/r/Rel/CD2/b.rar"}),
       {"└─ Rel", "  ├─ CD1", "  │ └─ a.rar", "  └─ CD2", "    └─ b.rar"}},
      {Entries({"/r/Rel/x", "/r/Rel/x"}), {"└─ Rel", "  └─ x"}},
      {Entries({"/r/A/B/C/x", "/r/A/B/y"}), {"└─ B", "  ├─ C", "  │ └─ x", "  └─ y"}},
      // Names cannot drive the terminal.
      {Entries({"/r/Re\x1b[2Jl/a\nb\x7f", "/r/Re\x1b[2Jl/\xc2\x9b\x9b"}),
       {"└─ Re\\x1b[2Jl", "  ├─ a\\x0ab\\x7f", "  └─ \\u009b\\x9b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTreeLines(c.Entries), c.Lines);
}

TEST(Markup, Rendered) {
  // A bracketed word that is no known tag, such as [x], stays as it is.
  EXPECT_EQ(RenderMarkup("[cyan][bold]Hi[reset] [x]"), "\x1b[36m\x1b[1mHi\x1b[0m [x]");
}

// What a bar wrote to a stream, read back.
std::string Drained(int fd) {
  // The loop ends on 0 at the end of a file and on -1 from a non-blocking terminal that has
  // nothing left.
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(ProgressBar, NothingWhereItsStreamIsNoTerminal) {
  // TERM and colour are set up as for a capable terminal, so the stream itself is the only reason
  // left for silence.
  setenv("TERM", "xterm", 1);
  unsetenv("NO_COLOR");
  // (rate, what a log file gets): a frame per item would only clutter it.
  const std::pair<double, std::string> cases[] = {{0, ""}, {2048, ""}};
  for (const auto& [rate, want] : cases) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
      ProgressBar bar(4, kProgressDescription, fs::Writer(file, "/dev/stdout"));
      bar.Set(1);
      bar.Update(0.5, rate);
      bar.Finish();
    }
    // rewind also flushes the stream's buffer, so read sees whatever was written, from the first
    // byte.
    std::rewind(file);
    EXPECT_EQ(Drained(fileno(file)), want);
    std::fclose(file);
  }
}

TEST(ProgressBar, OnATerminalRedrawsInPlaceAndDrawsTheFullBarOnce) {
  // What is written to the terminal side, opened below by ptsname, can be read from master.
  // grantpt and unlockpt have to come before that open.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  setenv("TERM", "xterm", 1);
  for (bool colour : {true, false}) {
    // Both rounds run in one process, so the bar has to look at NO_COLOR anew each time.
    if (colour) {
      unsetenv("NO_COLOR");
    } else {
      setenv("NO_COLOR", "1", 1);
    }
    std::FILE* term = std::fopen(ptsname(master), "w");
    ASSERT_NE(term, nullptr);
    {
      ProgressBar bar(100, kProgressDescription, fs::Writer(term, "/dev/stdout"));
      bar.Update(0.5, 0);
      bar.Update(0.4, 3 << 20);  // never back
      bar.Update(1, 3 << 20);    // the full bar waits for Finish
      bar.Finish();
    }
    std::fclose(term);
    // Without O_NONBLOCK, the read in Drained could wait for more output instead of ending.
    // Closing term first has flushed its buffer.
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string shown = Drained(master);
    EXPECT_EQ(shown.find('\x1b') != std::string::npos, colour) << shown;
    shown = std::regex_replace(shown, std::regex("\x1b\\[[0-9;]*[mK]"), "");
    // This has to come before the split: the loop below takes each \r that is left as the start of
    // a frame.
    shown = std::regex_replace(shown, std::regex("\r\n"), "\n");  // the terminal's own line ends
    shown = std::regex_replace(shown, std::regex(" +\r"), "\r");   // padding over longer frames
    // Frames by their percentage (a slow machine may redraw one after kFrameInterval).
    std::vector<std::string> frames;
    std::vector<int> percents;
    for (size_t at = shown.find('\r'); at != std::string::npos;) {
      const size_t next = shown.find('\r', at + 1);
      frames.push_back(shown.substr(at + 1, next == std::string::npos ? next : next - at - 1));
      // The number fills three columns before the percent sign, as in "  0%" or "100%", and stoi
      // skips the leading blanks.
      const int percent = std::stoi(frames.back().substr(frames.back().find('%') - 3, 3));
      if (percents.empty() || percents.back() != percent) percents.push_back(percent);
      at = next;
    }
    // No 40 may appear, as the bar ignores the step back. The 0 shows that a frame is drawn before
    // any progress is made.
    EXPECT_EQ(percents, (std::vector<int>{0, 50, 100})) << shown;
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](const std::string& f) { return f.find("100%") != f.npos; }),
              1);
    // The rate has its column from the first frame on.
    EXPECT_EQ(frames.front(), "Validating files... [0 B/s]        0% [" + std::string(40, ' ') +
                                  "] [0s:0s]");
    // The percentage stays in its column: "[0 B/s]" with 8 blanks and 1 digit takes 16 characters,
    // as does "[3.0 MiB/s]" with 2 blanks and 3 digits.
    EXPECT_EQ(frames.back(), "Validating files... [3.0 MiB/s]  100% [" + std::string(40, '=') +
                                 "] [0s:0s]\n");
  }
  unsetenv("NO_COLOR");
  close(master);
}

TEST(Tally, CountsWithThousandsGrouped) {
  const std::pair<int, std::string> cases[] = {
      {0, "0 releases checked: 0 passed, 0 failed\n"},
      {3, "3 releases checked: 0 passed, 3 failed\n"},
      {999, "999 releases checked: 0 passed, 999 failed\n"},
      {1000, "1,000 releases checked: 0 passed, 1,000 failed\n"},
      {1234567, "1,234,567 releases checked: 0 passed, 1,234,567 failed\n"},
  };
  for (const auto& [failed, want] : cases) {
    Tally tally;
    for (int i = 0; i < failed; ++i) tally.Add(Verdict::Failed);
    EXPECT_EQ(tally.Line("releases"), want);
    EXPECT_EQ(tally.Empty(), failed == 0);
  }
  Tally mixed;
  // The numbers 0 to 996 pass and 997 to 999 fail, so the total gets a comma while its parts do
  // not.
  for (int i = 0; i < 1000; ++i) mixed.Add(i < 997 ? Verdict::Passed : Verdict::Failed);
  EXPECT_EQ(mixed.Line("releases"), "1,000 releases checked: 997 passed, 3 failed\n");
}

}  // namespace
}  // namespace relvet::report
