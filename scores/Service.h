#pragma once
// The HTTP service: routes, rate limits, CORS, metrics, and the workers that
// verify the queued games.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Store.h"
#include "Verifier.h"

namespace httplib {
class Server;
}

namespace scores {

struct Options {
  std::string db = "zarnock-scores.db";
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string staticDir;                 // "" = serve no files
  std::vector<std::string> corsOrigins;  // exact origins, "scheme://host[:port]"
  std::string game, content, workDir;
  Budget budget;
  int workers = 2;
  int httpThreads = 16;
  double leaseSeconds = 60;
  int maxAttempts = 3;
  int64_t maxPending = 1000;
  size_t maxBody = 4u << 20;        // bytes on the wire
  size_t maxRecording = 16u << 20;  // bytes once inflated
  double ratePerAddress = 600;      // requests a minute
  double rateSubmit = 30;           // submissions a minute per player
  double rateRegister = 30;         // new players an hour per address
  int requestTimeout = 10;          // seconds to read or write a request
  std::string clockFile;            // tests: the time, in ms since 1970, read from this file
  bool quiet = false;
};

class Service {
 public:
  explicit Service(Options options);
  ~Service();
  /// Binds the address; the port (the one chosen when asked for port 0).
  int Bind();
  /// Serves until Stop (from any thread or a signal's thread).
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

/// A display name is 1 to 16 characters: letters (also accented Latin),
/// digits, inner spaces and . , ' - _ ! ? : ( ) & # +. Trims the spaces
/// around it; "" with `why` set when it is refused.
std::string CleanName(const std::string& raw, std::string& why);

}  // namespace scores
