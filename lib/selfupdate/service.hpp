#pragma once
// The release-hosting service as the facility talks to it: API calls carry the credential,
// downloads never do.
#include <string>
#include <string_view>

#include "selfupdate/config.hpp"
#include "selfupdate/http.hpp"
#include "support/error.hpp"

namespace relvet::selfupdate {

class Service {
 public:
  // Checks the base address (https, or http on a loopback address).
  static Result<Service> Open(const Config& config);

  // Base address without a trailing slash.
  const std::string& APIBase() const { return apiBase_; }
  Result<std::string> FetchAPI(const std::string& url) const;
  Result<std::string> Download(const std::string& url, size_t maxBytes) const;

 private:
  Service(std::string apiBase, Endpoint base, std::string tokenEnv)
      : apiBase_(std::move(apiBase)), base_(std::move(base)), tokenEnv_(std::move(tokenEnv)) {}

  std::string apiBase_;
  Endpoint base_;
  std::string tokenEnv_;
};

}  // namespace relvet::selfupdate
