/*
 * Performs size-limited HTTP GETs through the libcurl table and holds the rules on which URLs may
 * be requested. Get first runs CheckAllowed, which parses the URL with ParseEndpoint and so
 * applies the plain-http rule; it then creates a handle, sets it up through Options, runs the
 * transfer and accepts just a 2xx status. The base endpoint selects the mode: a loopback base pins
 * scheme, host and port and turns redirects off, while any other base demands https. The setopt
 * hook is process-wide state that Options consults after setting an option.
 */
#include "selfupdate/http.hpp"

#include <cctype>
#include <functional>
#include <memory>
#include <type_traits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "selfupdate/dynlib.hpp"

namespace relvet::selfupdate {
namespace {

using dynlib::Curl;

// The deleters carry the table because the clean-up functions are reached through its pointers;
// unique_ptr does not call them for a null handle.
struct UrlDeleter {
  const Curl* Lib;
  void operator()(CURLU* u) const { Lib->curl_url_cleanup(u); }
};
struct EasyDeleter {
  const Curl* Lib;
  void operator()(CURL* c) const { Lib->curl_easy_cleanup(c); }
};
struct ListDeleter {
  const Curl* Lib;
  void operator()(curl_slist* l) const { Lib->curl_slist_free_all(l); }
};

// CURLU_DEFAULT_PORT makes libcurl fill in the scheme's port when the URL names none, so an https
// URL without a port yields 443. The string belongs to libcurl's allocator, hence the copy
// followed by curl_free. The url argument serves the error message alone.
Result<std::string> UrlPart(const Curl& lib, CURLU* u, CURLUPart part, std::string_view url) {
  char* out = nullptr;
  CURLUcode rc = lib.curl_url_get(u, part, &out, CURLU_DEFAULT_PORT);
  if (rc != CURLUE_OK) {
    return Fail(fmt::format("invalid URL \"{}\": {}", url, lib.curl_url_strerror(rc)));
  }
  std::string value(out);
  lib.curl_free(out);
  return value;
}

// Judges the text without any name lookup, so another name that resolves to this machine does not
// count. Expects the host lower-cased and without brackets, as ParseAny passes it.
bool IsLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1") return true;
  // 127.0.0.0/8 as a dotted quad.
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') {
      ++dots;
    } else if (!std::isdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return dots == 3;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Parses without the plain-http rule, for comparing a URL against the base.
Result<Endpoint> ParseAny(const Curl& lib, std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> u(lib.curl_url(), UrlDeleter{&lib});
  if (!u) return Fail("out of memory");
  // libcurl wants a null-terminated string, which a string_view does not guarantee.
  std::string copy(url);
  CURLUcode rc = lib.curl_url_set(u.get(), CURLUPART_URL, copy.c_str(), 0);
  if (rc != CURLUE_OK) {
    return Fail(fmt::format("invalid URL \"{}\": {}", url, lib.curl_url_strerror(rc)));
  }
  Endpoint ep;
  auto scheme = UrlPart(lib, u.get(), CURLUPART_SCHEME, url);
  if (!scheme) return std::unexpected(scheme.error());
  auto host = UrlPart(lib, u.get(), CURLUPART_HOST, url);
  if (!host) return std::unexpected(host.error());
  auto port = UrlPart(lib, u.get(), CURLUPART_PORT, url);
  if (!port) return std::unexpected(port.error());
  ep.Scheme = Lower(*scheme);
  ep.Host = Lower(*host);
  // libcurl returns an IPv6 host in brackets; [::1] becomes ::1, the form IsLoopbackHost compares
  // with.
  if (ep.Host.size() >= 2 && ep.Host.front() == '[' && ep.Host.back() == ']') {
    ep.Host = ep.Host.substr(1, ep.Host.size() - 2);
  }
  ep.Port = std::atoi(port->c_str());
  ep.Loopback = IsLoopbackHost(ep.Host);
  if (ep.Scheme != "https" && ep.Scheme != "http") {
    return Fail(fmt::format("unsupported URL scheme in \"{}\"", url));
  }
  return ep;
}

// Write callback for libcurl; userp must be the pair of body and limit that Get sets as
// CURLOPT_WRITEDATA. Returning less than was offered ends the transfer with CURLE_WRITE_ERROR.
// With a limit of 10 and 8 bytes held, a 2-byte chunk still fits and a 3-byte chunk is refused.
size_t Collect(char* data, size_t size, size_t count, void* userp) {
  auto* sink = static_cast<std::pair<std::string*, size_t>*>(userp);
  size_t n = size * count;
  if (sink->first->size() + n > sink->second) return 0;  // too large: abort the transfer
  sink->first->append(data, n);
  return n;
}

std::string StatusError(std::string_view url, long status, const std::string& body) {
  std::string msg = fmt::format("GET {}: HTTP status {}", url, status);
  // Exceptions are off, so a body that is not JSON gives a discarded value, which is no object,
  // and the message keeps to the status.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_object() && doc.contains("message") && doc["message"].is_string()) {
    std::string text = doc["message"].get<std::string>();
    if (text.size() > 200) text.resize(200);
    msg += ": " + text;
  }
  return msg;
}

// A function-local static is built on first use, so the hook does not depend on the initialisation
// order of other statics.
std::function<int(int, long)>& SetoptHook() {
  static std::function<int(int, long)> hook;
  return hook;
}

// Sets options on one handle and keeps the first failure: a request must never go out with
// a safety option (protocols, certificate checks, limits) silently left unset.
class Options {
 public:
  Options(const Curl& lib, CURL* handle) : lib_(lib), handle_(handle) {}

