#pragma once
// Release archives made in memory for the tests.
#include <string>
#include <vector>

namespace relvet::testing {

struct Member {
  std::string Path;
  std::string Content;
  bool Directory = false;
};

std::string MakeTarGz(const std::vector<Member>& members);
std::string MakeZip(const std::vector<Member>& members);

// "<sha256>  <name>\n" for each (name, content) pair.
std::string ChecksumsFor(const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace relvet::testing
