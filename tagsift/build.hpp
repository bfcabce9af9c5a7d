#pragma once
// The builder that turns a name's tags into a Release.
#include "tagsift/parse.hpp"

namespace tagsift {

BuilderPtr NewTagBuilder();

}  // namespace tagsift
