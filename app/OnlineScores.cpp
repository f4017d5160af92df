#include "OnlineScores.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "game/gameplay/PlayerName.h"
#include "game/gameplay/ScoresBoard.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

#if defined(ZARNOCK_ONLINE_SCORES)
#include <dlfcn.h>
#include <unistd.h>

#include "HttpClient.h"
#endif

namespace zarnock {

namespace {

[[maybe_unused]] constexpr const char* QUEUE_DIR = "scores-queue";
// Past this many games waiting, the oldest are dropped: a device offline for
// months keeps its latest games.
constexpr size_t MAX_QUEUED = 200;

// The queued games, oldest first.
[[maybe_unused]] std::vector<std::string> QueuedGames(const std::string& queueDir) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(queueDir, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".jsonl") files.push_back(it->path().string());
  std::sort(files.begin(), files.end());
  return files;
}

[[maybe_unused]] void QueueGame(const std::string& queueDir, const std::string& text) {
  static uint64_t counter = 0;
  platform::Files::MakeDirs(queueDir);
  auto now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  char name[64];
  std::snprintf(name, sizeof name, "/%014lld-%04llu.jsonl", static_cast<long long>(now),
                static_cast<unsigned long long>(counter++ % 10000));
  if (!platform::Files::WriteAtomic(queueDir + name, text))
    platform::Log::Warning("online scores: cannot queue a game in \"" + queueDir + "\"");
  auto files = QueuedGames(queueDir);
  for (size_t i = 0; i + MAX_QUEUED < files.size(); ++i) platform::Files::Delete(files[i]);
}

// What an answer to sending a game means: sent (or refused for good, so
// dropped), or to be sent again later.
enum class Sent { Done, Again, Later };
[[maybe_unused]] Sent GameAnswer(int status) {
  if (status == 200 || status == 202) return Sent::Done;
  if (status == 401) return Sent::Again;  // a new player first
  // Refused for good (too large, not a game): sending it again changes nothing.
  if (status >= 400 && status < 500 && status != 408 && status != 429) {
    platform::Log::Warning("online scores: the server refused a game (" + std::to_string(status) + ")");
    return Sent::Done;
  }
  return Sent::Later;
}

// The pause before the next try after `tries` failures in a row: 1 s
// doubling to 5 minutes, or longer when the server asks (Retry-After).
[[maybe_unused]] double Backoff(int tries, double retryAfter) {
  double pause = std::min(300.0, std::ldexp(1.0, std::min(tries, 10) - 1));
  return std::max(pause, std::min(retryAfter, 600.0));
}


[[maybe_unused]] const char* PeriodPath(OnlineBoards::Period p) {
  return p == OnlineBoards::Period::Day ? "day" : p == OnlineBoards::Period::Week ? "week" : "all";
}

// How many of the top a board shows, and how many around the player below it.
[[maybe_unused]] constexpr int BOARD_TOP = 20;
[[maybe_unused]] constexpr int BOARD_AROUND = 5;

// A board answer's entries; none when it is not one.
[[maybe_unused]] std::vector<OnlineEntry> ParseBoard(const std::string& body, const std::string& me) {
  std::vector<OnlineEntry> out;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) return out;
  for (const auto& e : j["entries"]) {
    if (!e.is_object()) continue;
    OnlineEntry x;
    auto num = [&](const char* k) { return e.contains(k) && e[k].is_number() ? e[k].get<double>() : 0.0; };
    x.rank = static_cast<int64_t>(num("rank"));
    x.score = static_cast<int64_t>(num("score"));
    x.highestMultiplier = static_cast<int64_t>(num("highestMultiplier"));
    x.largestClump = static_cast<int64_t>(num("largestClump"));
    x.timeSurvived = num("timeSurvived");
    x.name = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "";
    x.date = e.contains("date") && e["date"].is_string() ? e["date"].get<std::string>() : "";
    x.gameId = e.contains("gameId") && e["gameId"].is_string() ? e["gameId"].get<std::string>() : "";
    x.mine = !me.empty() && e.contains("playerId") && e["playerId"] == me;
    out.push_back(std::move(x));
  }
  return out;
}

// The top, then the part around the player that the top does not hold.
// Keeps a fetched recording where the watcher reads the board's games.
[[maybe_unused]] bool KeepFetched(const std::string& gameId, const std::string& text) {
  return platform::Files::MakeDirs(platform::Files::DataPath(ScoresBoard::RECORDINGS_FOLDER)) &&
         platform::Files::WriteAtomic(ScoresBoard::RecordingPath(OnlineBoards::LocalRecordingId(gameId)), text);
}

