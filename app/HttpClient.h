#pragma once
// The online scores client's HTTP, as a small module of its own
// (app/http/HttpClientModule.cpp, built as libzarnock-http.so). The network
// and TLS libraries it needs are loaded only when a run has a scores server:
// a game that plays offline, and every headless run, starts without them.
//
// The module is built from this header alone, with the same compiler, so
// the class below is the whole of what the game and the module share.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zarnock {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One answer. `status` 0: the server was not reached (no answer at all).
struct HttpAnswer {
  int status = 0;
  std::string body;
  std::string retryAfter;  // the Retry-After header; "" when there was none
};

/// A client of one server ("http://host[:port]" or "https://..."), its
/// timeouts set (3 s to connect, 10 s to read or write) and answers
/// decompressed. One thread at a time.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpAnswer Get(const std::string& path) = 0;
  virtual HttpAnswer Post(const std::string& path, const HttpHeaders& headers, const std::string& body,
                          const std::string& contentType) = 0;
  virtual HttpAnswer Put(const std::string& path, const HttpHeaders& headers, const std::string& body,
                         const std::string& contentType) = 0;
};

/// The module's one entry point, by this name.
using OpenHttpClientFn = HttpClient* (*)(const char* server);
inline constexpr const char* OPEN_HTTP_CLIENT_SYMBOL = "zarnock_open_http_client";

/// Loads the module (once: it stays loaded) and opens a client of `server`;
/// nullptr with the reason in `error` when the module cannot be loaded.
std::unique_ptr<HttpClient> OpenHttpClient(const std::string& server, std::string& error);

}  // namespace zarnock
