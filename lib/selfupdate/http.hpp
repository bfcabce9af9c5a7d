#pragma once
// The facility's only way onto the network: HTTPS GETs through libcurl with certificate
// verification always on. Plain http is accepted only when the service's base address is a
// loopback address (a local test service); then every request must stay on that very host
// and port and redirects are refused.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.hpp"

namespace relvet::selfupdate {

struct Endpoint {
  std::string Scheme;  // "https" or "http"
  std::string Host;    // lower case, IPv6 without brackets
  int Port = 0;        // explicit or the scheme's default
  bool Loopback = false;
};

// Parses an absolute http(s) URL. Plain http is refused unless the host is a loopback address.
Result<Endpoint> ParseEndpoint(std::string_view url);

// Whether a request to url is allowed for a service at base: https anywhere for a public
// service; for a loopback service only the same scheme, host and port.
Status CheckAllowed(const Endpoint& base, std::string_view url);

struct Request {
  std::string Url;
  std::vector<std::string> Headers;  // "Name: value"
  size_t MaxBytes = 0;               // larger answers fail
};

// The body of a 2xx answer. Other statuses fail with the status and, when the body is a JSON
// object with a "message", that message. The URL shows in errors; headers never do.
Result<std::string> Get(const Endpoint& base, const Request& request);

// Tests only: called after every curl_easy_setopt with the option and, for integer options,
// its value; a non-zero answer stands for libcurl's result. An empty hook removes it.
void SetSetoptHookForTesting(std::function<int(int option, long value)> hook);

}  // namespace relvet::selfupdate
