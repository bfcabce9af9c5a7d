#pragma once
// The release-name parser: ParseString("Some.Movie.2019.1080p.BluRay.x264-GRP").
#include "tagsift/lex.hpp"
#include "tagsift/normalize.hpp"
#include "tagsift/parse.hpp"
#include "tagsift/release.hpp"
#include "tagsift/tag.hpp"
#include "tagsift/taginfo/taginfo.hpp"
#include "tagsift/types.hpp"
