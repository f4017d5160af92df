/*
 * Runs an HTTP server that takes game recordings, together with worker threads that replay them
 * and record a verdict. An upload is stored and answered at once; a worker later claims it from
 * the database, verifies it and finishes it for the boards of its week, its day and all time, so a
 * client learns the outcome by asking for the game again. Request threads and workers share one
 * Impl: the options, the store, the metrics and a counter that wakes idle workers. Bind must come
 * before Run, which blocks while the server listens, and Stop ends both the server and the
 * workers.
 */
#include "Service.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "Util.h"
#include "game/gameplay/PlayerName.h"

namespace scores {

using json = nlohmann::json;

namespace {

// Milliseconds since the Unix epoch by the system clock. Rate limits and leases use this directly,
// while the stamps on games and the board periods go through Impl::NowMs, which can be overridden.
int64_t WallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// ------------------------------------------------------------- names

// ------------------------------------------------------------- rate limits

// Token buckets by key: `perWindow` tokens a `windowMs`, refilled evenly.
class RateLimiter {
 public:
  // The capacity is also the largest burst. With 60 tokens a 60000 ms window, _perMs is 0.001: a
  // client may send 60 requests at once, then one a second.
  RateLimiter(double perWindow, int64_t windowMs) : _capacity(perWindow), _perMs(perWindow / windowMs) {}
  // Takes one token for `key`, or returns false and takes none. There is no refill timer: each
  // call first adds what the time since the key's last call has earned.
  bool Allow(const std::string& key, int64_t nowMs) {
    if (_capacity <= 0) return true;  // no limit
    std::lock_guard lock(_m);
    // Must run before the lookup below, since pruning erases entries and could remove the bucket
    // that `b` refers to.
    if (_buckets.size() > 100000) Prune(nowMs);
    // A new key starts with a full bucket; a known one keeps its own, because try_emplace leaves
    // an existing entry alone.
    auto [it, fresh] = _buckets.try_emplace(key, Bucket{_capacity, nowMs});
    Bucket& b = it->second;
    // Capped at the capacity, so a long silence never saves up more than one full burst. At 0.001
    // a ms, a bucket with 0.4 tokens last used 700 ms ago now holds 1.1: this call passes and
    // leaves 0.1.
    b.tokens = std::min(_capacity, b.tokens + (nowMs - b.lastMs) * _perMs);
    b.lastMs = nowMs;
    // A refused call still keeps the fraction it has earned, as tokens and lastMs were both
    // updated above.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
  }

 private:
  struct Bucket {
    double tokens;
    int64_t lastMs;
  };
  // Forgets the buckets that have filled up again: they allow as a new one would.
  void Prune(int64_t nowMs) {
    // The caller already holds _m. erase returns the next iterator, so the loop advances by itself
    // only when it keeps an entry.
    for (auto it = _buckets.begin(); it != _buckets.end();)
      if (it->second.tokens + (nowMs - it->second.lastMs) * _perMs >= _capacity) it = _buckets.erase(it);
      else ++it;
  }
  double _capacity, _perMs;
  std::mutex _m;
  std::unordered_map<std::string, Bucket> _buckets;
};

// ------------------------------------------------------------- metrics

class Metrics {
 public:
  // Upper bounds in seconds, in ascending order; Histogram has one counter for each.
  static constexpr double BUCKETS[] = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
  static constexpr size_t NB = std::size(BUCKETS);

