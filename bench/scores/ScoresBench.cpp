// Load figures of zarnock-scores, whole processes on 127.0.0.1 with bounded
// request counts: submissions a second, verifications a second per worker,
// board reads (p50/p99) with one million entries, and verification
// throughput from one to four server processes sharing one database.
//
// SQLite by default; PostgreSQL with ZARNOCK_SCORES_TEST_DB set, e.g.
//   tests/scores/with-postgres.sh build/bench/ScoresBench
// (the processes-scaling figure runs on PostgreSQL only).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <numeric>
#include <cstdlib>
#include <thread>

#include "Db.h"
#include "ScoresHarness.h"

namespace {

using namespace testing_support;
using Clock = std::chrono::steady_clock;

const char* Pg() {
  const char* pg = std::getenv("ZARNOCK_SCORES_TEST_DB");
  return pg && *pg ? pg : nullptr;
}

// A fresh store: a new SQLite file, or PostgreSQL's schema emptied.
std::string FreshDb(const TempDir& dir, const std::string& name) {
  if (const char* pg = Pg()) {
    auto db = scores::OpenDb(pg);
    db->Query("DROP SCHEMA public CASCADE");
    db->Query("CREATE SCHEMA public");
    return pg;
  }
  return dir.File(name);
}

const std::vector<std::string> OPEN = {"--rate-address", "0", "--rate-submit", "0", "--rate-register", "0",
                                       "--max-pending", "100000000"};

std::vector<std::string> With(std::vector<std::string> more) {
  more.insert(more.begin(), OPEN.begin(), OPEN.end());
  return more;
}

std::string Token(const Server& s) {
  auto r = s.Client().Post("/v1/players", "", "application/json");
  return json::parse(r->body)["token"];
}

int64_t Pending(const Server& s) {
  auto r = s.Client().Get("/metrics");
  auto at = r->body.find("\nzarnock_scores_queue_length ");
  return std::atoll(r->body.c_str() + at + 29);
}

// Submissions a second: 8 clients, each sending distinct bodies (nothing
// verified meanwhile: no workers).
void BM_Submissions(benchmark::State& state) {
  TempDir dir;
  Server s(FreshDb(dir, "submit.db"));
  s.Start(With({"--workers", "0", "--http-threads", "16"}));
  const std::string token = Token(s);
  const int clients = 8, each = 250;
  const std::string& base = Games::Of(3);
  for (auto _ : state) {
    std::atomic<int> ok{0};
    static std::atomic<int> round{0};
    const int r0 = round++;
    auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        auto http = s.Client();
        httplib::Headers auth = {{"Authorization", "Bearer " + token}};
        for (int i = 0; i < each; ++i) {
          std::string body = base + "{\"bench\":" + std::to_string((r0 * clients + c) * each + i) + "}\n";
          auto r = http.Post("/v1/games", auth, body, "application/x-ndjson");
          if (r && r->status == 202) ++ok;
        }
      });
    for (auto& t : threads) t.join();
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(secs);
    state.counters["submissions_per_s"] = ok.load() / secs;
    state.counters["answered"] = ok.load();
  }
}

