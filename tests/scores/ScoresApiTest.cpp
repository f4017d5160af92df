// The scores service from outside: zarnock-scores started as a process on a
// fresh store, driven over HTTP on 127.0.0.1. The store is SQLite, or the
// PostgreSQL of ZARNOCK_SCORES_TEST_DB (tests/scores/with-postgres.sh).

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "Db.h"
#include "OnlineScores.h"
#include "Processes.h"
#include "ScoresHarness.h"
#include "Service.h"
#include "TestEngine.h"
#include "Util.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"

namespace {

using json = nlohmann::json;
using namespace testing_support;

// A registered player as the service answered it. The token has the form id, dot, secret, which
// the token test relies on when it builds wrong ones.
struct Player {
  std::string id, token;
  httplib::Headers Auth() const { return {{"Authorization", "Bearer " + token}}; }
};

// Gives each test its own store, temporary folder and clock file. Servers are started by the tests
// themselves and held in local variables, so they are gone before the folder is.
class ScoresApi : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* pg = std::getenv("ZARNOCK_SCORES_TEST_DB");
    if (pg && *pg) {
      db = pg;
      // A fresh schema for each test.
      auto conn = scores::OpenDb(db);
      // Wipes everything in the public schema of the database named by the variable, so that
      // variable must point to a database kept for tests alone.
      conn->Query("DROP SCHEMA public CASCADE");
      conn->Query("CREATE SCHEMA public");
    } else {
      db = dir.File("scores.db");
    }
    clockFile = dir.File("clock");
  }

  // A server with limits out of the way unless a test sets them.
  std::unique_ptr<Server> Start(std::vector<std::string> extra = {}) {
    // Options given by the test are placed after these defaults. All servers of one test share the
    // store in db, which is what lets a restarted server find earlier games.
    auto s = std::make_unique<Server>(db);
    std::vector<std::string> args = {"--rate-address", "0", "--rate-submit", "0", "--rate-register", "0",
                                     "--work-dir", dir.Path()};
    args.insert(args.end(), extra.begin(), extra.end());
    s->Start(args);
    return s;
  }

  // Registering creates a nameless player; the name is set by a second request with the new token.
  // With an empty name that request is left out and the player stays unnamed.
  Player Register(const Server& s, const std::string& name = "") {
    auto r = s.Client().Post("/v1/players", "", "application/json");
    EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
    auto j = json::parse(r->body);
    Player p{j["playerId"], j["token"]};
    if (!name.empty()) {
      auto n = s.Client().Put("/v1/players/me", p.Auth(), json{{"name", name}}.dump(), "application/json");
      EXPECT_EQ(n->status, 200) << n->body;
    }
    return p;
  }

  // A new game is answered with 202, one the server already has with 200, and the limit tests pass
  // their own error status. A body that isn't JSON yields a discarded value and no exception.
  json Submit(const Server& s, const Player& p, const std::string& body, int expectStatus = 202) {
    auto r = s.Client().Post("/v1/games", p.Auth(), body, "application/x-ndjson");
    EXPECT_TRUE(r) << "no answer";
    if (!r) return json();
    EXPECT_EQ(r->status, expectStatus) << r->body;
    return json::parse(r->body, nullptr, false);
  }

  // The game once its verification is over.
  json Settled(const Server& s, const std::string& gameId) {
    // Asks every 20 ms for up to 60 seconds. On timeout it returns a status of its own, "still
    // pending", so the caller's comparison fails with a readable value and the test doesn't hang.
    // The steady clock is unaffected by SetClock, which only writes a file for the server.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      auto r = s.Client().Get("/v1/games/" + gameId);
      if (r && r->status == 200) {
        auto j = json::parse(r->body);
        if (j["status"] != "pending") return j;
      }
      if (std::chrono::steady_clock::now() > until) return json{{"status", "still pending"}};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // The query, if given, must bring its own question mark, as in "?limit=3".
  json Board(const Server& s, const std::string& which, const std::string& query = "") {
    auto r = s.Client().Get("/v1/boards/" + which + query);
    EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    return r ? json::parse(r->body) : json();
  }

  void SetClock(const std::string& isoUtc) {
    // "2027-01-03T23:59:59.500Z" → ms since 1970.
    std::tm tm{};
    int ms = 0;
    // The fraction is read as a whole number of milliseconds, so it needs three digits: ".500" is
    // 500, but ".5" would be 5.
    std::sscanf(isoUtc.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                &tm.tm_min, &tm.tm_sec, &ms);
    // The tm structure counts years from 1900 and months from 0, so January 2027 becomes year 127,
    // month 0.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    // The server picks up a changed file while running, so tests can move time without a restart.
    Write(clockFile, std::to_string(static_cast<long long>(timegm(&tm)) * 1000 + ms));
  }

  TempDir dir;
  std::string db, clockFile;
};

