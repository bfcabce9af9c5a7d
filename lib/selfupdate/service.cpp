#include "selfupdate/service.hpp"

#include <algorithm>
#include <cstdlib>

namespace relvet::selfupdate {
namespace {

// The release list of a busy repository is a few hundred kilobytes.
constexpr size_t kMaxAPIBytes = 32u << 20;

}  // namespace

Result<Service> Service::Open(const Config& config) {
  std::string base = config.ApiBase;
  while (!base.empty() && base.back() == '/') base.pop_back();
  auto ep = ParseEndpoint(base);
  if (!ep) return std::unexpected(Wrap("invalid release service address", ep.error()));
  return Service(std::move(base), std::move(*ep), config.TokenEnv);
}

Result<std::string> Service::FetchAPI(const std::string& url) const {
  Request req{url,
              {"Accept: application/vnd.github+json", "X-GitHub-Api-Version: 2022-11-28"},
              kMaxAPIBytes};
  // Read at the moment of use so the credential lives no longer than this request.
  const char* token = tokenEnv_.empty() ? nullptr : std::getenv(tokenEnv_.c_str());
  if (token != nullptr && *token != '\0') {
    req.Headers.push_back(std::string("Authorization: Bearer ") + token);
  }
  auto body = Get(base_, req);
  for (std::string& h : req.Headers) std::fill(h.begin(), h.end(), '\0');
  return body;
}

Result<std::string> Service::Download(const std::string& url, size_t maxBytes) const {
  return Get(base_, Request{url, {"Accept: application/octet-stream"}, maxBytes});
}

}  // namespace relvet::selfupdate
