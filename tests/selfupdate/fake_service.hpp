#pragma once
// A release service on 127.0.0.1 for the tests: answers the release list and serves assets,
// and records every request it sees.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace relvet::testing {

struct SeenRequest {
  std::string Path;
  std::string Authorization;  // empty when the request carried none
};

struct TestAsset {
  std::string Name;
  std::string Content;
};

class FakeReleaseService {
 public:
  FakeReleaseService();
  ~FakeReleaseService();
  FakeReleaseService(const FakeReleaseService&) = delete;
  FakeReleaseService& operator=(const FakeReleaseService&) = delete;

  std::string Base() const;  // "http://127.0.0.1:PORT"
  // URL under which a file of a release is served.
  std::string AssetURL(const std::string& tag, const std::string& name) const;

  // Appends a release to the list and serves its assets.
  void AddRelease(const std::string& tag, const std::vector<TestAsset>& assets,
                  bool draft = false, bool prerelease = false);
  // Appends a release whose asset list points wherever the test wants.
  void AddReleaseJson(nlohmann::json release);
  // Serves path with a Content-Length of declaredSize but drops the connection after content.
  void ServeTruncated(const std::string& path, const std::string& content, size_t declaredSize);
  // Answers path with a redirect to location.
  void ServeRedirect(const std::string& path, const std::string& location);
  // Answers the release list with this status and body instead.
  void FailReleaseList(int status, const std::string& body);

  std::vector<SeenRequest> Requests() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  nlohmann::json releases_ = nlohmann::json::array();
  std::map<std::string, std::string> files_;
  std::map<std::string, std::pair<std::string, size_t>> truncated_;
  std::map<std::string, std::string> redirects_;
  bool listOverridden_ = false;
  int listStatus_ = 200;
  std::string listBody_;
  std::vector<SeenRequest> seen_;
};

}  // namespace relvet::testing
