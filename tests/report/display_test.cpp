#include <gtest/gtest.h>

#include "report/display.hpp"
#include "report/progress.hpp"

namespace relvet::checksum {
namespace {

TEST(FormatBytes, Units) {
  Formatter f(false);
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "0 B"},          {9, "9 B"},           {10, "10 B"},           {1023, "1023 B"},
      {1024, "1.0 KiB"},   {1536, "1.5 KiB"},    {10240, "10 KiB"},      {1048576, "1.0 MiB"},
      {157286400, "150 MiB"}, {1ull << 40, "1.0 TiB"}, {UINT64_MAX, "16 EiB"}};
  for (const auto& [n, want] : cases) EXPECT_EQ(f.FormatBytes(n), want) << n;
}

std::vector<std::string> Entries(std::initializer_list<std::string> paths) { return paths; }

TEST(FileTree, Layouts) {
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
  EXPECT_EQ(RenderMarkup("[cyan][bold]Hi[reset] [x]"), "\x1b[36m\x1b[1mHi\x1b[0m [x]");
}

}  // namespace
}  // namespace relvet::checksum
