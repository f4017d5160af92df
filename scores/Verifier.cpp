/*
 * Checks a recording by playing it again in a separate game process and comparing how the two
 * ended. Verify first turns away what it can judge from the text alone, then writes the recording
 * to a temporary file, has RunBudgeted replay it, and takes the last line of the child's output as
 * the replay's summary. The numbers in a verified Verdict come from that replay and not from the
 * recording's claim. Trouble on this machine, such as a failed pipe, fork or write, throws
 * VerifyError instead of giving a Verdict.
 */
#include "Verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "ContentVersion.h"
#include "Recording.h"
#include "game/gameplay/GameStart.h"

extern char** environ;

namespace scores {

namespace {

using json = nlohmann::json;

// The fields of the summary line that tell how the game went: a replay must
// give the same. (Others, like the best score kept on the device, depend
// on the player's data folder and not on the game.)
constexpr const char* GAME_FIELDS[] = {"score", "multiplier", "highestMultiplier", "largestClump", "timeSurvived",
                                       "shipDestroyed"};
constexpr size_t MAX_OUTPUT = 256 * 1024;

std::string FirstLine(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && (text[start] == '\n' || text[start] == '\r')) ++start;
  size_t end = text.find('\n', start);
  return std::string(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

// Trailing line breaks are skipped first, so text that ends in a newline still gives its last
// line; text with no newline is returned whole.
std::string LastLine(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  start = start == std::string::npos ? 0 : start + 1;
  return std::string(text.substr(start, end - start));
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  // Goes on after the inserted text, so a `to` that contains `from` cannot loop forever.
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

Verdict Reject(std::string reason, std::string detail, std::string summary = "") {
  Verdict v;
  v.reason = std::move(reason);
  v.detail = std::move(detail);
  v.summary = std::move(summary);
  return v;
}

struct ChildResult {
  int status = -1;     // exit status, -1 when killed
  int signal = 0;      // the signal that ended it
  bool timedOut = false;
  std::string out, err;
};

// Runs `argv` with the budget; stdout and stderr collected up to MAX_OUTPUT.
ChildResult RunBudgeted(const std::vector<std::string>& args, const std::string& tmpDir, const Budget& budget) {
  // Everything the child needs is made before the fork: after it, only
  // calls that are safe in a child of a threaded process.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) envStore.emplace_back(*e);
  envStore.push_back("TMPDIR=" + tmpDir);
  std::vector<char*> envp;
  // The pointers are taken only once envStore has stopped growing, since growth can move the
  // strings.
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  rlimit cpu{}, mem{}, fsize{}, core{};
  // The limit takes whole seconds, so fractions are rounded up: 2.5 becomes 3. The soft limit
  // sends SIGXCPU, and the hard one, a second later, SIGKILL.
  cpu.rlim_cur = static_cast<rlim_t>(budget.cpuSeconds + 0.999);
  cpu.rlim_max = cpu.rlim_cur + 1;
  mem.rlim_cur = mem.rlim_max = budget.memoryBytes;
  fsize.rlim_cur = fsize.rlim_max = 64u << 20;

  int outPipe[2], errPipe[2];
  // Close-on-exec keeps these ends out of children that other threads start at the same time; one
  // holding a write end would delay the end of file here. The dup2 copies in the child do not
  // inherit the flag.
  if (pipe2(outPipe, O_CLOEXEC) != 0) throw VerifyError(std::string("pipe: ") + std::strerror(errno));
  if (pipe2(errPipe, O_CLOEXEC) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    throw VerifyError(std::string("pipe: ") + std::strerror(errno));
  }
  pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
    throw VerifyError(std::string("fork: ") + std::strerror(errno));
  }
  if (pid == 0) {
    // A process group of its own lets killChild reach whatever the game starts as well.
    setpgid(0, 0);
    setrlimit(RLIMIT_CPU, &cpu);
    if (budget.memoryBytes) setrlimit(RLIMIT_AS, &mem);
    setrlimit(RLIMIT_FSIZE, &fsize);
    setrlimit(RLIMIT_CORE, &core);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    execve(argv[0], argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the parent's exit handlers and buffered output,
    // and Verify reads 127 as a program that could not start.
    _exit(127);
  }
  // The parent must drop its copies of the write ends, or the reads would never see the end of the
  // output.
  close(outPipe[1]);
  close(errPipe[1]);
  ChildResult r;
  // One deadline covers both the reading and the wait for the exit.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int64_t>(budget.wallSeconds * 1000));
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  char buf[16384];
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      r.timedOut = true;
      break;
    }
    int n = poll(fds, 2, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        // Output past the limit is still read and thrown away, so the child does not block on a
        // full pipe.
        if (sinks[i]->size() < MAX_OUTPUT) sinks[i]->append(buf, std::min<size_t>(got, MAX_OUTPUT - sinks[i]->size()));
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll ignores negative descriptors, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  bool killed = false;
  auto killChild = [&] {
    // The group may not exist yet if the child has not reached setpgid, hence the second kill by
    // its own pid.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    killed = true;
  };
  if (r.timedOut) killChild();
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  // Both pipes closed: the child is ending. A bounded wait all the same.
  int status = 0;
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    // A child can close both outputs and keep running; it is killed here, once, when the deadline
    // passes.
    if (!killed && std::chrono::steady_clock::now() >= deadline) {
      r.timedOut = true;
      killChild();
    }
    usleep(1000);
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
  return r;
}

}  // namespace

// Checks every field before writing the first, so `game` is untouched when this returns false.
// Broken JSON parses to a discarded value, not an exception, and fails the object test. The score
// must be a whole number of at least 0: 12.5 is refused.
bool BoardFields(const std::string& summaryJson, GameSummary& game) {
  json s = json::parse(summaryJson, nullptr, false);
  if (!s.is_object()) return false;
  auto num = [&](const char* key) { return s.contains(key) && s[key].is_number(); };
  if (!num("score") || !num("highestMultiplier") || !num("largestClump") || !num("timeSurvived")) return false;
  if (!s["score"].is_number_integer() || s["score"].get<int64_t>() < 0) return false;
  game.score = s["score"].get<int64_t>();
  game.highestMultiplier = s["highestMultiplier"].get<int64_t>();
  game.largestClump = s["largestClump"].get<int64_t>();
  game.timeSurvived = s["timeSurvived"].get<double>();
  return true;
}

ReplayVerifier::ReplayVerifier(std::string game, std::string content, std::string work, Budget budget)
    : _game(std::move(game)), _content(std::move(content)), _work(std::move(work)), _budget(budget) {
  // Computed once: content that changes on disk later is not noticed by this object.
  _contentVersion = zarnock::ContentVersion(_content);
  if (_contentVersion.empty()) throw VerifyError("cannot read the game content in \"" + _content + "\"");
  if (access(_game.c_str(), X_OK) != 0) throw VerifyError("no game program at \"" + _game + "\"");
}

Verdict ReplayVerifier::Verify(const std::string& recording) {
  // What the recording says of itself: its header and its summary.
  json header = json::parse(FirstLine(recording), nullptr, false);
  if (!header.is_object() || header.value("recording", "") != zarnock::Recording::KIND)
    return Reject("malformed", "this is not a game recording (its first line is no recording header)");
  if (!header.contains("simulation") || !header["simulation"].is_number_integer())
    return Reject("malformed", "the recording's header names no simulation version");
  // Tested before the content field, so a recording from another simulation is reported as such
  // even if its header lacks that field.
  if (header["simulation"] != zarnock::SIMULATION_VERSION)
    return Reject("other-version", "recorded by another version of the game (simulation " + header["simulation"].dump() +
                                       "; this server plays " + std::to_string(zarnock::SIMULATION_VERSION) + ")");
  {
    // One game a submission: a file of several games is several submissions.
    size_t games = 0;
    // Counts only matches at the start of a line. The match is exact: a header with a space after
    // the brace, or with another key first, is not counted.
    for (size_t at = 0; (at = recording.find("{\"recording\":", at)) != std::string::npos; ++at)
      games += at == 0 || recording[at - 1] == '\n';
    if (games != 1)
      return Reject("malformed", "a submission is the recording of one game; this holds " + std::to_string(games));
  }
  if (!header.contains("content") || !header["content"].is_string())
    return Reject("malformed", "the recording's header names no game content version");
  const std::string content = header["content"].get<std::string>();
  if (content != _contentVersion)
    return Reject("other-version", "recorded with another version of the game (content " + content.substr(0, 32) +
                                       "; this server plays " + _contentVersion + ")");
  json end = json::parse(LastLine(recording), nullptr, false);
  if (!end.is_object() || !end.contains("summary") || !end["summary"].is_object())
    return Reject("malformed", "the recording ends without its summary line");
  const json claimed = end["summary"];

  char path[] = "/replay-XXXXXX";
  std::string tmpl = _work + path;
  // mkstemp writes the unique name into `tmpl` itself, so `file` must be copied afterwards.
  int fd = mkstemp(tmpl.data());
  if (fd < 0) throw VerifyError("cannot write a recording to replay in \"" + _work + "\": " + std::strerror(errno));
  const std::string file = tmpl;
  // Removes the temporary file on every way out, exceptions included.
  struct Unlink {
    std::string f;
    ~Unlink() { unlink(f.c_str()); }
  } unlinkLater{file};
  // write may take fewer bytes than asked, so `off` advances by what was taken, and an interrupted
  // call is repeated.
  for (size_t off = 0; off < recording.size();) {
    ssize_t n = write(fd, recording.data() + off, recording.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      throw VerifyError("cannot write a recording to replay: " + std::string(std::strerror(errno)));
    }
    off += static_cast<size_t>(n);
  }
  close(fd);

  ChildResult r = RunBudgeted({_game, "--headless", "--replay", file, "--content", _content}, _work, _budget);
  std::string err = FirstLine(r.err);
  // The quoted form goes first; otherwise the quotes would stay around the replacement.
  ReplaceAll(err, "\"" + file + "\"", "the recording");
  ReplaceAll(err, file, "the recording");
  if (r.status == 127) throw VerifyError("cannot start the game program \"" + _game + "\"");
  // Comes before the signal tests, because a child killed at the deadline also shows SIGKILL.
  if (r.timedOut)
    return Reject("over-budget", "the replay took longer than " + std::to_string(static_cast<int>(_budget.wallSeconds)) +
                                     " s");
  if (r.signal == SIGXCPU || r.signal == SIGKILL)
    return Reject("over-budget", "the replay ran out of its CPU time budget");
  if (r.signal)
    return Reject("malformed", std::string("the replay stopped with signal ") + std::to_string(r.signal));
  json replayed = json::parse(LastLine(r.out), nullptr, false);
  if (!replayed.is_object()) {
    // A failed allocation need not end in a signal, so the memory limit is recognised by the words
    // in the error output.
    if (r.err.find("bad_alloc") != std::string::npos || r.err.find("memory") != std::string::npos)
      return Reject("over-budget", "the replay ran out of its memory budget");
    return Reject("malformed", err.empty() ? "the recording could not be replayed" : err);
  }
  const std::string replayedText = replayed.dump();
  for (const char* field : GAME_FIELDS) {
    // A missing field counts as null, so one that both sides lack is equal. Values are compared
    // without tolerance, timeSurvived included.
    const json a = claimed.contains(field) ? claimed[field] : json();
    const json b = replayed.contains(field) ? replayed[field] : json();
    if (a != b)
      return Reject("mismatch",
                    std::string("the replay ended differently: ") + field + " " + b.dump() + " where the recording claims " +
                        a.dump(),
                    replayedText);
  }
  Verdict v;
  // Matching is not enough, as both summaries may lack a score; the fields a board needs must be
  // there.
  if (!BoardFields(replayedText, v.game))
    return Reject("malformed", "the recording holds no scored game", replayedText);
  v.verified = true;
  v.summary = replayedText;
  return v;
}

}  // namespace scores