TEST_F(ScoresApi, APlayedGameIsVerifiedRankedAndWatchable) {
  auto s = Start();
  Player p = Register(*s, "Ace Pilot");
  const std::string& rec = Games::Of(3);
  json sub = Submit(*s, p, rec);
  // The answer comes before the replay has run, so the verdict has to be waited for.
  EXPECT_EQ(sub["status"], "pending");
  json game = Settled(*s, sub["gameId"]);
  ASSERT_EQ(game["status"], "verified") << game.dump();
  EXPECT_EQ(game["summary"]["score"], Games::Score(3));

  json all = Board(*s, "all");
  ASSERT_EQ(all["entries"].size(), 1u);
  const json& e = all["entries"][0];
  EXPECT_EQ(e["rank"], 1);
  EXPECT_EQ(e["name"], "Ace Pilot");
  EXPECT_EQ(e["score"], Games::Score(3));
  EXPECT_EQ(e["gameId"], sub["gameId"]);
  for (const char* k : {"highestMultiplier", "largestClump", "timeSurvived", "date"}) EXPECT_TRUE(e.contains(k)) << k;
  EXPECT_EQ(Board(*s, "day")["entries"].size(), 1u);
  EXPECT_EQ(Board(*s, "week")["entries"].size(), 1u);

  auto got = s->Client().Get("/v1/games/" + sub["gameId"].get<std::string>() + "/recording");
  ASSERT_TRUE(got);
  // The recording comes back byte for byte as it was sent.
  EXPECT_EQ(got->body, rec);

  // The same recording again, plain, gzip-encoded or as a .gz body, is the same game.
  const std::string gz = [&] {
    // Writes the recording to a file and takes gzip's standard output as the compressed body.
    Write(dir.File("r.jsonl"), rec);
    return testing_support::RunCommand("gzip -c " + dir.File("r.jsonl")).out;
  }();
  // 200 in place of 202 tells the client that the game was already known; the id is that of the
  // first submission.
  EXPECT_EQ(Submit(*s, p, rec, 200)["gameId"], sub["gameId"]);
  // Sent without any encoding header and with the plain content type, so the server has to
  // recognise gzip from the body itself.
  EXPECT_EQ(Submit(*s, p, gz, 200)["gameId"], sub["gameId"]);
  httplib::Headers encoded = p.Auth();
  encoded.emplace("Content-Encoding", "gzip");
  auto again = s->Client().Post("/v1/games", encoded, gz, "application/x-ndjson");
  ASSERT_TRUE(again);
  EXPECT_EQ(json::parse(again->body)["gameId"], sub["gameId"]) << again->body;
  EXPECT_EQ(Board(*s, "all")["entries"].size(), 1u);

  // Health and the figures.
  auto health = s->Client().Get("/healthz");
  EXPECT_EQ(health->status, 200);
  auto metrics = s->Client().Get("/metrics")->body;
  // The counter for status 202 is 1 although four submissions were made: the three repeats were
  // answered with 200. The queue is empty because the only game has been verified.
  for (const char* m : {"zarnock_scores_requests_total{route=\"games-submit\",status=\"202\"} 1",
                        "zarnock_scores_verifications_total{outcome=\"verified\"} 1", "zarnock_scores_queue_length 0",
                        "zarnock_scores_request_seconds_bucket{route=\"boards\"", "zarnock_scores_verifications_per_second"})
    EXPECT_NE(metrics.find(m), std::string::npos) << m << "\n" << metrics;
}