[[maybe_unused]] bool ValidGameId(const std::string& id) {
  return id.size() >= 16 && id.size() <= 64 && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

[[maybe_unused]] void AddAround(std::vector<OnlineEntry>& board, std::vector<OnlineEntry> around) {
  const int64_t last = board.empty() ? 0 : board.back().rank;
  for (auto& e : around)
    if (e.rank > last) board.push_back(std::move(e));
}
}  // namespace

#if defined(ZARNOCK_ONLINE_SCORES)

namespace {

// The client's thread: everything that touches the queue or the network.
class HttpOnlineScores final : public OnlineScores {
 public:
  HttpOnlineScores(std::string dataDir, OnlineScoresSettings settings, std::unique_ptr<HttpClient> http)
      : _state(std::make_shared<State>()) {
    _state->dataDir = std::move(dataDir);
    _state->settings = std::move(settings);
    _state->queueDir = _state->dataDir + "/" + QUEUE_DIR;
    _thread = std::thread([s = _state, h = std::move(http)]() mutable { Run(*s, std::move(h)); });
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

  void SetName(const std::string& name) override {
    {
      std::lock_guard lock(_state->m);
      _state->newName = name;
      _state->nameChanged = true;
    }
    _state->cv.notify_all();
  }

  void Request(Period period) override {
    {
      std::lock_guard lock(_state->m);
      auto& b = _state->boards[static_cast<int>(period)];
      b.state = Board::State::Loading;
      _state->boardWanted[static_cast<int>(period)] = true;
    }
    _state->cv.notify_all();
  }
  Board Get(Period period) const override {
    std::lock_guard lock(_state->m);
    return _state->boards[static_cast<int>(period)];
  }
  void FetchRecording(const std::string& gameId) override {
    {
      std::lock_guard lock(_state->m);
      _state->fetchId = gameId;
      _state->fetch = ValidGameId(gameId) ? Fetch::Loading : Fetch::Failed;
      _state->fetchWanted = _state->fetch == Fetch::Loading;
    }
    _state->cv.notify_all();
  }
  Fetch Fetched(const std::string& gameId) const override {
    std::lock_guard lock(_state->m);
    return _state->fetchId == gameId ? _state->fetch : Fetch::None;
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
    bool nameSent = false;  // the display name has reached the server this run
    std::string newName;    // from the settings card, for the thread to take
    bool nameChanged = false;
    bool nameTyped = false;  // changed in this run: sent without waiting for a game
    Board boards[3];
    bool boardWanted[3] = {};
    std::string fetchId;
    Fetch fetch = Fetch::None;
    bool fetchWanted = false;
    int failures = 0;       // tries in a row that failed
  };


  // One step of the work; Later means wait (offline, busy, refused).
  static Sent Failed(const HttpAnswer& r, double& retryAfter) {
    if (!r.retryAfter.empty()) retryAfter = std::atof(r.retryAfter.c_str());
    return Sent::Later;
  }

  // The player's part: registered with the service, and its name sent.
  static Sent Account(State& s, HttpClient& http, double& retryAfter) {
    auto& st = s.settings;
    auto failed = [&](const HttpAnswer& r) { return Failed(r, retryAfter); };
    if (st.token.empty()) {
      auto r = http.Post("/v1/players", {}, "", "application/json");
      if (r.status != 201) return failed(r);
      auto j = nlohmann::json::parse(r.body, nullptr, false);
      if (!j.is_object() || !j.contains("token") || !j["token"].is_string()) return Sent::Later;
      st.playerId = j.value("playerId", "");
      st.token = j["token"];
      SaveOnlineScoresSettings(s.dataDir, st);
      s.nameSent = false;
    }
    const HttpHeaders auth = {{"Authorization", "Bearer " + st.token}};
    if (!st.name.empty() && !s.nameSent) {
      auto r = http.Put("/v1/players/me", auth, nlohmann::json{{"name", st.name}}.dump(), "application/json");
      if (r.status == 401) return Forget(s);
      if (r.status == 400)
        platform::Log::Warning("online scores: the name \"" + st.name + "\" was refused: " + r.body);
      else if (r.status != 200) return failed(r);
      s.nameSent = true;
    }
    return Sent::Done;
  }

  static Sent Step(State& s, HttpClient& http, const std::string& file, double& retryAfter) {
    if (Sent a = Account(s, http, retryAfter); a != Sent::Done) return a;
    auto& st = s.settings;
    auto failed = [&](const HttpAnswer& r) { return Failed(r, retryAfter); };
    const HttpHeaders auth = {{"Authorization", "Bearer " + st.token}};
    std::string text;
    if (!platform::Files::ReadText(file, text)) {
      platform::Files::Delete(file);
      return Sent::Again;
    }
    auto r = http.Post("/v1/games", auth, text, "application/x-ndjson");
    if (r.status == 0) return Sent::Later;
    switch (GameAnswer(r.status)) {
      case Sent::Done: platform::Files::Delete(file); return Sent::Done;
      case Sent::Again: return Forget(s);
      case Sent::Later: break;
    }
    return failed(r);
  }

  // The server knows this token no more (its database was new): a new player.
  static Sent Forget(State& s) {
    s.settings.token.clear();
    s.settings.playerId.clear();
    return Sent::Again;
  }

  // Reads the boards asked for, before any game is sent: a person waits on them.
  static void ReadBoards(State& s, HttpClient& http) {
    for (int p = 0; p < 3; ++p) {
      {
        std::lock_guard lock(s.m);
        if (!std::exchange(s.boardWanted[p], false)) continue;
      }
      const std::string base = std::string("/v1/boards/") + PeriodPath(static_cast<Period>(p));
      Board b;
      auto top = http.Get(base + "?limit=" + std::to_string(BOARD_TOP));
      if (top.status == 200) {
        b.state = Board::State::Ready;
        b.entries = ParseBoard(top.body, s.settings.playerId);
        if (!s.settings.playerId.empty()) {
          auto around = http.Get(base + "?limit=" + std::to_string(BOARD_AROUND) + "&around=" + s.settings.playerId);
          if (around.status == 200) AddAround(b.entries, ParseBoard(around.body, s.settings.playerId));
        }
      } else {
        b.state = Board::State::Failed;
      }
      std::lock_guard lock(s.m);
      if (!s.boardWanted[p]) s.boards[p] = std::move(b);
    }
  }

  static bool BoardsWanted(const State& s) {
    return s.boardWanted[0] || s.boardWanted[1] || s.boardWanted[2] || s.fetchWanted;
  }

  static void FetchWanted(State& s, HttpClient& http) {
    std::string id;
    {
      std::lock_guard lock(s.m);
      if (!std::exchange(s.fetchWanted, false)) return;
      id = s.fetchId;
    }
    auto r = http.Get("/v1/games/" + id + "/recording");
    const bool ok = r.status == 200 && KeepFetched(id, r.body);
    std::lock_guard lock(s.m);
    if (s.fetchId == id && !s.fetchWanted) s.fetch = ok ? Fetch::Ready : Fetch::Failed;
  }

  static void Run(State& s, std::unique_ptr<HttpClient> client) {
    HttpClient& http = *client;
    double pause = 0;  // seconds to wait before the next try
    for (;;) {
      std::vector<std::string> fresh;
      bool renamed = false;
      {
        std::unique_lock lock(s.m);
        if (s.stop) return;
        fresh.swap(s.incoming);
        if (std::exchange(s.nameChanged, false)) {
          s.settings.name = s.newName;
          s.nameSent = false;
          s.nameTyped = true;
          renamed = true;
        }
      }
      if (renamed) pause = 0;  // a person just typed it
      ReadBoards(s, http);
      FetchWanted(s, http);
      for (auto& t : fresh) QueueGame(s.queueDir, t);
      auto files = QueuedGames(s.queueDir);
      // A new name goes to the service also when no game waits.
      const bool nameDue = s.nameTyped && !s.settings.name.empty() && !s.nameSent;
      if (files.empty() && nameDue && pause <= 0) {
        double retryAfter = 0;
        if (Account(s, http, retryAfter) == Sent::Later) pause = Backoff(++s.failures, retryAfter);
        else s.failures = 0;
        continue;
      }
      if (files.empty() || pause > 0) {
        std::unique_lock lock(s.m);
        s.idle = files.empty() && !nameDue;
        s.cv.notify_all();
        auto wake = [&] { return s.stop || !s.incoming.empty() || BoardsWanted(s) || s.nameChanged; };
        if (files.empty() && !nameDue) s.cv.wait(lock, wake);
        else s.cv.wait_for(lock, std::chrono::duration<double>(pause), wake);
        s.idle = false;
        // Woken for a board only: the pause goes on after it.
        if (!s.stop && s.incoming.empty() && BoardsWanted(s) && !files.empty()) continue;
        pause = 0;
        continue;
      }
      double retryAfter = 0;
      Sent sent = Step(s, http, files.front(), retryAfter);
      if (sent == Sent::Later) pause = Backoff(++s.failures, retryAfter);
      else if (sent == Sent::Done) s.failures = 0;
    }
  }

  std::shared_ptr<State> _state;
  std::thread _thread;
};

}  // namespace

std::unique_ptr<HttpClient> OpenHttpClient(const std::string& server, std::string& error) {
  // Loaded once and never unloaded: a client's thread may outlive its owner.
  struct Module {
    OpenHttpClientFn open = nullptr;
    std::string error;
  };
  static const Module loaded = [] {
    Module m;
    // Beside the executable first (a copied or installed game), then where
    // this build made it.
    std::vector<std::string> paths;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) paths.push_back((self.parent_path() / "libzarnock-http.so").string());
    paths.push_back(ZARNOCK_HTTP_MODULE);
    for (const std::string& path : paths) {
      if (::access(path.c_str(), F_OK) != 0) continue;
      void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        const char* why = ::dlerror();
        m.error = why ? why : path;
        continue;
      }
      m.open = reinterpret_cast<OpenHttpClientFn>(::dlsym(module, OPEN_HTTP_CLIENT_SYMBOL));
      if (m.open) return m;
      m.error = path + " has no " + OPEN_HTTP_CLIENT_SYMBOL;
    }
    if (m.error.empty()) m.error = "libzarnock-http.so is not beside the game";
    return m;
  }();
  if (!loaded.open) {
    error = loaded.error;
    return nullptr;
  }
  return std::unique_ptr<HttpClient>(loaded.open(server.c_str()));
}

