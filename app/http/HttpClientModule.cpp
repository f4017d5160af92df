// libzarnock-http.so: the online scores client's HTTP on cpp-httplib (with
// TLS and compression). Loaded by the game only for runs with a scores
// server (OpenHttpClient in app/OnlineScores.cpp); it uses nothing of the
// game's but the class in HttpClient.h.

#include <httplib.h>

#include "HttpClient.h"

namespace {

class Client final : public zarnock::HttpClient {
 public:
  explicit Client(const char* server) : _http(server) {
    _http.set_connection_timeout(3);
    _http.set_read_timeout(10);
    _http.set_write_timeout(10);
    _http.set_compress(true);
  }

  zarnock::HttpAnswer Get(const std::string& path) override { return Answer(_http.Get(path)); }
  zarnock::HttpAnswer Post(const std::string& path, const zarnock::HttpHeaders& headers, const std::string& body,
                           const std::string& contentType) override {
    return Answer(_http.Post(path, Headers(headers), body, contentType));
  }
  zarnock::HttpAnswer Put(const std::string& path, const zarnock::HttpHeaders& headers, const std::string& body,
                          const std::string& contentType) override {
    return Answer(_http.Put(path, Headers(headers), body, contentType));
  }

 private:
  static httplib::Headers Headers(const zarnock::HttpHeaders& headers) {
    return httplib::Headers(headers.begin(), headers.end());
  }
  static zarnock::HttpAnswer Answer(const httplib::Result& r) {
    zarnock::HttpAnswer a;
    if (!r) return a;
    a.status = r->status;
    a.body = r->body;
    if (r->has_header("Retry-After")) a.retryAfter = r->get_header_value("Retry-After");
    return a;
  }

  httplib::Client _http;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) zarnock::HttpClient* zarnock_open_http_client(const char* server) {
  return new Client(server);
}
