// Certificate verification stays on, even for a service on this machine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "selfupdate/config.hpp"
#include "selfupdate/releases.hpp"

namespace relvet::selfupdate {
namespace {

// A certificate for 127.0.0.1 that no authority signed.
struct SelfSigned {
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
};

TEST(TlsTest, UntrustedCertificateIsRefused) {
  SelfSigned id;
  httplib::SSLServer server(id.cert, id.key);
  std::atomic<int> served{0};
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content("[]", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  Config config;
  config.apiBase = "https://127.0.0.1:" + std::to_string(port);
  auto found = DetectLatest(config, {"tarnwick", "relvet"});
  server.stop();
  thread.join();

  ASSERT_FALSE(found.has_value());
  EXPECT_NE(found.error().text().find("certificate"), std::string::npos) << found.error().text();
  EXPECT_EQ(served.load(), 0);
}

}  // namespace
}  // namespace relvet::selfupdate