std::unique_ptr<OnlineScores> StartOnlineScores(const std::string& dataDir, const OnlineScoresSettings& settings) {
  if (settings.server.empty()) return nullptr;
  std::string error;
  auto http = OpenHttpClient(settings.server, error);
  if (!http) {
    platform::Log::Warning("online scores: off for this run: cannot load the network client (" + error + ")");
    return nullptr;
  }
  return std::make_unique<HttpOnlineScores>(dataDir, settings, std::move(http));
}

#elif defined(ZARNOCK_WEB_BROWSER)

}  // namespace zarnock

#include <emscripten.h>

namespace zarnock {

namespace {

// Whether the page came from a scores service (zarnock-scores --static marks
// its files with Server-Timing: zarnock-scores).
EM_JS(int, PageServedByScores, (), {
  const nav = performance.getEntriesByType && performance.getEntriesByType("navigation")[0];
  return nav && nav.serverTiming && nav.serverTiming.some((e) => e.name === "zarnock-scores") ? 1 : 0;
});

// The page sends a request with fetch and hands the answer back through
// zarnock_scores_answer (no frame waits: it arrives in a later task).
EM_JS(void, PageScoresFetch, (int id, const char* method, const char* url, const char* auth, const char* body), {
  const headers = {};
  const a = UTF8ToString(auth);
  if (a) headers['Authorization'] = a;
  const m = UTF8ToString(method);
  if (m !== 'GET') headers['Content-Type'] = UTF8ToString(url).endsWith('/v1/games') ? 'application/x-ndjson' : 'application/json';
  const init = { method: m, headers: headers, credentials: 'omit', cache: 'no-store' };
  if (m !== 'GET') init.body = body ? UTF8ToString(body) : "";
  // Offline, no request at all (a failed one is logged on the page's console).
  const sent = navigator.onLine === false ? Promise.reject(new Error("offline")) : fetch(UTF8ToString(url), init);
  sent
    .then((r) => r.text().then((text) => [r.status, text, r.headers.get('Retry-After') || ""]))
    .catch(() => [0, "", ""])
    .then((a) => Module.ccall('zarnock_scores_answer', null, ['number', 'number', 'string', 'string'], [id, a[0], a[1], a[2]]));
});

// The same work as the native client's thread, as steps started from the
// frame loop and finished by the page's answers.
class WebOnlineScores final : public OnlineScores {
 public:
  WebOnlineScores(std::string dataDir, OnlineScoresSettings settings)
      : _dataDir(std::move(dataDir)), _queueDir(_dataDir + "/" + QUEUE_DIR), _s(std::move(settings)) {
    _i = this;
    _online = !_s.server.empty() || PageServedByScores();
  }
  ~WebOnlineScores() override {
    if (_i == this) _i = nullptr;
  }
  void Submit(std::string recording) override {
    if (!_online) return;  // a page from a server that keeps no scores
    QueueGame(_queueDir, recording);
  }
  bool Flush(double) override { return QueuedGames(_queueDir).empty(); }