  // Called by the HTTP logger on whichever thread served the request, hence the lock.
  void Request(const std::string& route, int status, double seconds) {
    std::lock_guard lock(_m);
    ++_requests[{route, status}];
    Histogram& h = _latency[route];
    // The counts are cumulative: a request is added to each bucket whose bound it fits under. One
    // of 0.03 s raises the eight buckets from 0.05 to 10 and leaves the five smaller ones alone.
    for (size_t i = 0; i < NB; ++i)
      if (seconds <= BUCKETS[i]) ++h.counts[i];
    ++h.count;
    h.sum += seconds;
  }
  // An empty reason means the game was verified. Both outcomes share one map, from which Text
  // prints the verdicts and, leaving out "verified", the rejections.
  void Verified(const std::string& reason, double seconds) {
    std::lock_guard lock(_m);
    ++_verdicts[reason.empty() ? "verified" : reason];
    // The time is taken under the lock, so _recent stays sorted with the oldest first, which the
    // trimming in Text relies on.
    _recent.push_back(std::chrono::steady_clock::now());
    _replaySeconds += seconds;
  }
  // Builds the whole metrics page under the lock, so its numbers belong to one moment. `pending`
  // and `workers` are passed in because they are not counted here.
  std::string Text(int64_t pending, int workers) {
    std::lock_guard lock(_m);
    std::ostringstream o;
    o << "# HELP zarnock_scores_requests_total HTTP requests by route and status.\n"
         "# TYPE zarnock_scores_requests_total counter\n";
    for (auto& [k, n] : _requests)
      o << "zarnock_scores_requests_total{route=\"" << k.first << "\",status=\"" << k.second << "\"} " << n << "\n";
    o << "# HELP zarnock_scores_request_seconds Request latency by route.\n"
         "# TYPE zarnock_scores_request_seconds histogram\n";
    for (auto& [route, h] : _latency) {
      for (size_t i = 0; i < NB; ++i)
        o << "zarnock_scores_request_seconds_bucket{route=\"" << route << "\",le=\"" << BUCKETS[i] << "\"} "
          << h.counts[i] << "\n";
      // The +Inf bucket is the plain count, so it also covers requests slower than the last bound,
      // 10 s.
      o << "zarnock_scores_request_seconds_bucket{route=\"" << route << "\",le=\"+Inf\"} " << h.count << "\n";
      o << "zarnock_scores_request_seconds_sum{route=\"" << route << "\"} " << h.sum << "\n";
      o << "zarnock_scores_request_seconds_count{route=\"" << route << "\"} " << h.count << "\n";
    }
    o << "# HELP zarnock_scores_queue_length Games waiting for verification (all servers).\n"
         "# TYPE zarnock_scores_queue_length gauge\nzarnock_scores_queue_length "
      << pending << "\n";
    o << "# HELP zarnock_scores_verifications_total Verdicts given by this server, by outcome.\n"
         "# TYPE zarnock_scores_verifications_total counter\n";
    for (auto& [reason, n] : _verdicts)
      o << "zarnock_scores_verifications_total{outcome=\"" << reason << "\"} " << n << "\n";
    o << "# HELP zarnock_scores_rejections_total Rejected games by reason.\n"
         "# TYPE zarnock_scores_rejections_total counter\n";
    for (auto& [reason, n] : _verdicts)
      if (reason != "verified") o << "zarnock_scores_rejections_total{reason=\"" << reason << "\"} " << n << "\n";
    // Drops the verdicts older than a minute from the front and stops at the first one still
    // inside it. If 90 are left, the rate printed below is 1.5 a second.
    auto cut = std::chrono::steady_clock::now() - std::chrono::seconds(60);
    while (!_recent.empty() && _recent.front() < cut) _recent.erase(_recent.begin());
    o << "# HELP zarnock_scores_verifications_per_second Verdicts a second over the last minute.\n"
         "# TYPE zarnock_scores_verifications_per_second gauge\nzarnock_scores_verifications_per_second "
      << _recent.size() / 60.0 << "\n";
    o << "# HELP zarnock_scores_replay_seconds_total Wall time spent replaying.\n"
         "# TYPE zarnock_scores_replay_seconds_total counter\nzarnock_scores_replay_seconds_total "
      << _replaySeconds << "\n";
    o << "# TYPE zarnock_scores_workers gauge\nzarnock_scores_workers " << workers << "\n";
    return o.str();
  }

