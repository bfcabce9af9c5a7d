#pragma once
// Archive volume sets of one folder, and which of their volumes are known to be missing.
#include <string>
#include <string_view>
#include <vector>

namespace relvet::release {

// One set: old style (x.rar, x.r00 … x.r99, x.s00 …), new style (x.part01.rar, x.part02.rar,
// …) or split (x.001, x.002, …), grouped by base name without regard to case. Only a gap
// below the highest volume present and a missing first volume can be known: nothing says
// how many volumes a set had after its last one.
struct VolumeSet {
  std::string First;                 // path of the first volume, present or not
  std::vector<std::string> Volumes;  // paths of the volumes present, in volume order
  std::vector<std::string> Missing;  // paths of the volumes known missing, in volume order
};

// Whether name reads as a volume of some set.
bool IsVolumeName(std::string_view name);

// The sets formed by the file names of the folder dir (any order), in the order of their
// first volumes' names.
std::vector<VolumeSet> FindVolumeSets(const std::string& dir,
                                      const std::vector<std::string>& names);

}  // namespace relvet::release