TEST_F(ScoresApi, ForgedRecordingsAreRejectedWithTheReason) {
  auto s = Start();
  Player p = Register(*s);
  const std::string rec = Games::Of(1);
  // The score field as it stands in the recording, with the comma so that the whole number is
  // matched. For this seed, which scores 16, the first case turns 16 into 116.
  const std::string claimed = "\"score\":" + std::to_string(Games::Score(1)) + ",";
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string r = rec;
    // Searches from the end, so the last occurrence is the one replaced; for the score that is the
    // one in the summary at the end of the recording.
    size_t at = r.rfind(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? r : r.replace(at, from.size(), to);
  };
  // The frames edited: the ship never climbs, and the game plays out otherwise.
  std::string moved;
  {
    // Copies the recording line by line and drops those with the Up key, leaving header and
    // summary as they were. The claimed score then no longer fits what the replay gives.
    std::istringstream lines(rec);
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"key\":\"Up\"") == std::string::npos) moved += line + "\n";
  }
  const std::string header = rec.substr(0, rec.find('\n'));
  // Drops the last line. The search starts at size minus 2 to step over the closing newline: in
  // "a\nb\n" it finds the newline at 1 and keeps "a\n".
  const std::string noEnd = rec.substr(0, rec.rfind('\n', rec.size() - 2) + 1);
  struct Case {
    const char* what;
    std::string body;
    const char* reason;
  } cases[] = {
      {"score raised", replaced(claimed, "\"score\":" + std::to_string(Games::Score(1) + 100) + ","), "mismatch"},
      {"frames edited", moved, "mismatch"},
      {"another version", replaced(R"("content":")", R"("content":"0)"), "other-version"},
      {"not a recording", "hello\n", "malformed"},
      {"no summary line", noEnd, "malformed"},
      {"a broken line", header + "\n{\"f\":1,\"dt\":\n" + rec.substr(rec.rfind('\n', rec.size() - 2) + 1),
       "malformed"},
  };
  std::vector<std::string> ids;
  // All six are accepted with 202, even the one that is no recording at all: the contents are
  // judged during verification, not when they are received.
  for (auto& c : cases) ids.push_back(Submit(*s, p, c.body)["gameId"]);
  for (size_t i = 0; i < std::size(cases); ++i) {
    json g = Settled(*s, ids[i]);
    EXPECT_EQ(g["status"], "rejected") << cases[i].what << ": " << g.dump();
    EXPECT_EQ(g["reason"], cases[i].reason) << cases[i].what << ": " << g.dump();
    EXPECT_FALSE(g.value("detail", "").empty()) << cases[i].what;
  }
  // Rejected games leave no entry on the board.
  EXPECT_TRUE(Board(*s, "all")["entries"].empty());
  auto metrics = s->Client().Get("/metrics")->body;
  // Two of the six cases, the raised score and the edited frames, end in a mismatch.
  EXPECT_NE(metrics.find("zarnock_scores_rejections_total{reason=\"mismatch\"} 2"), std::string::npos) << metrics;
}

TEST_F(ScoresApi, ATokenIsRequiredAndChecked) {
  auto s = Start();
  Player a = Register(*s), b = Register(*s);
  // The dot is kept, so an id followed by this string is a well-formed token whose secret belongs
  // to the other player.
  const std::string secretOfB = b.token.substr(b.token.find('.'));
  // From no header at all to a token that lacks just its last character. A matching beginning of
  // the secret is not enough, nor is a real secret under another id.
  struct Case {
    const char* what;
    httplib::Headers headers;
  } cases[] = {
      {"no header", {}},
      {"not bearer", {{"Authorization", "Basic " + a.token}}},
      {"no secret", {{"Authorization", "Bearer " + a.id}}},
      {"wrong secret", {{"Authorization", "Bearer " + a.id + secretOfB}}},
      {"unknown player", {{"Authorization", "Bearer 0123" + secretOfB}}},
      {"secret cut short", {{"Authorization", "Bearer " + a.token.substr(0, a.token.size() - 1)}}},
  };
  for (auto& c : cases) {
    auto put = s->Client().Put("/v1/players/me", c.headers, R"({"name":"Mallory"})", "application/json");
    EXPECT_EQ(put->status, 401) << c.what;
    EXPECT_EQ(json::parse(put->body)["error"], "unauthorized") << c.what;
    auto post = s->Client().Post("/v1/games", c.headers, Games::Of(1), "application/x-ndjson");
    EXPECT_EQ(post->status, 401) << c.what;
  }
  // The right token still works after the failed attempts, and the name is still null, so none of
  // the refused requests changed it.
  auto me = s->Client().Get("/v1/players/me", a.Auth());
  EXPECT_EQ(json::parse(me->body)["playerId"], a.id);
  EXPECT_TRUE(json::parse(me->body)["name"].is_null());
}