 private:
  struct Histogram {
    // Zeroed here because `_latency[route]` creates the histogram on a route's first request.
    uint64_t counts[NB] = {};
    uint64_t count = 0;
    double sum = 0;
  };
  std::mutex _m;
  std::map<std::pair<std::string, int>, uint64_t> _requests;
  std::map<std::string, Histogram> _latency;
  std::map<std::string, uint64_t> _verdicts;
  std::vector<std::chrono::steady_clock::time_point> _recent;
  double _replaySeconds = 0;
};

// What one request is doing, for the logger (it runs on the request's thread).
thread_local std::chrono::steady_clock::time_point t_start;
// Holds a pointer and not a copy, so it may only be set to string literals. It becomes a metrics
// label: requests that no handler names, such as static files, are counted together as
// "unmatched".
thread_local const char* t_route = "unmatched";

// Fills in the response but does not end the handler: the caller must return afterwards, often by
// `return Error(...)`.
void Error(httplib::Response& res, int status, const std::string& code, const std::string& message) {
  res.status = status;
  res.set_content(json{{"error", code}, {"message", message}}.dump(), "application/json");
}

void Json(httplib::Response& res, int status, const json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

}  // namespace

// Returns the name to store, or an empty string with the reason in `why`; the handler for PUT
// /v1/players/me tests for the empty result.
std::string CleanName(const std::string& raw, std::string& why) { return zarnock::CleanPlayerName(raw, why); }

// All the state of the service. `opt` is declared first because the limiters are built from it in
// the constructor's initialiser list, and members are initialised in the order of declaration.
struct Service::Impl {
  Options opt;
  std::unique_ptr<Store> store;
  std::unique_ptr<ReplayVerifier> verifier;
  httplib::Server http;
  Metrics metrics;
  RateLimiter perAddress, perPlayer, registering;
  // Names this process in the store: Claim, Finish and Release all pass it, which tells its claims
  // from those of other servers. It is drawn anew on each start.
  std::string workerId = RandomHex(8);
  // Atomic because Work tests it at the top of its loop without holding wakeM.
  std::atomic<bool> stopping{false};
  std::mutex wakeM;
  std::condition_variable wake;
  uint64_t submitted = 0;  // under wakeM: a worker that missed a wake-up sees it changed
  std::vector<std::thread> workers;

  // The limits for an address and for a player's uploads are per minute, the one for new players
  // per hour. With rateRegister at 10, an address earns one new registration every six minutes.
  explicit Impl(Options o)
      : opt(std::move(o)),
        perAddress(opt.ratePerAddress, 60000),
        perPlayer(opt.rateSubmit, 60000),
        registering(opt.rateRegister, 3600000) {
    // The size is the number of threads here that use the store: with 4 workers and 8 HTTP threads
    // it is 12.
    store = std::make_unique<Store>(opt.db, static_cast<size_t>(opt.workers + opt.httpThreads));
    verifier = std::make_unique<ReplayVerifier>(opt.game, opt.content, opt.workDir, opt.budget);
    // A lease must outlast the longest replay, or a slow one would be
    // verified twice.
    opt.leaseSeconds = std::max(opt.leaseSeconds, opt.budget.wallSeconds + 1);
    Routes();
  }

  /// The time games are stamped with and boards are cut by.
  int64_t NowMs() const {
    // With a clock file set, the file is read again on each call, so changing its number moves the
    // service's time while it runs. A missing file, or one that does not start with a number,
    // falls back to the system clock.
    if (opt.clockFile.empty()) return WallMs();
    std::ifstream in(opt.clockFile);
    long long ms = 0;
    if (in >> ms) return ms;
    return WallMs();
  }

