/*
 * Copies a release into a JSON object that keeps insertion order, so the order of the assignments
 * is the order of the keys in the output. Fields left unset are written too, as empty texts, empty
 * lists or 0. The one-line form dumps that same object.
 */
#include "tagsift/json.hpp"

namespace tagsift {

nlohmann::ordered_json ToJSON(std::string_view name, const Release& r, bool withTags) {
  nlohmann::ordered_json j;
  j["name"] = name;
  j["type"] = String(r.Type);
  j["artist"] = r.Artist;
  j["title"] = r.Title;
  j["subtitle"] = r.Subtitle;
  j["alt"] = r.Alt;
  j["platform"] = r.Platform;
  j["arch"] = r.Arch;
  j["source"] = r.Source;
  j["resolution"] = r.Resolution;
  j["collection"] = r.Collection;
  j["year"] = r.Year;
  j["month"] = r.Month;
  j["day"] = r.Day;
  j["series"] = r.Series;
  j["episode"] = r.Episode;
  j["version"] = r.Version;
  j["disc"] = r.Disc;
  j["codec"] = r.Codec;
  j["hdr"] = r.HDR;
  j["audio"] = r.Audio;
  j["channels"] = r.Channels;
  j["other"] = r.Other;
  j["cut"] = r.Cut;
  j["edition"] = r.Edition;
  j["language"] = r.Language;
  j["size"] = r.Size;
  j["region"] = r.Region;
  j["container"] = r.Container;
  j["genre"] = r.Genre;
  j["id"] = r.ID;
  j["group"] = r.Group;
  j["meta"] = r.Meta;
  j["site"] = r.Site;
  j["sum"] = r.Sum;
  j["pass"] = r.Pass;
  j["req"] = r.Req;
  j["ext"] = r.Ext;
  if (withTags) {
    // Made an array up front: a default-constructed value is null, so a release without tags would
    // print null instead of [].
    nlohmann::ordered_json tags = nlohmann::ordered_json::array();
    for (const Tag& t : r.Tags) {
      nlohmann::ordered_json item = nlohmann::ordered_json::array();
      item.push_back(String(t.TagType()));
      for (const std::string& v : t.Values()) item.push_back(v);
      tags.push_back(std::move(item));
    }
    j["tags"] = std::move(tags);
  }
  return j;
}

std::string JSONLine(std::string_view name, const Release& r, bool withTags) {
  // An indent of -1 gives a single line, and line breaks inside texts are escaped; the default
  // error handler would throw on invalid UTF-8.
  return ToJSON(name, r, withTags).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tagsift
