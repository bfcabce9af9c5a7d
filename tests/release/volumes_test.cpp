/*
 * Checks how a folder's file names are grouped into volume sets and how gaps are reported. Sets
 * passes names to FindVolumeSets with the folder /r and flattens each result into one string, so a
 * table row compares the first volume, the present ones in order and the missing ones together.
 * The other tests cover the step from .r99 to .s00 and which single names count as volumes.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "release/volumes.hpp"

namespace relvet::release {
namespace {

using Names = std::vector<std::string>;

// Each set as "first: present... | missing...".
std::vector<std::string> Sets(const Names& names) {
  std::vector<std::string> out;
  for (const auto& set : FindVolumeSets("/r", names)) {
    std::string line = set.First + ":";
    for (const auto& v : set.Volumes) line += " " + v;
    line += " |";
    for (const auto& m : set.Missing) line += " " + m;
    out.push_back(line);
  }
  return out;
}

TEST(FindVolumeSets, GroupsByStyleAndBase) {
  struct Case {
    Names In;
    std::vector<std::string> Want;
  };
  // The order of the sets counts too: b.rar is given first, yet a.rar is expected first. Missing
  // names follow the letter case of present ones, so x.Part2.RAR lacks x.Part1.RAR.
  const Case cases[] = {
      {{"a.rar", "a.r00", "a.r01"}, {"/r/a.rar: /r/a.rar /r/a.r00 /r/a.r01 |"}},
      {{"a.r01", "a.r00"}, {"/r/a.rar: /r/a.r00 /r/a.r01 | /r/a.rar"}},
      {{"A.RAR", "a.r01"}, {"/r/A.RAR: /r/A.RAR /r/a.r01 | /r/A.R00"}},
      {{"x.part001.rar", "x.part003.rar"},
       {"/r/x.part001.rar: /r/x.part001.rar /r/x.part003.rar | /r/x.part002.rar"}},
      {{"x.Part2.RAR"}, {"/r/x.Part1.RAR: /r/x.Part2.RAR | /r/x.Part1.RAR"}},
      // Old-style volumes continue the .part01.rar: it is their first volume.
      {{"x.part01.rar", "x.part01.r00"}, {"/r/x.part01.rar: /r/x.part01.rar /r/x.part01.r00 |"}},
      {{"d.7z.001", "d.7z.002"}, {"/r/d.7z.001: /r/d.7z.001 /r/d.7z.002 |"}},
      {{"d.000", "d.002"}, {"/r/d.000: /r/d.000 /r/d.002 | /r/d.001"}},
      // Two sets in one folder; names that are no volumes.
      {{"b.rar", "a.rar", "a.nfo", "a.sfv", "a.mp3", "a.1234", "rar", ".rar", "a.zip"},
       {"/r/a.rar: /r/a.rar |", "/r/b.rar: /r/b.rar |"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sets(c.In), c.Want) << testing::PrintToString(c.In);
  }
}

TEST(FindVolumeSets, OldStyleContinuesAfterR99) {
  // These two and r00 to r99 make the 102 volumes; a.s01 is given before the r names, so finding
  // it last shows that the result is sorted.
  Names names{"a.rar", "a.s01"};
  for (int i = 0; i < 100; ++i) names.push_back(fmt::format("a.r{:02}", i));
  const auto sets = FindVolumeSets("/r", names);
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].Volumes.size(), 102u);
  EXPECT_EQ(sets[0].Volumes.back(), "/r/a.s01");
  EXPECT_EQ(sets[0].Missing, Names{"/r/a.s00"});
}

TEST(IsVolumeName, EveryStyle) {
  for (const char* name : {"a.rar", "a.R00", "a.s12", "a.part1.rar", "a.7z.001"}) {
    EXPECT_TRUE(IsVolumeName(name)) << name;
  }
  for (const char* name : {"a.nfo", "a.mp3", "a.01", "a.0001", "rar", "a.zip", "a.q00"}) {
    EXPECT_FALSE(IsVolumeName(name)) << name;
  }
}

}  // namespace
}  // namespace relvet::release