  // The player a request's bearer token belongs to; "" after answering 401.
  std::string Authorized(const httplib::Request& req, httplib::Response& res) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // Returns the empty string so that each check can answer and leave in one statement. Callers
    // must stop on an empty result, as the response is already filled in.
    auto refuse = [&](const std::string& why) {
      res.set_header("WWW-Authenticate", "Bearer");
      Error(res, 401, "unauthorized", why);
      return std::string();
    };
    if (header.rfind(prefix, 0) != 0) return refuse("this needs the player's token: Authorization: Bearer TOKEN");
    const std::string token = header.substr(prefix.size());
    const size_t dot = token.find('.');
    // A token is the player id, a dot and the secret, split at the first dot. An empty id has to
    // be refused here, because Authorized returns the id and an empty one means "refused". The
    // length is checked before the store is asked or anything is hashed.
    if (dot == std::string::npos || dot == 0 || token.size() > 200) return refuse("the token is not valid");
    const std::string id = token.substr(0, dot);
    // The store holds only the hash of the secret, written at registration, so the secret sent is
    // hashed the same way and the two hashes are compared.
    auto stored = store->TokenHash(id);
    const std::string hash = Sha256Hex(token.substr(dot + 1));
    // Compared whole and in constant time; an unknown player costs the same.
    if (!SameSecret(hash, stored.value_or(std::string(hash.size(), '-'))) || !stored)
      return refuse("the token is not valid");
    return id;
  }

  // `name` is null for a player who has not set one; the key is present either way.
  static json EntryJson(const BoardEntry& e) {
    return json{{"rank", e.rank},
                {"playerId", e.playerId},
                {"name", e.name ? json(*e.name) : json(nullptr)},
                {"score", e.game.score},
                {"highestMultiplier", e.game.highestMultiplier},
                {"largestClump", e.game.largestClump},
                {"timeSurvived", e.game.timeSurvived},
                {"date", IsoTime(e.playedMs)},
                {"gameId", e.gameId}};
  }

  // Wraps a handler: names its route for the metrics, and answers any
  // error that escapes it with a 500 in JSON instead of a dropped connection.
  template <class H>
  auto Route(const char* name, H handler) {
    // The name is captured as a pointer and must be a literal, since the handler outlives this
    // call.
    return [name, handler](const httplib::Request& req, httplib::Response& res) {
      // Set before the handler runs, so a request that ends in an exception is still counted under
      // its route.
      t_route = name;
      try {
        handler(req, res);
      } catch (const Busy&) {
        // Caught before the general case so that a passing overload is answered with 503 and a
        // time to retry, not with 500 and a line in the log.
        res.set_header("Retry-After", "5");
        Error(res, 503, "busy", "busy, retry later");
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnock-scores: %s %s: %s\n", req.method.c_str(), name, e.what());
        Error(res, 500, "internal", "the server could not answer; try again later");
      }
    };
  }