  template <class T>
  void Set(CURLoption option, const char* name, T value) {
    // After a failure the remaining calls do nothing, which lets Get set the whole series and test
    // Ok once.
    if (!ok_) return;
    auto setopt = lib_.curl_easy_setopt;  // through a pointer: the header may define a macro
    CURLcode rc = setopt(handle_, option, value);
    // The hook runs after the real call and can replace its result; zero leaves libcurl's own
    // result in place. Options that are not integers are shown to it as 0.
    if (const auto& hook = SetoptHook()) {
      long shown = 0;
      if constexpr (std::is_integral_v<T>) shown = static_cast<long>(value);
      if (int forced = hook(static_cast<int>(option), shown); forced != 0) {
        rc = static_cast<CURLcode>(forced);
      }
    }
    if (rc == CURLE_OK) return;
    ok_ = false;
    const char* why = lib_.curl_easy_strerror(rc);
    if (option == CURLOPT_PROTOCOLS_STR || option == CURLOPT_REDIR_PROTOCOLS_STR) {
      // The value can go into the message as text just for this type; for others the branch is
      // compiled out and the general message below applies.
      if constexpr (std::is_same_v<T, const char*>) {
        error_ =
            fmt::format("this libcurl cannot restrict requests to {} ({}: {})", value, name, why);
        return;
      }
    }
    error_ = fmt::format("cannot set libcurl option {}: {}", name, why);
  }

  bool Ok() const { return ok_; }
  const std::string& Error() const { return error_; }

 private:
  const Curl& lib_;
  CURL* handle_;
  bool ok_ = true;
  std::string error_;
};

// The option and its name, for messages.
#define RELVET_OPT(option) option, #option

}  // namespace

void SetSetoptHookForTesting(std::function<int(int option, long value)> hook) {
  SetoptHook() = std::move(hook);
}

Result<Endpoint> ParseEndpoint(std::string_view url) {
  auto lib = dynlib::LoadCurl();
  if (!lib) return std::unexpected(lib.error());
  auto ep = ParseAny(**lib, url);
  if (!ep) return ep;
  if (ep->Scheme == "http" && !ep->Loopback) {
    return Fail(
        fmt::format("refusing plain http for \"{}\": only loopback addresses may use it", url));
  }
  return ep;
}

Status CheckAllowed(const Endpoint& base, std::string_view url) {
  auto ep = ParseEndpoint(url);
  if (!ep) return std::unexpected(ep.error());
  if (base.Loopback) {
    if (ep->Scheme != base.Scheme || ep->Host != base.Host || ep->Port != base.Port) {
      return Fail(fmt::format("refusing request to \"{}\": not on the release service", url));
    }
    return {};
  }
  // ParseEndpoint lets http through for loopback hosts, so this test is what stops a public
  // service from sending a request there over http.
  if (ep->Scheme != "https") {
    return Fail(fmt::format("refusing request to \"{}\": https is required", url));
  }
  return {};
}