  void Request(Period period) override {
    const int p = static_cast<int>(period);
    _boards[p].state = Board::State::Loading;
    _boardWanted[p] = true;
  }
  Board Get(Period period) const override { return _boards[static_cast<int>(period)]; }
  void FetchRecording(const std::string& gameId) override {
    _fetchId = gameId;
    _fetch = ValidGameId(gameId) ? Fetch::Loading : Fetch::Failed;
    _fetchWanted = _fetch == Fetch::Loading;
  }
  Fetch Fetched(const std::string& gameId) const override { return gameId == _fetchId ? _fetch : Fetch::None; }
  void SetName(const std::string& name) override {
    _s.name = name;
    _nameSent = false;
    _nameTyped = true;
    _nextTryMs = 0;  // a person just typed it
  }

  void Pump() override {
    if (_step != Step::None) return;
    for (int p = 0; p < 3; ++p) {
      if (!_boardWanted[p]) continue;
      _boardWanted[p] = false;
      if (!_online) {
        _boards[p].state = Board::State::Failed;
        continue;
      }
      _boardPeriod = p;
      return Start(Step::BoardTop, "GET", BoardPath(p, false), "");
    }
    if (_fetchWanted) {
      _fetchWanted = false;
      if (!_online) {
        _fetch = Fetch::Failed;
        return;
      }
      return Start(Step::Recording, "GET", "/v1/games/" + _fetchId + "/recording", "");
    }
    if (!_online || emscripten_get_now() < _nextTryMs) return;
    auto files = QueuedGames(_queueDir);
    // A name typed in this run goes to the service also when no game waits.
    const bool nameDue = _nameTyped && !_s.name.empty() && !_nameSent;
    if (files.empty() && !nameDue) return;
    if (_s.token.empty()) return Start(Step::Register, "POST", "/v1/players", "");
    if (!_s.name.empty() && !_nameSent)
      return Start(Step::Name, "PUT", "/v1/players/me", nlohmann::json{{"name", _s.name}}.dump());
    if (files.empty()) return;
    std::string text;
    if (!platform::Files::ReadText(files.front(), text)) {
      platform::Files::Delete(files.front());
      return;
    }
    _file = files.front();
    Start(Step::Send, "POST", "/v1/games", text);
  }