// Verifications a second by one server with N workers, over 48 real games
// queued beforehand.
void BM_Verifications(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const int games = 48;
  for (int seed = 1; seed <= games; ++seed) Games::Of(seed);
  for (auto _ : state) {
    TempDir dir;
    const std::string db = FreshDb(dir, "verify.db");
    {
      Server s(db);
      s.Start(With({"--workers", "0"}));
      const std::string token = Token(s);
      httplib::Headers auth = {{"Authorization", "Bearer " + token}};
      for (int seed = 1; seed <= games; ++seed) s.Client().Post("/v1/games", auth, Games::Of(seed), "application/x-ndjson");
    }
    Server s(db);
    auto start = Clock::now();
    s.Start(With({"--workers", std::to_string(workers)}));
    while (Pending(s) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(secs);
    state.counters["verifications_per_s"] = games / secs;
    state.counters["per_worker_per_s"] = games / secs / workers;
  }
}

// Board reads with a million entries on the all-time board: the top 10, and
// the 10 around a player in the middle. p50 and p99 of 1,000 reads each.
void BM_BoardRead(benchmark::State& state) {
  const bool around = state.range(0) == 1;
  static TempDir dir;
  static std::string db;
  static std::string middle;
  if (db.empty()) {
    db = FreshDb(dir, "board.db");
    { Server s(db); s.Start(OPEN); }  // migrates
    auto conn = scores::OpenDb(db);
    const bool pg = conn->Kind() == scores::Dialect::Postgres;
    const std::string id = pg ? "lpad(to_hex(i), 32, '0')" : "printf('%032x', i)";
    const std::string series = pg ? "FROM generate_series(1, 1000000) AS g(i)"
                                  : "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) SELECT i FROM n)";
    const std::string hash = pg ? "md5(i::text)" : "printf('%064x', i)";
    const std::string blob = pg ? "'\\x00'::bytea" : "x'00'";
    conn->BeginWrite();
    conn->Query("INSERT INTO players (id, token_hash, name, created_ms) SELECT " + id + ", 'x', 'player ' || i, 0 " + series);
    conn->Query("INSERT INTO games (id, player_id, body_hash, recording, status, submitted_ms) SELECT " + id + ", " + id +
                ", " + hash + ", " + blob + ", 'verified', i " + series);
    conn->Query("INSERT INTO board_entries (period, player_id, game_id, score, highest_multiplier, largest_clump, "
                "time_survived, played_ms) SELECT 'all', " + id + ", " + id + ", (" + (pg ? "i::bigint" : "i") +
                " * 7919) % 100000, 5, 7, 30.5, i " +
                series);
    conn->Commit();
    // As autovacuum leaves a settled table: statistics, and the visibility
    // map that lets counts read the index alone.
    conn->Query(pg ? "VACUUM ANALYZE" : "ANALYZE");
    // A player near the median score.
    auto rows = conn->Query("SELECT player_id FROM board_entries WHERE period = 'all' AND score = 50000 LIMIT 1");
    middle = rows.at(0).Text(0);
  }
  Server s(db);
  s.Start(With({"--workers", "0"}));
  const std::string path = around ? "/v1/boards/all?limit=10&around=" + middle : "/v1/boards/all?limit=10";
  for (auto _ : state) {
    auto http = s.Client();
    http.set_keep_alive(true);
    std::vector<double> ms;
    for (int i = 0; i < 1000; ++i) {
      auto t0 = Clock::now();
      auto r = http.Get(path);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      if (!r || r->status != 200) state.SkipWithError("a board read failed");
    }
    std::sort(ms.begin(), ms.end());
    state.SetIterationTime(std::accumulate(ms.begin(), ms.end(), 0.0) / 1000);
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  }
}

// Verification throughput as servers are added on one PostgreSQL: 1 to 4
// processes with 2 workers each, over 96 queued games.
void BM_ServerProcesses(benchmark::State& state) {
  if (!Pg()) {
    state.SkipWithError("needs PostgreSQL (ZARNOCK_SCORES_TEST_DB)");
    for (auto _ : state) {}
    return;
  }
  const int processes = static_cast<int>(state.range(0));
  const int games = 96;
  for (int seed = 1; seed <= games; ++seed) Games::Of(seed);
  for (auto _ : state) {
    TempDir dir;
    const std::string db = FreshDb(dir, "");
    {
      Server s(db);
      s.Start(With({"--workers", "0"}));
      httplib::Headers auth = {{"Authorization", "Bearer " + Token(s)}};
      for (int seed = 1; seed <= games; ++seed) s.Client().Post("/v1/games", auth, Games::Of(seed), "application/x-ndjson");
    }
    std::vector<std::unique_ptr<Server>> servers;
    auto start = Clock::now();
    for (int p = 0; p < processes; ++p) {
      servers.push_back(std::make_unique<Server>(db));
      servers.back()->Start(With({"--workers", "2"}));
    }
    while (Pending(*servers[0]) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double secs = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(secs);
    state.counters["verifications_per_s"] = games / secs;
  }
}

BENCHMARK(BM_Submissions)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Verifications)->Arg(1)->Arg(4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardRead)->Arg(0)->Arg(1)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerProcesses)->DenseRange(1, 4)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