Result<std::string> Get(const Endpoint& base, const Request& request) {
  if (auto ok = CheckAllowed(base, request.Url); !ok) return std::unexpected(ok.error());
  auto loaded = dynlib::LoadCurl();
  if (!loaded) return std::unexpected(loaded.error());
  const Curl& lib = **loaded;
  std::unique_ptr<CURL, EasyDeleter> curl(lib.curl_easy_init(), EasyDeleter{&lib});
  if (!curl) return Fail("cannot start an HTTP request");
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&lib});
  for (const std::string& h : request.Headers) {
    // Append returns the head of the extended list, so ownership must be released before the
    // reset, which would otherwise free the nodes still in use. On failure the old list stays
    // owned and is freed on return.
    curl_slist* next = lib.curl_slist_append(headers.get(), h.c_str());
    if (!next) return Fail("out of memory");
    (void)headers.release();
    headers.reset(next);
  }

  // libcurl is given the addresses of sink and errbuf, so these locals must stay alive throughout
  // the transfer.
  std::string body;
  std::pair<std::string*, size_t> sink{&body, request.MaxBytes};
  char errbuf[CURL_ERROR_SIZE] = {0};

  Options opts(lib, c);
  const char* protocols = base.Loopback ? base.Scheme.c_str() : "https";
  // Restricting protocols comes first: without it nothing else is worth setting.
  opts.Set(RELVET_OPT(CURLOPT_PROTOCOLS_STR), protocols);
  opts.Set(RELVET_OPT(CURLOPT_URL), request.Url.c_str());
  // Numeric options carry an L suffix because curl_easy_setopt is variadic and reads a long; a
  // plain int could have the wrong width.
  opts.Set(RELVET_OPT(CURLOPT_HTTPGET), 1L);
  opts.Set(RELVET_OPT(CURLOPT_HTTPHEADER), headers.get());
  opts.Set(RELVET_OPT(CURLOPT_USERAGENT), "relvet-selfupdate");
  opts.Set(RELVET_OPT(CURLOPT_WRITEFUNCTION), Collect);
  opts.Set(RELVET_OPT(CURLOPT_WRITEDATA), static_cast<void*>(&sink));
  opts.Set(RELVET_OPT(CURLOPT_ERRORBUFFER), static_cast<char*>(errbuf));
  opts.Set(RELVET_OPT(CURLOPT_NOSIGNAL), 1L);
  // The first option verifies the certificate chain, the second that the certificate names the
  // requested host; both are needed to know who answers.
  opts.Set(RELVET_OPT(CURLOPT_SSL_VERIFYPEER), 1L);
  opts.Set(RELVET_OPT(CURLOPT_SSL_VERIFYHOST), 2L);
  // Lets libcurl give up early when the size is announced; Collect enforces the same limit on the
  // bytes that arrive.
  opts.Set(RELVET_OPT(CURLOPT_MAXFILESIZE_LARGE), static_cast<curl_off_t>(request.MaxBytes));
  // A host that never answers, or a transfer that stalls, must not hold the update forever.
  opts.Set(RELVET_OPT(CURLOPT_CONNECTTIMEOUT), 30L);
  // The pair aborts a transfer that stays below 1024 bytes per second for 60 seconds. A large but
  // steady download has no overall time limit.
  opts.Set(RELVET_OPT(CURLOPT_LOW_SPEED_LIMIT), 1024L);
  opts.Set(RELVET_OPT(CURLOPT_LOW_SPEED_TIME), 60L);
  if (base.Loopback) {
    // A local test service: nothing may leave this host, not even through a proxy.
    opts.Set(RELVET_OPT(CURLOPT_FOLLOWLOCATION), 0L);
    opts.Set(RELVET_OPT(CURLOPT_NOPROXY), "*");
  } else {
    // Release downloads redirect to a storage host; allow that, over https only.
    opts.Set(RELVET_OPT(CURLOPT_REDIR_PROTOCOLS_STR), "https");
    opts.Set(RELVET_OPT(CURLOPT_FOLLOWLOCATION), 1L);
    opts.Set(RELVET_OPT(CURLOPT_MAXREDIRS), 10L);
  }
  if (!opts.Ok()) return Fail(fmt::format("GET {}: {}", request.Url, opts.Error()));

  CURLcode rc = lib.curl_easy_perform(c);
  if (rc != CURLE_OK) {
    // Collect refuses data just for size, so a write error means the same as libcurl's own size
    // check.
    if (rc == CURLE_WRITE_ERROR || rc == CURLE_FILESIZE_EXCEEDED) {
      return Fail(
          fmt::format("GET {}: answer larger than {} bytes", request.Url, request.MaxBytes));
    }
    // The error buffer holds the more specific text, but it can stay empty, and then the generic
    // text for the code is used.
    std::string why = errbuf[0] != 0 ? errbuf : lib.curl_easy_strerror(rc);
    return Fail(fmt::format("GET {}: {}", request.Url, why));
  }
  long status = 0;
  lib.curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // libcurl counts an HTTP error status as a completed transfer, so it has to be checked here. A
  // redirect from a loopback service also ends here, as it is not followed.
  if (status < 200 || status > 299) {
    return Fail(StatusError(request.Url, status, body));
  }
  return body;
}

}  // namespace relvet::selfupdate
