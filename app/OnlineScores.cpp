#include "OnlineScores.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

#if defined(ZARNOCK_ONLINE_SCORES)
#include <httplib.h>
#endif

namespace zarnock {

namespace {

constexpr const char* SETTINGS_FILE = "online-scores.json";
constexpr const char* QUEUE_DIR = "scores-queue";
// Past this many games waiting, the oldest are dropped: a device offline for
// months keeps its latest games.
constexpr size_t MAX_QUEUED = 200;
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

}  // namespace

bool ValidScoresServer(const std::string& url, std::string& why) {
  const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
  if (!http && !https) {
    why = "the scores server is an address like http://127.0.0.1:8080";
    return false;
  }
  const std::string rest = url.substr(http ? 7 : 8);
  if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) {
    why = "the scores server is a host and port only, like http://127.0.0.1:8080";
    return false;
  }
  return true;
}

OnlineScoresSettings LoadOnlineScoresSettings(const std::string& dataDir) {
  OnlineScoresSettings s;
  std::string text;
  if (!platform::Files::ReadText(dataDir + "/" + SETTINGS_FILE, text, nullptr, MAX_SETTINGS_BYTES)) return s;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return s;
  auto str = [&](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : ""; };
  s.server = str("server");
  s.name = str("name");
  s.playerId = str("playerId");
  s.token = str("token");
  std::string why;
  if (!s.server.empty() && !ValidScoresServer(s.server, why)) s.server.clear();
  return s;
}

bool SaveOnlineScoresSettings(const std::string& dataDir, const OnlineScoresSettings& s) {
  nlohmann::ordered_json j = {{"server", s.server}, {"name", s.name}, {"playerId", s.playerId}, {"token", s.token}};
  const std::string path = dataDir + "/" + SETTINGS_FILE;
  if (!platform::Files::WriteAtomic(path, j.dump(1) + "\n")) return false;
  // The token is the player's password with the service.
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  return true;
}

#if defined(ZARNOCK_ONLINE_SCORES)

namespace {

// The client's thread: everything that touches the queue or the network.
class HttpOnlineScores final : public OnlineScores {
 public:
  HttpOnlineScores(std::string dataDir, OnlineScoresSettings settings)
      : _state(std::make_shared<State>()) {
    _state->dataDir = std::move(dataDir);
    _state->settings = std::move(settings);
    _state->queueDir = _state->dataDir + "/" + QUEUE_DIR;
    _thread = std::thread([s = _state] { Run(*s); });
  }
  ~HttpOnlineScores() override {
    {
      std::lock_guard lock(_state->m);
      _state->stop = true;
    }
    _state->cv.notify_all();
    // A request under way may take its timeout to give up: the thread ends
    // on its own then, holding its state; the queue keeps what was not sent.
    _thread.detach();
  }

  void Submit(std::string recording) override {
    {
      std::lock_guard lock(_state->m);
      _state->incoming.push_back(std::move(recording));
    }
    _state->cv.notify_all();
  }

  bool Flush(double seconds) override {
    std::unique_lock lock(_state->m);
    return _state->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                               [&] { return _state->incoming.empty() && _state->idle; });
  }