TEST_F(ScoresApi, NamesAreValidated) {
  auto s = Start();
  Player p = Register(*s);
  // Sixteen characters is the longest name that passes, and seventeen is refused. Outer spaces are
  // cut before storing, which leaves a name of spaces empty and therefore refused. Accented
  // letters pass, while tags, control characters, emoji and broken UTF-8 do not.
  struct Case {
    std::string sent;
    const char* stored;  // nullptr: refused
  } cases[] = {
      {"Ace", "Ace"},
      {"  Zoë & Ana  ", "Zoë & Ana"},
      {"R2-D2 (again)!", "R2-D2 (again)!"},
      {"sixteen chars ok", "sixteen chars ok"},
      {"seventeen chars!!", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"<script>", nullptr},
      {"tab\\there", nullptr},
      {"emoji \xF0\x9F\x98\x80", nullptr},
      {"bad \xC3", nullptr},
  };
  for (auto& c : cases) {
    // The body is joined by hand so that the bytes go out as written. The JSON library would throw
    // on the broken UTF-8 when dumping it, and would escape the backslash of the tab case a second
    // time.
    auto r = s->Client().Put("/v1/players/me", p.Auth(), "{\"name\":\"" + c.sent + "\"}",
                             "application/json");
    if (c.stored) {
      EXPECT_EQ(r->status, 200) << c.sent << ": " << r->body;
      EXPECT_EQ(json::parse(r->body)["name"], c.stored);
    } else {
      EXPECT_EQ(r->status, 400) << c.sent;
      EXPECT_FALSE(json::parse(r->body).value("message", "").empty());
    }
  }
  // Bodies that are empty, cut short, of the wrong type or without the name field get a 400 with a
  // JSON error too.
  for (const char* body : {"", "{", "[]", R"({"name":3})", R"({"nom":"x"})"}) {
    auto r = s->Client().Put("/v1/players/me", p.Auth(), body, "application/json");
    EXPECT_EQ(r->status, 400) << body;
    EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << body;
  }
}

// Sunday 2027-01-03 is the last day of ISO week 2026-W53; Monday starts
// 2027-W01.
TEST_F(ScoresApi, BoardsByPeriodAcrossTheDayAndWeekBoundary) {
  // The clock file is written before the server starts, so its first reading already finds a time.
  SetClock("2027-01-03T23:59:59.500Z");
  auto s = Start({"--clock-file", clockFile});
  Player sunday = Register(*s, "Sunday"), monday = Register(*s, "Monday");
  // Sunday's game must score higher. Its absence from Monday's boards can then only come from the
  // period, not from its rank.
  ASSERT_GT(Games::Score(7), Games::Score(1));
  // The first game is settled before the clock moves on, so both its submission and its verdict
  // fall on Sunday.
  EXPECT_EQ(Settled(*s, Submit(*s, sunday, Games::Of(7))["gameId"])["status"], "verified");
  SetClock("2027-01-04T00:00:00.250Z");
  EXPECT_EQ(Settled(*s, Submit(*s, monday, Games::Of(1))["gameId"])["status"], "verified");

  auto names = [&](const std::string& which) {
    std::vector<std::string> out;
    // Kept in a variable because a range loop over a member of the temporary result would read it
    // after its destruction.
    const json board = Board(*s, which);
    for (auto& e : board["entries"]) out.push_back(e["name"]);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names("day"), V{"Monday"});
  EXPECT_EQ(names("week"), V{"Monday"});
  EXPECT_EQ(names("all"), (V{"Sunday", "Monday"}));
  EXPECT_EQ(Board(*s, "week")["period"], "2027-W01");
  // Turning the clock back brings Sunday's boards back: a board shows the period of the server's
  // current time, and earlier entries are kept.
  SetClock("2027-01-03T12:00:00.000Z");
  EXPECT_EQ(names("day"), V{"Sunday"});
  EXPECT_EQ(names("week"), V{"Sunday"});
  EXPECT_EQ(Board(*s, "week")["period"], "2026-W53");
  // The milliseconds are cut off, not rounded: 23:59:59.500 is listed as 23:59:59 and stays on the
  // same day.
  EXPECT_EQ(Board(*s, "day")["entries"][0]["date"], "2027-01-03T23:59:59Z");
  // Saturday is in the same week as Sunday, not the same day.
  SetClock("2027-01-02T08:00:00.000Z");
  EXPECT_EQ(names("day"), V{});
  EXPECT_EQ(names("week"), V{"Sunday"});
}