  // Sets up the server's limits, hooks and paths; the constructor calls it once, before anything
  // listens. The handlers capture `this`, so the Impl must stay where it is while the server runs.
  void Routes() {
    // httplib takes ownership of the pool and deletes it when listening ends.
    http.new_task_queue = [n = opt.httpThreads] { return new httplib::ThreadPool(static_cast<size_t>(n)); };
    http.set_read_timeout(opt.requestTimeout, 0);
    http.set_write_timeout(opt.requestTimeout, 0);
    // An open connection keeps a pool thread for as long as it lasts, so idle ones are dropped
    // after 5 seconds.
    http.set_keep_alive_timeout(5);
    // Answers go out in two writes (head, body): without this each waits for
    // the delayed acknowledgement of the first, 40 ms on Linux.
    http.set_tcp_nodelay(true);
    http.set_payload_max_length(opt.maxBody);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"}});
    http.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    http.set_file_extension_and_mimetype_mapping("jsonl", "application/x-ndjson");
    http.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    // The game's page learns from its own load that this origin keeps
    // scores (the browser shows it Server-Timing, with no request of its own).
    if (!opt.staticDir.empty() && !http.set_mount_point("/", opt.staticDir, {{"Server-Timing", "zarnock-scores"}}))
      throw std::runtime_error("--static: no folder \"" + opt.staticDir + "\"");

    // Runs before the static files and the routes. It also resets the thread's start time and
    // route, because pool threads serve many requests and would otherwise carry over the last
    // one's.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      t_start = std::chrono::steady_clock::now();
      t_route = "unmatched";
      const std::string origin = req.get_header_value("Origin");
      // Done before the rate limit so that a page on an allowed origin can read the 429 too. The
      // origin must match a configured one exactly and is echoed back; Retry-After has to be
      // exposed or browsers hide it from scripts.
      if (!origin.empty()) {
        for (const auto& o : opt.corsOrigins) {
          if (o != origin) continue;
          res.set_header("Access-Control-Allow-Origin", origin);
          res.set_header("Access-Control-Expose-Headers", "Retry-After");
          res.set_header("Vary", "Origin");
        }
      }
      // Handled skips the routing, but the response still reaches the logger, where it counts
      // under "limited".
      if (!perAddress.Allow(req.remote_addr, WallMs())) {
        t_route = "limited";
        res.set_header("Retry-After", "10");
        Error(res, 429, "rate-limited", "too many requests from this address; retry later");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger([this](const httplib::Request&, const httplib::Response& res) {
      metrics.Request(t_route, res.status,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - t_start).count());
    });
    // Gives a JSON body to the errors httplib raises by itself, such as an unknown path.
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
      // Handlers that used Error have already written their own body, which must not be replaced.
      if (!res.body.empty()) return;
      const char* code = "bad-request";
      const char* message = "the request could not be read";
      if (res.status == 404) code = "not-found", message = "no such path";
      if (res.status == 413) code = "too-large", message = "the request body is too large";
      if (res.status == 415) code = "unsupported-encoding", message = "send the body plain or gzip";
      if (res.status == 405) code = "method-not-allowed", message = "this path does not take that method";
      Error(res, res.status, code, message);
    });
    // Catches what gets past Route, which handles only Busy and std::exception.
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      Error(res, 500, "internal", "the server could not answer; try again later");
    });
    // The preflight does not go through Route, so it names itself. It relies on the pre-routing
    // hook having judged the origin: without the header set there, the answer is a bare 204, and
    // the browser then refuses the real request.
    http.Options(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      t_route = "preflight";
      if (res.has_header("Access-Control-Allow-Origin")) {
        res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type, Content-Encoding");
        res.set_header("Access-Control-Max-Age", "600");
      }
      (void)req;
      res.status = 204;
    });

    // Registering needs no token, so it has an hourly limit for each address on top of the general
    // one.
    http.Post("/v1/players", Route("players", [this](const httplib::Request& req, httplib::Response& res) {
                if (!registering.Allow(req.remote_addr, WallMs())) {
                  res.set_header("Retry-After", "60");
                  return Error(res, 429, "rate-limited", "too many new players from this address; retry later");
                }
                // Only the hash of the secret goes to the store. The token in this answer is the
                // one chance to see it, and a lost one cannot be looked up.
                const std::string id = RandomHex(16), secret = RandomHex(32);
                store->CreatePlayer(id, Sha256Hex(secret), NowMs());
                Json(res, 201, {{"playerId", id}, {"token", id + "." + secret}});
              }));
    http.Put("/v1/players/me", Route("players-me", [this](const httplib::Request& req, httplib::Response& res) {
               const std::string player = Authorized(req, res);
               if (player.empty()) return;
               // With exceptions turned off, broken JSON gives a discarded value, which fails
               // is_object below and is answered with 400, not 500.
               json body = json::parse(req.body, nullptr, false);
               if (!body.is_object() || !body.contains("name") || !body["name"].is_string())
                 return Error(res, 400, "bad-request", "send {\"name\": \"...\"}");
               std::string why;
               const std::string name = CleanName(body["name"].get<std::string>(), why);
               if (name.empty()) return Error(res, 400, "bad-name", why);
               store->SetName(player, name);
               Json(res, 200, {{"playerId", player}, {"name", name}});
             }));
    http.Get("/v1/players/me", Route("players-me", [this](const httplib::Request& req, httplib::Response& res) {
               const std::string player = Authorized(req, res);
               if (player.empty()) return;
               auto name = store->Name(player);
               Json(res, 200, {{"playerId", player}, {"name", name ? json(*name) : json(nullptr)}});
             }));

    // Registered with a content reader so that the body arrives in pieces and can be cut off at
    // the limit.
    http.Post("/v1/games", [this](const httplib::Request& req, httplib::Response& res,
                                  const httplib::ContentReader& read) {
      // The wrapper is built and called within this one request, which is why the inner handler
      // may capture by reference and leave its own parameters unnamed.
      Route("games-submit", [&](const httplib::Request&, httplib::Response&) {
        // Read (and inflate, for Content-Encoding: gzip) no more than the
        // limit, before anything else: an unread body would stall the
        // connection.
        std::string body;
        bool tooLarge = false;
        const bool whole = read([&](const char* data, size_t n) {
          // Returning false stops the read, which then also reports failure; the flag tells this
          // case from a broken connection.
          if (body.size() + n > opt.maxRecording) {
            tooLarge = true;
            return false;
          }
          body.append(data, n);
          return true;
        });
        // Comes before the size checks are answered, so an oversized upload without a valid token
        // gets 401, not 413.
        const std::string player = Authorized(req, res);
        if (player.empty()) return;
        // When the declared length is over maxBody, httplib refuses the body without calling the
        // receiver, so the flag is still unset. The header is checked to answer 413 here too; a
        // missing one reads as 0 and leaves the 400 below.
        if (!whole && !tooLarge && std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10) > opt.maxBody) tooLarge = true;
        if (!whole && !tooLarge) return Error(res, 400, "bad-request", "the body could not be read whole");
        if (tooLarge)
          return Error(res, 413, "too-large",
                       "a recording is at most " + std::to_string(opt.maxRecording >> 20) + " MiB");
        // Goes by the bytes themselves, for a client that sends gzip without declaring it. The
        // limit then applies a second time, to the inflated size.
        if (LooksGzipped(body)) {
          auto inflated = Gunzip(body, opt.maxRecording);
          if (!inflated)
            return Error(res, 413, "too-large",
                         "the gzip body is broken or inflates past " + std::to_string(opt.maxRecording >> 20) + " MiB");
          body = std::move(*inflated);
        }
        if (body.empty()) return Error(res, 400, "empty", "send the game's recording as the body");
        // Asked only after the body has passed its checks, so empty, broken or oversized uploads
        // do not use up the player's allowance.
        if (!perPlayer.Allow(player, WallMs())) {
          res.set_header("Retry-After", "30");
          return Error(res, 429, "rate-limited", "too many games from this player; retry later");
        }
        // The hash is taken over the plain recording, so the same game sent plain or gzipped gives
        // the same one. The id drawn here is only an offer: for a game that existed already,
        // done.gameId is the one to report.
        auto done = store->Submit(RandomHex(16), player, Sha256Hex(body), body, NowMs(), opt.maxPending);
        if (!done.existed) {
          {
            // Raised under wakeM, after the game is stored: a worker that sees the new count will
            // find the game when it claims.
            std::lock_guard lock(wakeM);
            ++submitted;
          }
          wake.notify_one();
        }
        // 202 says the game is accepted but not yet judged; 200 repeats the state of one sent
        // before.
        Json(res, done.existed ? 200 : 202, {{"gameId", done.gameId}, {"status", done.status}});
      })(req, res);
    });
    http.Get(R"(/v1/games/([0-9a-f]{1,64}))", Route("games-get", [this](const httplib::Request& req,
                                                                        httplib::Response& res) {
               auto g = store->Game(req.matches[1]);
               if (!g) return Error(res, 404, "not-found", "no such game");
               json out = {{"gameId", g->id}, {"playerId", g->playerId}, {"status", g->status},
                           {"submitted", IsoTime(g->submittedMs)}};
               // The optional fields are left out while they are empty, so a game still waiting
               // shows no "checked" time.
               if (!g->reason.empty()) out["reason"] = g->reason;
               if (!g->detail.empty()) out["detail"] = g->detail;
               if (g->verifiedMs) out["checked"] = IsoTime(g->verifiedMs);
               // The summary is kept as JSON text and parsed here, so that it nests as JSON and
               // not as a quoted string.
               if (!g->summary.empty()) out["summary"] = json::parse(g->summary, nullptr, false);
               Json(res, 200, out);
             }));
    http.Get(R"(/v1/games/([0-9a-f]{1,64})/recording)",
             Route("games-recording", [this](const httplib::Request& req, httplib::Response& res) {
               auto r = store->Recording(req.matches[1]);
               if (!r) return Error(res, 404, "not-found", "no such game");
               // A recording does not change under its id, so caches may keep it for a day, 86400
               // seconds.
               res.set_header("Cache-Control", "public, max-age=86400, immutable");
               res.set_content(*r, "application/x-ndjson");
             }));
    http.Get(R"(/v1/boards/([a-z]+))", Route("boards", [this](const httplib::Request& req, httplib::Response& res) {
               const std::string board = req.matches[1];
               const int64_t now = NowMs();
               std::string period;
               if (board == "all") period = "all";
               else if (board == "week") period = WeekPeriod(now);
               else if (board == "day") period = DayPeriod(now);
               else return Error(res, 404, "not-found", "the boards are all, week and day");
               int64_t limit = 10;
               if (req.has_param("limit")) {
                 const std::string s = req.get_param_value("limit");
                 char* end = nullptr;
                 // `end` must reach the end of the text, so "10x" is refused, as are 0 and 101. A
                 // number too large for long comes back as the largest long and fails the upper
                 // bound.
                 long v = std::strtol(s.c_str(), &end, 10);
                 if (s.empty() || *end || v < 1 || v > 100)
                   return Error(res, 400, "bad-limit", "limit is a whole number from 1 to 100");
                 limit = v;
               }
               // A missing parameter gives an empty string, which passes both checks and goes to
               // Board as it is.
               std::string around = req.get_param_value("around");
               if (around.size() > 64 || around.find_first_not_of("0123456789abcdef") != std::string::npos)
                 return Error(res, 400, "bad-player", "around is a player id");
               json entries = json::array();
               for (const BoardEntry& e : store->Board(period, limit, around)) entries.push_back(EntryJson(e));
               res.set_header("Cache-Control", "no-cache");
               // The keys for weeks and days have a leading character that the answer leaves out.
               // "all" has none and needs its own case, or it would come out as "ll".
               Json(res, 200, {{"board", board}, {"period", period == "all" ? "all" : period.substr(1)},
                               {"entries", entries}});
             }));
    // httplib tries the mounted folder first, so this redirect answers only when that folder has
    // no index.html.
    if (!opt.staticDir.empty())
      http.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/zarnock.html"); });
    http.Get("/healthz", Route("healthz", [this](const httplib::Request&, httplib::Response& res) {
               // A database that cannot answer throws here, and Route turns that into an error
               // status, so "ok" also vouches for the database.
               store->Pool().With([](Db& db) { db.Query("SELECT 1"); });
               Json(res, 200, {{"status", "ok"}, {"content", verifier->ContentVersion()}});
             }));
    http.Get("/metrics", Route("metrics", [this](const httplib::Request&, httplib::Response& res) {
               // The pending count is fetched before Text takes its lock, so a slow database does
               // not hold up the requests being logged.
               res.set_content(metrics.Text(store->PendingCount(), opt.workers), "text/plain; version=0.0.4");
             }));
  }

  // The loop of one worker: claim a game, replay it, store the verdict; with nothing to claim,
  // wait. It ends at the first check after `stopping` is set, so a replay under way is finished
  // first.
  void Work() {
    // The constructor has already raised the lease above the replay budget: with a lease of 20 s
    // and a budget of 30 s this is 31000 ms.
    const int64_t leaseMs = static_cast<int64_t>(opt.leaseSeconds * 1000);
    while (!stopping) {
      uint64_t seen;
      {
        std::lock_guard lock(wakeM);
        // Read before Claim, not after. If the count is 7 here, Claim finds nothing and a game
        // then makes it 8, the wait below sees the difference and returns at once, even though the
        // notification came too early.
        seen = submitted;
      }
      std::optional<Job> job;
      try {
        job = store->Claim(workerId, WallMs(), leaseMs, opt.maxAttempts);
      } catch (const std::exception& e) {
        // `job` stays empty after a failure, so the worker goes on to the wait below and does not
        // retry a failing database in a tight loop.
        std::fprintf(stderr, "zarnock-scores: cannot take a game to verify: %s\n", e.what());
      }
      if (!job) {
        // Other servers' games show up in the database only: look again soon.
        std::unique_lock lock(wakeM);
        wake.wait_for(lock, std::chrono::milliseconds(500), [&] { return stopping || submitted != seen; });
        continue;
      }
      auto started = std::chrono::steady_clock::now();
      try {
        // No lock is held during the replay, so uploads and the other workers carry on.
        Verdict v = verifier->Verify(job->recording);
        // The boards are chosen by the time of submission: a game sent just before the day ends
        // but verified after it still counts for the day it was sent.
        const int64_t at = job->submittedMs;
        store->Finish(*job, workerId, v, WallMs(), {"all", WeekPeriod(at), DayPeriod(at)});
        // Reached only once Finish has succeeded, so a verdict that could not be stored is not
        // counted.
        metrics.Verified(v.verified ? "" : v.reason,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "zarnock-scores: cannot verify game %s now: %s\n", job->gameId.c_str(), e.what());
        // Gives the game back for another try. A failure here is swallowed, because an exception
        // leaving the thread's function would end the whole process.
        try {
          store->Release(*job, workerId);
        } catch (...) {
        }
        // Keeps a worker from taking the same failing game straight back. Stop may have to wait
        // out this second.
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
    }
  }
};

