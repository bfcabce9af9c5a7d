/*
 * Runs an HTTP server on a loopback port with one handler for all GET requests. The handler
 * records the request, then tries the release list, files, redirects and truncated answers in that
 * order, and ends with 404. The setters fill those tables from the test while the handler reads
 * them on server threads, so both sides hold mu_.
 */
#include "fake_service.hpp"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <httplib.h>

namespace relvet::testing {

FakeReleaseService::FakeReleaseService() : server_(std::make_unique<httplib::Server>()) {
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mu_);
    // Recording comes before any lookup, so requests that end in 404 are seen too.
    seen_.push_back({req.path, req.get_header_value("Authorization")});
    if (req.path == "/repos/tarnwick/relvet/releases") {
      res.status = listStatus_;
      res.set_content(listOverridden_ ? listBody_ : releases_.dump(), "application/json");
      return;
    }
    if (auto it = files_.find(req.path); it != files_.end()) {
      res.set_content(it->second, "application/octet-stream");
      return;
    }
    if (auto it = redirects_.find(req.path); it != redirects_.end()) {
      res.set_redirect(it->second);
      return;
    }
    if (auto it = truncated_.find(req.path); it != truncated_.end()) {
      // The provider runs after the handler has returned and released the lock, so it captures its
      // own copy instead of a reference into the map.
      const std::string content = it->second.first;
      // The declared size becomes the Content-Length. With 10 bytes of content and a declared 100,
      // the first call writes 10 and the next, at offset 10, returns false, leaving the client 90
      // bytes short.
      res.set_content_provider(it->second.second, "application/octet-stream",
                               [content](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset < content.size()) {
                                   sink.write(content.data() + offset, content.size() - offset);
                                   return true;
                                 }
                                 return false;  // drop the connection short of the length
                               });
      return;
    }
    res.status = 404;
  });
  // The system picks a free port, and binding before the thread starts makes the number known to
  // Base.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the fake release service");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Waits for the server to run, at most 500 times 2 ms, or about one second.
  for (int i = 0; i < 500 && !server_->is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

FakeReleaseService::~FakeReleaseService() {
  // Stopping must come before the join, because the thread ends only when listen_after_bind
  // returns.
  server_->stop();
  thread_.join();
}

std::string FakeReleaseService::Base() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FakeReleaseService::AssetURL(const std::string& tag, const std::string& name) const {
  return Base() + "/download/" + tag + "/" + name;
}

void FakeReleaseService::AddRelease(const std::string& tag, const std::vector<TestAsset>& assets,
                                    bool draft, bool prerelease) {
  nlohmann::json list = nlohmann::json::array();
  for (const TestAsset& a : assets) {
    list.push_back({{"name", a.Name}, {"browser_download_url", AssetURL(tag, a.Name)}});
  }
  {
    std::lock_guard lock(mu_);
    // The lock covers only this step, since AddReleaseJson takes the same non-recursive mutex and
    // would deadlock. The files go in first, so the list never names an asset of this release that
    // is not yet served.
    for (const TestAsset& a : assets) files_["/download/" + tag + "/" + a.Name] = a.Content;
  }
  AddReleaseJson({{"tag_name", tag},
                  {"draft", draft},
                  {"prerelease", prerelease},
                  {"published_at", "2024-01-01T00:00:00Z"},
                  {"assets", list}});
}

void FakeReleaseService::AddReleaseJson(nlohmann::json release) {
  std::lock_guard lock(mu_);
  releases_.push_back(std::move(release));
}

void FakeReleaseService::ServeTruncated(const std::string& path, const std::string& content,
                                        size_t declaredSize) {
  std::lock_guard lock(mu_);
  // The handler looks in files_ first, so an asset left there would hide the truncated answer.
  files_.erase(path);
  truncated_[path] = {content, declaredSize};
}

void FakeReleaseService::ServeRedirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mu_);
  // An entry in files_ would win over the redirect as well.
  files_.erase(path);
  redirects_[path] = location;
}

void FakeReleaseService::FailReleaseList(int status, const std::string& body) {
  std::lock_guard lock(mu_);
  // A separate flag lets a test serve an empty body, which could not be told apart from "not set"
  // otherwise.
  listOverridden_ = true;
  listStatus_ = status;
  listBody_ = body;
}

std::vector<SeenRequest> FakeReleaseService::Requests() const {
  // The copy is made under the lock, so the caller can read it while the server goes on recording.
  std::lock_guard lock(mu_);
  return seen_;
}

}  // namespace relvet::testing