TEST_F(ScoresApi, BoardsKeepEachPlayersBestAndShowTheRanksAroundAPlayer) {
  auto s = Start({"--workers", "4"});
  // Seven players, one game each, then the weakest plays a better game and
  // a worse one: only the best stays.
  const int seeds[] = {1, 2, 3, 4, 12, 6, 7};  // seven different scores
  std::vector<Player> players;
  std::vector<std::string> games;
  // The games are handed in without waiting, so the four workers may finish them in any order; the
  // ranks must not depend on it.
  for (int seed : seeds) {
    players.push_back(Register(*s, "seed " + std::to_string(seed)));
    games.push_back(Submit(*s, players.back(), Games::Of(seed))["gameId"]);
  }
  for (auto& g : games) ASSERT_EQ(Settled(*s, g)["status"], "verified");
  // Refers into the vector, so no player may be added to it while this is in use.
  Player& weakest = players[0];  // seed 1 scores 16, seed 8 only 8, seed 9 39
  ASSERT_EQ(Settled(*s, Submit(*s, weakest, Games::Of(8))["gameId"])["status"], "verified");
  ASSERT_EQ(Settled(*s, Submit(*s, weakest, Games::Of(9))["gameId"])["status"], "verified");

  std::vector<std::pair<int64_t, int>> order;  // score, seed; the board's order
  // The expected board counts the better of 16 and 39 for seed 1. The game of seed 8 with its 8
  // points is left out, since it can't be the best.
  for (int seed : seeds) order.push_back({seed == 1 ? std::max(Games::Score(1), Games::Score(9)) : Games::Score(seed), seed});
  // Sorting through reverse iterators gives descending order, highest score first.
  std::sort(order.rbegin(), order.rend());
  json top = Board(*s, "all", "?limit=100");
  ASSERT_EQ(top["entries"].size(), 7u);
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(top["entries"][i]["rank"], i + 1);
    EXPECT_EQ(top["entries"][i]["score"], order[i].first);
    EXPECT_EQ(top["entries"][i]["name"], "seed " + std::to_string(order[i].second));
  }
  EXPECT_EQ(Board(*s, "all", "?limit=3")["entries"].size(), 3u);

  // Around the fourth: the third to the fifth; around the first and the
  // last, the board's ends.
  auto ranksAround = [&](int rankOf, int limit) {
    // Ranks count from 1 and the vector from 0. The rank gives the seed, and the seed's place in
    // seeds is also the player's place in players, because both were filled in the same order.
    const int seed = order[rankOf - 1].second;
    const std::string id = players[static_cast<size_t>(std::find(std::begin(seeds), std::end(seeds), seed) - std::begin(seeds))].id;
    std::vector<int> ranks;
    json b = Board(*s, "week", "?limit=" + std::to_string(limit) + "&around=" + id);
    for (auto& e : b["entries"]) ranks.push_back(e["rank"]);
    return ranks;
  };
  using V = std::vector<int>;
  EXPECT_EQ(ranksAround(4, 3), (V{3, 4, 5}));
  // With an even limit the spare row goes below the player: one above, the player, two below.
  EXPECT_EQ(ranksAround(4, 4), (V{3, 4, 5, 6}));
  EXPECT_EQ(ranksAround(1, 3), (V{1, 2, 3}));
  // The last player gets only the neighbour above. The window isn't moved up to fill the limit,
  // whereas at the top it still holds three rows.
  EXPECT_EQ(ranksAround(7, 3), (V{6, 7}));
  // A player with no entry gets the top.
  Player newcomer = Register(*s);
  // The id is valid but has no entry to centre on, so this isn't treated as an error.
  EXPECT_EQ(Board(*s, "day", "?limit=2&around=" + newcomer.id)["entries"][0]["rank"], 1);

  for (const char* bad : {"/v1/boards/year", "/v1/boards/all?limit=0", "/v1/boards/all?limit=101",
                          "/v1/boards/all?limit=x", "/v1/boards/all?around=%27%20OR%20%271%27"}) {
    auto r = s->Client().Get(bad);
    EXPECT_TRUE(r->status == 400 || r->status == 404) << bad;
    EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << bad;
  }
}

