#include <gtest/gtest.h>

#include "selfupdate/http.hpp"

namespace relvet::selfupdate {
namespace {

TEST(HttpPolicyTest, PlainHttpOnlyOnLoopback) {
  struct Case {
    const char* url;
    bool ok;
    bool loopback;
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
    auto ep = ParseEndpoint(c.url);
    ASSERT_EQ(ep.has_value(), c.ok) << c.url;
    if (ep) {
      EXPECT_EQ(ep->loopback, c.loopback) << c.url;
    }
  }
}

TEST(HttpPolicyTest, LoopbackServiceKeepsEveryRequestOnItself) {
  const Endpoint base = *ParseEndpoint("http://127.0.0.1:8080");
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/download/v1/relvet", true},
      {"http://127.0.0.1:8081/download/v1/relvet", false},
      {"http://localhost:8080/download/v1/relvet", false},
      {"https://127.0.0.1:8080/download/v1/relvet", false},
      {"https://github.com/tarnwick/relvet/releases/download/v1/relvet", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckAllowed(base, c.url).has_value(), c.ok) << c.url;
}

TEST(HttpPolicyTest, PublicServiceAllowsHttpsOnly) {
  const Endpoint base = *ParseEndpoint("https://api.github.com");
  EXPECT_TRUE(CheckAllowed(base, "https://github.com/o/r/releases/download/v1/a.tar.gz"));
  EXPECT_FALSE(CheckAllowed(base, "http://github.com/o/r/releases/download/v1/a.tar.gz"));
}

TEST(HttpPolicyTest, RefusedUrlMakesNoRequest) {
  const Endpoint base = *ParseEndpoint("http://127.0.0.1:1");
  auto got = Get(base, Request{"http://127.0.0.2:1/x", {}, 100});
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().text(),
            "refusing request to \"http://127.0.0.2:1/x\": not on the release service");
}

}  // namespace
}  // namespace relvet::selfupdate
