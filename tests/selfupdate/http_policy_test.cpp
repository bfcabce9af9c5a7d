/*
 * Tests which URLs the update client may contact and how it sets up libcurl. ParseEndpoint accepts
 * or refuses a base address, CheckAllowed judges a URL against that base, and Get makes the
 * request only if the URL is allowed and its options can be set. A hook on option setting lets the
 * tests watch the values or make one option fail.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <map>

#include "fake_service.hpp"
#include "selfupdate/http.hpp"

namespace relvet::selfupdate {
namespace {

TEST(HttpPolicyTest, PlainHttpOnlyOnLoopback) {
  struct Case {
    const char* Url;
    bool Ok;
    bool Loopback;
  };
  const Case cases[] = {
      {"https://api.github.com", true, false},
      {"https://api.github.com/", true, false},
      {"http://127.0.0.1:8080", true, true},
      {"http://127.1.2.3:8080/x", true, true},
      {"http://localhost:9", true, true},
      {"http://[::1]:9", true, true},
      {"http://api.github.com", false, false},
      {"http://127.0.0.1.example.com", false, false},
      {"http://10.0.0.1", false, false},
      {"ftp://127.0.0.1/x", false, false},
      {"file:///etc/passwd", false, false},
      {"not a url", false, false},
  };
  for (const Case& c : cases) {
    auto ep = ParseEndpoint(c.Url);
    ASSERT_EQ(ep.has_value(), c.Ok) << c.Url;
    if (ep) {
      EXPECT_EQ(ep->Loopback, c.Loopback) << c.Url;
    }
  }
}

TEST(HttpPolicyTest, LoopbackServiceKeepsEveryRequestOnItself) {
  const Endpoint base = *ParseEndpoint("http://127.0.0.1:8080");
  struct Case {
    const char* Url;
    bool Ok;
  };
  // Scheme, host and port must all equal those of the base. Even localhost is refused, because the
  // host names differ although both usually reach the same machine.
  const Case cases[] = {
      {"http://127.0.0.1:8080/download/v1/relvet", true},
      {"http://127.0.0.1:8081/download/v1/relvet", false},
      {"http://localhost:8080/download/v1/relvet", false},
      {"https://127.0.0.1:8080/download/v1/relvet", false},
      {"https://github.com/tarnwick/relvet/releases/download/v1/relvet", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckAllowed(base, c.Url).has_value(), c.Ok) << c.Url;
}

TEST(HttpPolicyTest, PublicServiceAllowsHttpsOnly) {
  const Endpoint base = *ParseEndpoint("https://api.github.com");
  // With a public base the host may differ: here the API is on api.github.com and the download on
  // github.com.
  EXPECT_TRUE(CheckAllowed(base, "https://github.com/o/r/releases/download/v1/a.tar.gz"));
  EXPECT_FALSE(CheckAllowed(base, "http://github.com/o/r/releases/download/v1/a.tar.gz"));
}

TEST(HttpPolicyTest, RefusedUrlMakesNoRequest) {
  const Endpoint base = *ParseEndpoint("http://127.0.0.1:1");
  auto got = Get(base, Request{"http://127.0.0.2:1/x", {}, 100});
  ASSERT_FALSE(got.has_value());
  // The exact text shows that the policy refused the URL; a failed connection would give another
  // error.
  EXPECT_EQ(got.error().Text(),
            "refusing request to \"http://127.0.0.2:1/x\": not on the release service");
}

// Removes the setopt hook however the test ends.
struct HookGuard {
  explicit HookGuard(std::function<int(int, long)> hook) { SetSetoptHookForTesting(hook); }
  // The hooks capture test locals by reference, so one left installed would use dead variables in
  // a later request.
  ~HookGuard() { SetSetoptHookForTesting(nullptr); }
};

TEST(HttpPolicyTest, EveryRequestHasTimeouts) {
  testing::FakeReleaseService service;
  // Declared before the guard, so it is destroyed after the hook that writes to it is removed.
  std::map<int, long> set;
  HookGuard guard([&](int option, long value) {
    set[option] = value;
    // Zero is CURLE_OK, which lets the request go on.
    return 0;
  });
  const Endpoint base = *ParseEndpoint(service.Base());
  auto got = Get(base, Request{service.Base() + "/repos/tarnwick/relvet/releases", {}, 100});
  ASSERT_TRUE(got) << got.error().Text();
  // A new service has no releases, so its list is an empty array.
  EXPECT_EQ(*got, "[]");
  EXPECT_EQ(set[CURLOPT_CONNECTTIMEOUT], 30);
  // The two low-speed values work together: a transfer is dropped when it stays below 1024 bytes
  // per second for 60 seconds. A long but steady download is not cut off, as it would be by a
  // limit on total time.
  EXPECT_EQ(set[CURLOPT_LOW_SPEED_LIMIT], 1024);
  EXPECT_EQ(set[CURLOPT_LOW_SPEED_TIME], 60);
  EXPECT_EQ(set[CURLOPT_SSL_VERIFYPEER], 1);
  // The value 2 makes libcurl check that the certificate was issued for the host name; 1 would not
  // be the full check.
  EXPECT_EQ(set[CURLOPT_SSL_VERIFYHOST], 2);
  EXPECT_TRUE(set.contains(CURLOPT_PROTOCOLS_STR));
}

TEST(HttpPolicyTest, OptionThatCannotBeSetStopsTheRequest) {
  testing::FakeReleaseService service;
  const std::string local = service.Base() + "/repos/tarnwick/relvet/releases";
  const std::string remote = "https://api.github.com/repos/tarnwick/relvet/releases";
  // This is libcurl's own message for CURLE_UNKNOWN_OPTION, so the expected errors depend on its
  // wording.
  const std::string unknown = "An unknown option was passed in to libcurl";
  struct Case {
    std::string Base, Url;
    int Option;
    std::string Error;
  } cases[] = {
      // A libcurl without protocol restriction (before 7.85) must not be used at all.
      {service.Base(), local, CURLOPT_PROTOCOLS_STR,
       "GET " + local + ": this libcurl cannot restrict requests to http "
                        "(CURLOPT_PROTOCOLS_STR: " + unknown + ")"},
      {"https://api.github.com", remote, CURLOPT_PROTOCOLS_STR,
       "GET " + remote + ": this libcurl cannot restrict requests to https "
                         "(CURLOPT_PROTOCOLS_STR: " + unknown + ")"},
      {"https://api.github.com", remote, CURLOPT_REDIR_PROTOCOLS_STR,
       "GET " + remote + ": this libcurl cannot restrict requests to https "
                         "(CURLOPT_REDIR_PROTOCOLS_STR: " + unknown + ")"},
      {service.Base(), local, CURLOPT_SSL_VERIFYPEER,
       "GET " + local + ": cannot set libcurl option CURLOPT_SSL_VERIFYPEER: " + unknown},
      {service.Base(), local, CURLOPT_LOW_SPEED_TIME,
       "GET " + local + ": cannot set libcurl option CURLOPT_LOW_SPEED_TIME: " + unknown},
      {service.Base(), local, CURLOPT_NOPROXY,
       "GET " + local + ": cannot set libcurl option CURLOPT_NOPROXY: " + unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Error);
    // Fails just the option under test and accepts the others, so the error must name that one.
    HookGuard guard([&](int option, long) {
      return option == c.Option ? static_cast<int>(CURLE_UNKNOWN_OPTION) : 0;
    });
    auto got = Get(*ParseEndpoint(c.Base), Request{c.Url, {}, 100});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().Text(), c.Error);
  }
  // The local cases point at this service, so an empty record shows that they stopped before
  // sending. The remote cases cannot be seen here and rest on the error text alone.
  EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace relvet::selfupdate