Service::Service(Options options) : _impl(std::make_unique<Impl>(std::move(options))) {}

// The workers hold a reference to the Impl, so they must be joined before it is destroyed.
Service::~Service() { Stop(); }

// Returns the port in use, or -1 on failure. Port 0 lets the system pick a free one, and the
// result is then the way to learn which.
int Service::Bind() {
  auto& i = *_impl;
  if (i.opt.port == 0) return i.http.bind_to_any_port(i.opt.host);
  return i.http.bind_to_port(i.opt.host, i.opt.port) ? i.opt.port : -1;
}

void Service::Run() {
  auto& i = *_impl;
  // Started before listening, so games left waiting in the database are taken up without any new
  // upload.
  for (int w = 0; w < i.opt.workers; ++w) i.workers.emplace_back([&i] { i.Work(); });
  i.http.listen_after_bind();
}

// May be called again, as the destructor does: the second time there are no workers left to join.
void Service::Stop() {
  auto& i = *_impl;
  {
    // Set under wakeM so that it cannot fall between a worker's test of the condition and its
    // sleep, which would make that worker miss the notification and wait out its half second.
    std::lock_guard lock(i.wakeM);
    i.stopping = true;
  }
  i.wake.notify_all();
  // Makes the listen call in Run return.
  i.http.stop();
  for (auto& t : i.workers)
    if (t.joinable()) t.join();
  i.workers.clear();
}

}  // namespace scores
