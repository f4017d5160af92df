/*
 * Games runs the game headless to record a replay per seed, and Server spawns a score server on a
 * free loopback port and makes HTTP clients for it. A recording is made at the first request for
 * its seed and then kept for the life of the process, so later callers get the same text. Start
 * must come before Client, because it reads the port from the server's first output line; after
 * Kill the same Server can be started again on the same database path.
 */
#pragma once
// Running zarnock-scores from tests and benchmarks: real recorded games and
// server processes on 127.0.0.1 (the scores suite's helpers, in the one
// test-helper namespace).

#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Processes.h"
#include "TempDir.h"

extern char** environ;

namespace testing_support {

using json = nlohmann::json;

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Real games, recorded once for the whole suite: the first game of seeded
// 40-second runs steered by the weave script, each with its own score.
class Games {
 public:
  // The returned reference stays good while other seeds are added, since std::map does not move
  // its elements.
  static const std::string& Of(int seed) {
    static Games games;
    auto it = games._recordings.find(seed);
    if (it != games._recordings.end()) return it->second;
    const std::string file = games._dir.File("seed" + std::to_string(seed) + ".jsonl");
    auto r = RunZarnock("--headless --seconds 40 --seed " + std::to_string(seed) + " --input " +
                                         ZARNOCK_SOURCE_ROOT "/docs/weave-input.jsonl --record " + file +
                                         " --data-dir " + games._dir.File("data" + std::to_string(seed)));
    EXPECT_EQ(r.status, 0);
    const std::string run = Read(file);
    // The text is cut just after the newline that closes the first end record, so that newline is
    // part of the result. With no end record both searches give npos, npos + 1 wraps to 0, and the
    // result is empty.
    const size_t end = run.find("{\"end\":");
    return games._recordings[seed] = run.substr(0, run.find('\n', end) + 1);
  }
  static int64_t Score(int seed) {
    // The last character is a newline, so the search starts one before it. In "a\nb\n" it starts
    // at 2 and finds 1, and parsing begins at b.
    auto end = Of(seed).rfind('\n', Of(seed).size() - 2);
    return json::parse(Of(seed).substr(end + 1))["summary"]["score"].get<int64_t>();
  }

 private:
  TempDir _dir;
  std::map<int, std::string> _recordings;
};

// One zarnock-scores process.
class Server {
 public:
  explicit Server(std::string db) : _db(std::move(db)) {}
  ~Server() { Kill(SIGKILL); }

  void Start(const std::vector<std::string>& extra = {}) {
    // Port 0 lets the system pick a free port, so several servers can run side by side.
    std::vector<std::string> args = {ZARNOCK_SCORES_BINARY, "--db", _db, "--listen", "127.0.0.1:0",
                                     "--replay-memory-mb", std::to_string(ZARNOCK_SCORES_TEST_MEMORY_MB)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must not change until the spawn is done.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    ASSERT_EQ(posix_spawn(&_pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    // With the parent's write end closed, a server that dies early ends the read loop below
    // instead of leaving it blocked.
    close(out[1]);
    // The first line names the port: "zarnock-scores: listening on http://127.0.0.1:PORT (...)".
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    auto at = line.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << "the server did not start: " << line;
    port = std::atoi(line.c_str() + at + 10);
  }
  void Kill(int sig) {
    // This makes a second Kill, such as the destructor's after a test's own, do nothing. It also
    // keeps -1 from reaching kill, where it would mean every process.
    if (_pid <= 0) return;
    kill(_pid, sig);
    int st;
    waitpid(_pid, &st, 0);
    _pid = -1;
  }

  httplib::Client Client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
  }
  int port = 0;

 private:
  std::string _db;
  pid_t _pid = -1;
};

}  // namespace testing_support