TEST_F(ScoresApi, LimitsAnswerWithClearErrors) {
  // Builds the server without Start, whose zero rates would switch off the limits this test is
  // about.
  auto s = std::make_unique<Server>(db);
  // With no workers nothing leaves the queue, so it stays full after two games no matter how fast
  // the machine is.
  s->Start({"--workers", "0", "--max-pending", "2", "--rate-submit", "3", "--rate-register", "4", "--max-body-kb",
            "64", "--max-recording-kb", "256", "--cors-origin", "https://play.example", "--work-dir", dir.Path()});
  Player p = Register(*s);
  // A full queue says busy; the rate limit per player comes next.
  Submit(*s, p, Games::Of(1));
  Submit(*s, p, Games::Of(2));
  // The third game finds two pending and gets 503. It still counts towards the player's three
  // submissions, which is why the fourth gets 429 and not another 503.
  json busy = Submit(*s, p, Games::Of(3), 503);
  EXPECT_EQ(busy["error"], "busy");
  EXPECT_EQ(busy["message"], "busy, retry later");
  EXPECT_EQ(Submit(*s, p, Games::Of(4), 429)["error"], "rate-limited");
  // Registrations from one address.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s->Client().Post("/v1/players", "", "application/json")->status, 201);
  // Register above used the first of the four allowed registrations and the loop the other three,
  // so this fifth one is refused.
  EXPECT_EQ(s->Client().Post("/v1/players", "", "application/json")->status, 429);
  // Too large on the wire, and inflating past the limit.
  auto big = s->Client().Post("/v1/games", p.Auth(), std::string(100 << 10, 'x'), "application/x-ndjson");
  // 100 KB is over the 64 KB allowed for a request body.
  EXPECT_EQ(big->status, 413);
  EXPECT_EQ(json::parse(big->body, nullptr, false).value("error", ""), "too-large") << big->body;
  Write(dir.File("zeros"), std::string(1 << 20, '0'));
  const std::string bomb = testing_support::RunCommand("gzip -c " + dir.File("zeros")).out;
  // Makes sure the compressed body passes the limit on the wire, so that the 413 below can only
  // come from its inflated size, 1024 KB against the 256 KB allowed.
  ASSERT_LT(bomb.size(), 64u << 10);
  auto inflated = s->Client().Post("/v1/games", p.Auth(), bomb, "application/gzip");
  EXPECT_EQ(inflated->status, 413) << inflated->body;
  // CORS only for the configured origin.
  auto allowed = s->Client().Get("/v1/boards/all", {{"Origin", "https://play.example"}});
  EXPECT_EQ(allowed->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
  auto other = s->Client().Get("/v1/boards/all", {{"Origin", "https://evil.example"}});
  EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
  auto preflight = s->Client().Options("/v1/games", {{"Origin", "https://play.example"},
                                                     {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(preflight->status, 204);
  // Browsers ask in advance whether they may send the Authorization header; without this
  // permission a web page could not submit with its token.
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"), std::string::npos);
  // Unknown paths and games: JSON errors.
  for (const char* path : {"/v1/nothing", "/v1/games/abc", "/v1/games/abc/recording", "/v1/games/XYZ"}) {
    auto r = s->Client().Get(path);
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_TRUE(json::parse(r->body, nullptr, false).contains("error")) << path << r->body;
  }
  // Requests per address.
  s->Kill(SIGKILL);
  s->Start({"--rate-address", "5", "--work-dir", dir.Path()});
  int limited = 0;
  for (int i = 0; i < 8; ++i) limited += s->Client().Get("/healthz")->status == 429;
  // Eight requests against five allowed leave three refused. The health route counts towards the
  // limit like the others.
  EXPECT_EQ(limited, 3);
}

// The server killed outright while games stream in: after a restart every
// answered game is there, and each gets its verdict.
TEST_F(ScoresApi, EveryAnsweredGameSurvivesAKill) {
  // A short lease lets the restarted server take back the killed one's claims
  // soon; the replay's budget stays roomy enough for a sanitizer build on a
  // loaded machine (a replay over budget would be rejected, not verified).
  const std::vector<std::string> options = {"--workers", "2", "--lease", "9", "--replay-wall", "8"};
  auto s = Start(options);
  Player p = Register(*s);
  // The results are dropped here. Asking for all 24 recordings first keeps the work of making them
  // out of the race between the stream and the kill.
  for (int seed = 1; seed <= 24; ++seed) Games::Of(seed);
  std::vector<std::string> answered;
  std::atomic<bool> stop{false};
  std::thread stream([&] {
    httplib::Client c("127.0.0.1", s->port);
    c.set_read_timeout(5);
    for (int seed = 1; seed <= 24 && !stop; ++seed) {
      auto r = c.Post("/v1/games", p.Auth(), Games::Of(seed), "application/x-ndjson");
      // Only games answered with 202 are noted, since those are the ones the server has promised
      // to keep. A game cut off before its answer may be lost.
      if (r && r->status == 202) answered.push_back(json::parse(r->body)["gameId"]);
      // No answer means that the server is gone, so the stream ends here.
      if (!r) break;
    }
  });
  while (answered.size() < 12) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  s->Kill(SIGKILL);
  // Joined before the assertion, because a failed assertion returns from the test, and destroying
  // a thread that is still joinable ends the whole program.
  stream.join();
  ASSERT_GE(answered.size(), 12u);
  // The new server opens the same store, so it has to find the answered games there, including any
  // that were being verified when the first was killed.
  s = Start(options);
  for (const auto& id : answered) {
    const json game = Settled(*s, id);
    // Being present is not enough: a game whose verification was interrupted must be taken up
    // again and reach its verdict.
    EXPECT_EQ(game["status"], "verified") << id << " " << game.dump();
  }
}

// The game's client: offline, a finished game waits in the data folder; once
// the server answers, it is sent, under the player's name.
TEST_F(ScoresApi, TheGameQueuesOfflineAndSendsLater) {
  auto s = Start();
  // The server is started only to obtain a port; after the kill, the address in the settings leads
  // nowhere until the test listens on it again.
  const int port = s->port;
  s->Kill(SIGKILL);  // nobody listens there now
  const std::string data = dir.File("player");
  std::filesystem::create_directories(data);
  zarnock::OnlineScoresSettings settings;
  settings.server = "http://127.0.0.1:" + std::to_string(port);
  settings.name = "Offline Olga";
  ASSERT_TRUE(zarnock::SaveOnlineScoresSettings(data, settings));
  auto queued = [&] {
    size_t n = 0;
    // Counts only finished .jsonl files. The iterator throws if the folder is missing, so this
    // must be called after a client has queued something.
    for (auto& f : std::filesystem::directory_iterator(data + "/scores-queue")) n += f.path().extension() == ".jsonl";
    return n;
  };
  {
    auto client = zarnock::StartOnlineScores(data, zarnock::LoadOnlineScoresSettings(data));
    ASSERT_TRUE(client);
    client->Submit(Games::Of(5));
    // Flush gives up after its time limit and reports that the game was not sent.
    EXPECT_FALSE(client->Flush(1.0));
  }
  // The first client has been destroyed by now, so the game is waiting on disk and not in memory.
  EXPECT_EQ(queued(), 1u);

  s = Start({"--listen", "127.0.0.1:" + std::to_string(port)});
  auto client = zarnock::StartOnlineScores(data, zarnock::LoadOnlineScoresSettings(data));
  // The second client was given no game; it has to find the queued one in the data folder by
  // itself.
  ASSERT_TRUE(client->Flush(20));
  EXPECT_EQ(queued(), 0u);
  // The settings saved at the start held no token. The client registered when it first reached the
  // server and wrote the account into the same folder.
  const auto account = zarnock::LoadOnlineScoresSettings(data);
  EXPECT_FALSE(account.token.empty());
  json board;
  // Sending is not the same as being ranked: the board fills only after verification, so it is
  // asked up to 500 times, 20 ms apart, about 10 seconds in all.
  for (int i = 0; i < 500 && (board = Board(*s, "all"))["entries"].empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(board["entries"].size(), 1u);
  EXPECT_EQ(board["entries"][0]["name"], "Offline Olga");
  EXPECT_EQ(board["entries"][0]["playerId"], account.playerId);
  EXPECT_EQ(board["entries"][0]["score"], Games::Score(5));
}

// The game itself: a headless run with --scores-server sends its finished
// game on its way out, and the setting is kept for the next run.
TEST_F(ScoresApi, AGamePlayedWithAServerSetReachesTheBoard) {
  auto s = Start();
  const std::string data = dir.File("player");
  const std::string server = "http://127.0.0.1:" + std::to_string(s->port);
  auto run = testing_support::RunZarnock("--headless --seconds 40 --seed 6 --input " ZARNOCK_SOURCE_ROOT
                                         "/docs/weave-input.jsonl --data-dir " + data + " --scores-server " + server +
                                         " --scores-name 'Head Less'");
  // The game process has ended by this point, so whatever it sent is already with the server, and
  // the loop below waits only for the verdict.
  ASSERT_EQ(run.status, 0);
  json board;
  for (int i = 0; i < 500 && (board = Board(*s, "all"))["entries"].empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(board["entries"].size(), 1u);
  EXPECT_EQ(board["entries"][0]["name"], "Head Less");
  EXPECT_EQ(board["entries"][0]["score"], Games::Score(6));
  // The address came from the command line, and the run wrote it into the player's settings.
  EXPECT_EQ(zarnock::LoadOnlineScoresSettings(data).server, server);
  // "off" turns it off; nothing is sent or queued then.
  ASSERT_EQ(testing_support::RunZarnock("--headless --seconds 40 --seed 7 --input " ZARNOCK_SOURCE_ROOT
                                        "/docs/weave-input.jsonl --data-dir " + data + " --scores-server off").status,
            0);
  EXPECT_EQ(zarnock::LoadOnlineScoresSettings(data).server, "");
  // Either no queue folder or an empty one is right.
  EXPECT_FALSE(std::filesystem::exists(data + "/scores-queue") &&
               !std::filesystem::is_empty(data + "/scores-queue"));
  // Still just the first game: the second run used the same folder and account but sent nothing.
  EXPECT_EQ(Board(*s, "all")["entries"].size(), 1u);
  // An address that is not HTTP makes the game exit with an error.
  EXPECT_NE(testing_support::RunZarnock("--headless --scores-server ftp://x").status, 0);
}

TEST(ScoresPeriods, UtcDaysAndIsoWeeks) {
  // Milliseconds since 1970 for a UTC date, at noon unless an hour is given, which keeps the cases
  // well away from the edges of the day.
  auto ms = [](int y, int m, int d, int hh = 12) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = hh;
    return static_cast<int64_t>(timegm(&tm)) * 1000;
  };
  // An ISO week belongs to the year that holds its Thursday. Monday 2024-12-30 has its Thursday on
  // 2025-01-02 and so falls in 2025-W01; Sunday 2021-01-03 looks back to Thursday 2020-12-31 and
  // falls in 2020-W53.
  struct Case {
    int y, m, d;
    const char* day;
    const char* week;
  } cases[] = {
      {2027, 1, 3, "d2027-01-03", "w2026-W53"}, {2027, 1, 4, "d2027-01-04", "w2027-W01"},
      {2024, 12, 30, "d2024-12-30", "w2025-W01"}, {2021, 1, 3, "d2021-01-03", "w2020-W53"},
      {2024, 2, 29, "d2024-02-29", "w2024-W09"}, {1970, 1, 1, "d1970-01-01", "w1970-W01"},
      {2026, 12, 31, "d2026-12-31", "w2026-W53"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(scores::DayPeriod(ms(c.y, c.m, c.d)), c.day);
    EXPECT_EQ(scores::WeekPeriod(ms(c.y, c.m, c.d)), c.week) << c.day;
  }
  // One millisecond before midnight still belongs to the day before, and the time text below drops
  // the 999 ms without rounding up.
  EXPECT_EQ(scores::DayPeriod(ms(2027, 1, 3, 0) - 1), "d2027-01-02");
  EXPECT_EQ(scores::IsoTime(ms(2027, 1, 3, 0) - 1), "2027-01-02T23:59:59Z");
}

}  // namespace

// The name typed on the settings' ONLINE card is kept in the data folder
// and reaches the service at once, with no game to send.
TEST_F(ScoresApi, ANameTypedInTheSettingsIsKeptAndSent) {
  auto s = Start();
  const std::string data = dir.File("player");
  std::filesystem::create_directories(data);
  zarnock::OnlineScoresSettings settings;
  settings.server = "http://127.0.0.1:" + std::to_string(s->port);
  ASSERT_TRUE(zarnock::SaveOnlineScoresSettings(data, settings));
  // Declared outside the engine's block, so it lives on after the menu has been closed and is
  // still there while the service is being asked below.
  zarnock::OnlineAccount account(data, zarnock::LoadOnlineScoresSettings(data), true);
  {
    testing_support::TestEngineOptions o;
    o.firstScene = "Menu";
    o.dataDir = data;
    testing_support::TestEngine t(o);
    t.Seconds(1);
    auto find = [](const char* name) { return platform::Engine::Current()->FindObject(name); };
    // Each click gets a frame before the next object is looked up, so that the card it opens is in
    // place.
    find("SettingsButton")->Find<platform::Button>()->Click();
    t.Frame();
    find("OnlineButton")->Find<platform::Button>()->Click();
    t.Frame();
    auto* field = find("NameField")->Find<platform::TextField>();
    EXPECT_EQ(field->Text(), "");
    field->GetObject()->Find<platform::Button>()->Click();  // a tap on it
    t.Frame();
    t.Text("Tess Typed");
    t.Frame();
    t.Key(platform::Key::Enter, true);
    t.Frame();
    t.Key(platform::Key::Enter, false);
    t.Frame();
    EXPECT_EQ(field->Text(), "Tess Typed");
    EXPECT_EQ(t.Problems(), 0) << t.Dump();
  }
  // Read back from the data folder, so this checks what was saved and not what the field shows.
  EXPECT_EQ(zarnock::LoadOnlineScoresSettings(data).name, "Tess Typed");
  json me;
  // Registration and renaming go on in the background. Each round reloads the settings until a
  // token appears, then asks the service who that token belongs to, for about 10 seconds at most.
  for (int i = 0; i < 500; ++i) {
    const auto kept = zarnock::LoadOnlineScoresSettings(data);
    if (!kept.token.empty()) {
      auto r = s->Client().Get("/v1/players/me", httplib::Headers{{"Authorization", "Bearer " + kept.token}});
      // The assignment inside the condition keeps the latest answer, so if the name never arrives,
      // the final check reports what the service had instead.
      if (r && r->status == 200 && (me = json::parse(r->body))["name"] == "Tess Typed") break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(me["name"], "Tess Typed");
}
