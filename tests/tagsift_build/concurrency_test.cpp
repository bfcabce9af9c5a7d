// The shared parser and builder are read-only: threads reading names at the same time get
// exactly what one thread gets.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tagsift/json.hpp"
#include "tagsift/parse.hpp"

namespace tagsift::testing {
namespace {

const std::vector<std::string>& Names() {
  static const std::vector<std::string> kList = {
      "Some.Movie.2019.1080p.BluRay.x264-GRP",
      "2012.Some.Title.2019.1080p.BluRay-GRP",
      "Title.French.Title.2019.1080p.BluRay-GRP",
      "Show.x64.S01E01.720p-GRP",
      "Some.Title.Linux.Thing.HDTV.2019-GRP",
      "Some.Title.PS4.Thing.HDTV-GRP",
      "Artist-Title-16Bit-24BIT-2019-GRP",
      "Artist-Album-CBR-2019-GRP",
      "Artist_-_07_-_Title-VBR-2019-GRP",
      "Some.Magazine.March.2019.MAGAZiNE.eBook-GRP",
      "Some.Game.320Kbps.320Kbps.PS4-GRP",
      "Some.App.v1.2.WEB-DL.WEB-GRP",
      "Some.Show.2019.03.14.Title.2020.720p.HDTV-GRP",
      "[site1].Some.Movie.2019.1080p-GRP[ABCD1234].MKV",
      "Lynda.Some.Course.S01.720p-GRP",
      "Just.Some.Title-GRP",
  };
  return kList;
}

std::vector<std::string> ReadAll(int rounds) {
  std::vector<std::string> out;
  for (int k = 0; k < rounds; ++k) {
    for (const std::string& name : Names()) {
      out.push_back(JSONLine(name, ParseString(name), true));
    }
  }
  return out;
}

TEST(ConcurrencyTest, ThreadsReadNamesAsOneThreadDoes) {
  constexpr int kRounds = 20;
  constexpr int kThreads = 4;
  // The threads come first, so that (run alone) they also share the parser's first use.
  std::vector<std::vector<std::string>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&got, t] { got[t] = ReadAll(kRounds); });
  }
  for (std::thread& th : threads) th.join();
  const std::vector<std::string> want = ReadAll(1);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(got[t].size(), want.size() * kRounds);
    for (std::size_t i = 0; i < got[t].size(); ++i) {
      EXPECT_EQ(got[t][i], want[i % want.size()]) << "thread " << t;
    }
  }
}

}  // namespace
}  // namespace tagsift::testing