  static void Answer(int id, int status, const char* body, const char* retryAfter) {
    if (!_i || id != _i->_id) return;
    _i->Answered(status, body ? body : "", retryAfter ? std::atof(retryAfter) : 0);
  }

 private:
  enum class Step { None, Register, Name, Send, BoardTop, BoardAround, Recording };

  std::string BoardPath(int p, bool around) const {
    std::string path = std::string("/v1/boards/") + PeriodPath(static_cast<Period>(p));
    if (!around) return path + "?limit=" + std::to_string(BOARD_TOP);
    return path + "?limit=" + std::to_string(BOARD_AROUND) + "&around=" + _s.playerId;
  }

  void Start(Step step, const char* method, const std::string& path, const std::string& body) {
    _step = step;
    const std::string auth = _s.token.empty() || step == Step::Register ? "" : "Bearer " + _s.token;
    PageScoresFetch(++_id, method, (_s.server + path).c_str(), auth.c_str(), body.c_str());
  }

  void Answered(int status, const std::string& body, double retryAfter) {
    const Step step = std::exchange(_step, Step::None);
    bool ok = false;
    switch (step) {
      case Step::None: return;
      case Step::BoardTop: {
        Board& b = _boards[_boardPeriod];
        b.state = status == 200 ? Board::State::Ready : Board::State::Failed;
        b.entries = ParseBoard(body, _s.playerId);
        if (status == 200 && !_s.playerId.empty()) Start(Step::BoardAround, "GET", BoardPath(_boardPeriod, true), "");
        return;
      }
      case Step::Recording:
        if (!_fetchWanted) _fetch = status == 200 && KeepFetched(_fetchId, body) ? Fetch::Ready : Fetch::Failed;
        return;
      case Step::BoardAround:
        if (status == 200) AddAround(_boards[_boardPeriod].entries, ParseBoard(body, _s.playerId));
        return;
      case Step::Register: {
        auto j = nlohmann::json::parse(body, nullptr, false);
        ok = status == 201 && j.is_object() && j.contains("token") && j["token"].is_string();
        if (ok) {
          _s.playerId = j.value("playerId", "");
          _s.token = j["token"];
          _nameSent = false;
          SaveOnlineScoresSettings(_dataDir, _s);
        }
        break;
      }
      case Step::Name:
        if (status == 401) return Forget();
        ok = status == 200 || status == 400;  // a refused name is not sent again this run
        if (ok) _nameSent = true;
        break;
      case Step::Send:
        switch (status == 0 ? Sent::Later : GameAnswer(status)) {
          case Sent::Done: platform::Files::Delete(_file); ok = true; break;
          case Sent::Again: return Forget();
          case Sent::Later: break;
        }
        break;
    }
    if (ok) {
      _failures = 0;
    } else {
      _nextTryMs = emscripten_get_now() + 1000 * Backoff(++_failures, retryAfter);
    }
  }

