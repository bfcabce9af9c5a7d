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
    Key = EVP_EC_gen("P-256");
    Cert = X509_new();
    // X.509 version numbers count from zero, so 2 means v3.
    X509_set_version(Cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(Cert), 1);
    // Valid from a minute ago until an hour ahead, so the dates give no ground for a refusal.
    X509_gmtime_adj(X509_getm_notBefore(Cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(Cert), 3600);
    X509_set_pubkey(Cert, Key);
    X509_NAME* name = X509_get_subject_name(Cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(Cert, name);
    // Signing comes last because the signature covers the fields set above. Issuer equals subject
    // and the key is its own, hence self-signed.
    X509_sign(Cert, Key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(Cert);
    EVP_PKEY_free(Key);
  }
  EVP_PKEY* Key = nullptr;
  X509* Cert = nullptr;
};

TEST(TlsTest, UntrustedCertificateIsRefused) {
  SelfSigned id;
  httplib::SSLServer server(id.Cert, id.Key);
  std::atomic<int> served{0};
  server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++served;
    res.set_content("[]", "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  // At most 500 waits of 2 ms, about one second, so a listener that does not come up cannot hang
  // the loop.
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  Config config;
  config.ApiBase = "https://127.0.0.1:" + std::to_string(port);
  auto found = DetectLatest(config, {"tarnwick", "relvet"});
  // The thread is joined before the assertions: a failed ASSERT returns at once, and destroying a
  // joinable std::thread ends the program.
  server.stop();
  thread.join();

  ASSERT_FALSE(found.has_value());
  EXPECT_NE(found.error().Text().find("certificate"), std::string::npos) << found.error().Text();
  // Zero shows that the refusal came before a request reached the handler.
  EXPECT_EQ(served.load(), 0);
}

}  // namespace
}  // namespace relvet::selfupdate