 private:
  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool stop = false;
    bool idle = false;  // the queue folder is empty (or waits out a pause)
    std::vector<std::string> incoming;
    std::string dataDir, queueDir;
    OnlineScoresSettings settings;
    uint64_t counter = 0;
    bool nameSent = false;  // the display name has reached the server this run
    double backoff = 0;     // seconds of the last pause
  };

  static std::vector<std::string> Queued(const State& s) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(s.queueDir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
      if (it->path().extension() == ".jsonl") files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  static void Store(State& s, const std::string& text) {
    platform::Files::MakeDirs(s.queueDir);
    auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    char name[64];
    std::snprintf(name, sizeof name, "/%014lld-%04llu.jsonl", static_cast<long long>(now),
                  static_cast<unsigned long long>(s.counter++ % 10000));
    if (!platform::Files::WriteAtomic(s.queueDir + name, text))
      platform::Log::Warning("online scores: cannot queue a game in \"" + s.queueDir + "\"");
    auto files = Queued(s);
    for (size_t i = 0; i + MAX_QUEUED < files.size(); ++i) platform::Files::Delete(files[i]);
  }

  enum class Sent { Done, Again, Later };

  // One step of the work; Later means wait (offline, busy, refused).
  static Sent Step(State& s, httplib::Client& http, const std::string& file, double& retryAfter) {
    auto& st = s.settings;
    auto failed = [&](const httplib::Result& r) {
      if (!r) return Sent::Later;
      if (r->has_header("Retry-After")) retryAfter = std::atof(r->get_header_value("Retry-After").c_str());
      return Sent::Later;
    };
    if (st.token.empty()) {
      auto r = http.Post("/v1/players", "", "application/json");
      if (!r || r->status != 201) return failed(r);
      auto j = nlohmann::json::parse(r->body, nullptr, false);
      if (!j.is_object() || !j.contains("token") || !j["token"].is_string()) return Sent::Later;
      st.playerId = j.value("playerId", "");
      st.token = j["token"];
      SaveOnlineScoresSettings(s.dataDir, st);
      s.nameSent = false;
    }
    const httplib::Headers auth = {{"Authorization", "Bearer " + st.token}};
    if (!st.name.empty() && !s.nameSent) {
      auto r = http.Put("/v1/players/me", auth, nlohmann::json{{"name", st.name}}.dump(), "application/json");
      if (r && r->status == 401) return Forget(s);
      if (r && r->status == 400)
        platform::Log::Warning("online scores: the name \"" + st.name + "\" was refused: " + r->body);
      else if (!r || r->status != 200) return failed(r);
      s.nameSent = true;
    }
    std::string text;
    if (!platform::Files::ReadText(file, text)) {
      platform::Files::Delete(file);
      return Sent::Again;
    }
    auto r = http.Post("/v1/games", auth, text, "application/x-ndjson");
    if (r && r->status == 401) return Forget(s);
    if (r && (r->status == 200 || r->status == 202)) {
      platform::Files::Delete(file);
      return Sent::Done;
    }
    if (r && r->status >= 400 && r->status < 500 && r->status != 408 && r->status != 429) {
      // Refused for good (too large, not a game): sending it again changes nothing.
      platform::Log::Warning("online scores: the server refused a game (" + std::to_string(r->status) + ")");
      platform::Files::Delete(file);
      return Sent::Done;
    }
    return failed(r);
  }

  // The server knows this token no more (its database was new): a new player.
  static Sent Forget(State& s) {
    s.settings.token.clear();
    s.settings.playerId.clear();
    return Sent::Again;
  }

  static void Run(State& s) {
    httplib::Client http(s.settings.server);
    http.set_connection_timeout(3);
    http.set_read_timeout(10);
    http.set_write_timeout(10);
    http.set_compress(true);
    double pause = 0;  // seconds to wait before the next try
    for (;;) {
      std::vector<std::string> fresh;
      {
        std::unique_lock lock(s.m);
        if (s.stop) return;
        fresh.swap(s.incoming);
      }
      for (auto& t : fresh) Store(s, t);
      auto files = Queued(s);
      if (files.empty() || pause > 0) {
        std::unique_lock lock(s.m);
        s.idle = files.empty();
        s.cv.notify_all();
        auto wake = [&] { return s.stop || !s.incoming.empty(); };
        if (files.empty()) s.cv.wait(lock, wake);
        else s.cv.wait_for(lock, std::chrono::duration<double>(pause), wake);
        s.idle = false;
        pause = 0;
        continue;
      }
      double retryAfter = 0;
      Sent sent = Step(s, http, files.front(), retryAfter);
      if (sent == Sent::Later) {
        s.backoff = std::min(300.0, s.backoff <= 0 ? 1.0 : s.backoff * 2);
        pause = std::max(s.backoff, std::min(retryAfter, 600.0));
      } else if (sent == Sent::Done) {
        s.backoff = 0;
      }
    }
  }

  std::shared_ptr<State> _state;
  std::thread _thread;
};

}  // namespace

std::unique_ptr<OnlineScores> StartOnlineScores(const std::string& dataDir, const OnlineScoresSettings& settings) {
  if (settings.server.empty()) return nullptr;
  return std::make_unique<HttpOnlineScores>(dataDir, settings);
}

#else

std::unique_ptr<OnlineScores> StartOnlineScores(const std::string&, const OnlineScoresSettings&) { return nullptr; }

#endif

}  // namespace zarnock