  void Forget() {
    _s.token.clear();
    _s.playerId.clear();
  }

  static inline WebOnlineScores* _i = nullptr;
  std::string _dataDir, _queueDir, _file;
  OnlineScoresSettings _s;
  Step _step = Step::None;
  int _id = 0, _failures = 0, _boardPeriod = 0;
  Board _boards[3];
  bool _boardWanted[3] = {};
  std::string _fetchId;
  Fetch _fetch = Fetch::None;
  bool _fetchWanted = false;
  double _nextTryMs = 0;
  bool _online = false, _nameSent = false, _nameTyped = false;
};

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void zarnock_scores_answer(int id, int status, const char* body, const char* retryAfter) {
  WebOnlineScores::Answer(id, status, body, retryAfter);
}

std::unique_ptr<OnlineScores> StartOnlineScores(const std::string& dataDir, const OnlineScoresSettings& settings) {
  return std::make_unique<WebOnlineScores>(dataDir, settings);
}

#else

std::unique_ptr<OnlineScores> StartOnlineScores(const std::string&, const OnlineScoresSettings&) { return nullptr; }

#endif

// ------------------------------------------------------------- the account

OnlineAccount::OnlineAccount(std::string dataDir, OnlineScoresSettings settings, bool serverChosen)
    : _dataDir(std::move(dataDir)), _s(std::move(settings)), _serverChosen(serverChosen) {
  Restart();
  OnlineSettings::Install(this);
}

OnlineAccount::~OnlineAccount() {
  if (OnlineSettings::Installed() == this) OnlineSettings::Install(nullptr);
  if (OnlineBoards::Installed() == _client.get()) OnlineBoards::Install(nullptr);
}

void OnlineAccount::Restart() {
  if (OnlineBoards::Installed() == _client.get()) OnlineBoards::Install(nullptr);
  _client.reset();  // its thread stops; what it had not sent waits in the queue for the new one
  _client = StartOnlineScores(_dataDir, _s);
  OnlineBoards::Install(_client.get());  // the scores screen's tabs
}

bool OnlineAccount::CheckServer(std::string& server, std::string& why) const {
  const size_t a = server.find_first_not_of(' '), b = server.find_last_not_of(' ');
  server = a == std::string::npos ? "" : server.substr(a, b - a + 1);
  while (server.size() > 8 && server.back() == '/') server.pop_back();  // "http://host:port/" is the same place
  return server.empty() || ValidScoresServer(server, why);
}

bool OnlineAccount::SetName(const std::string& name, std::string& why) {
  const std::string clean = CleanPlayerName(name, why);
  if (clean.empty()) return false;
  if (clean == _s.name) return true;
  OnlineScoresSettings next = _s;
  next.name = clean;
  if (!SaveOnlineScoresSettings(_dataDir, next)) {
    why = "the data folder cannot keep it";
    return false;
  }
  _s = next;
  if (_client) _client->SetName(clean);
  return true;
}

bool OnlineAccount::SetServer(const std::string& server, std::string& why) {
  std::string url = server;
  if (!_serverChosen) {
    why = "here the server is the page's own";
    return false;
  }
  if (!CheckServer(url, why)) return false;
  if (url == _s.server) return true;
  OnlineScoresSettings next = _s;
  next.server = url;
  next.playerId.clear();  // a player of the old server is nobody on the new one
  next.token.clear();
  if (!SaveOnlineScoresSettings(_dataDir, next)) {
    why = "the data folder cannot keep it";
    return false;
  }
  _s = next;
  Restart();
  return true;
}

}  // namespace zarnock
