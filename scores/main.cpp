// zarnock-scores: the online scores service. See --help.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Service.h"

namespace {

// Turns the command line into one Options, then runs a Service built from it until SIGINT or
// SIGTERM arrives. Arguments are read in name and value pairs, and numbers are range-checked
// before they are stored. The stop signals are blocked before the service exists, and a separate
// thread collects them and calls Stop while the main thread sits in Run. The exit status is 2 for
// a bad command line, 1 when the service cannot listen or throws, and 0 after --help or an orderly
// stop. The defaults quoted in the help text are plain text, so they must be changed together with
// those in Options and Budget.
const char* USAGE =
    "zarnock-scores [options]\n"
    "  --db PATH_OR_URL        a SQLite file (default zarnock-scores.db, created when missing)\n"
    "                          or postgresql://user@host/dbname (several servers may share it)\n"
    "  --listen HOST:PORT      where to answer (default 127.0.0.1:8080; port 0 picks a free one)\n"
    "  --static DIR            also serve the files of DIR (the browser game, build-web/app)\n"
    "  --cors-origin ORIGIN    let pages of ORIGIN (https://host[:port]) call the API; repeatable\n"
    "  --game PATH             the zarnock program that replays games (default: the one built alongside)\n"
    "  --content DIR           its content folder (default: the built-in one)\n"
    "  --work-dir DIR          where recordings wait while replayed (default: the temp folder)\n"
    "  --workers N             games verified at once by this server (default 2)\n"
    "  --http-threads N        requests answered at once (default 16)\n"
    "  --replay-cpu S          CPU seconds one replay may use (default 20)\n"
    "  --replay-wall S         wall seconds one replay may take (default 30)\n"
    "  --replay-memory-mb N    address space of one replay in MiB (default 1024; 0 = no limit)\n"
    "  --lease S               a claimed game returns to the queue after S seconds without a\n"
    "                          verdict (its server died; default 60, at least --replay-wall + 1)\n"
    "  --max-attempts N        verifications started without a verdict before it is rejected (default 3)\n"
    "  --max-pending N         games waiting at most; past it submissions get 503 (default 1000)\n"
    "  --max-body-kb N         largest request body on the wire (default 4096)\n"
    "  --max-recording-kb N    largest recording once inflated (default 16384)\n"
    "  --rate-address N        requests a minute from one address (default 600; 0 = no limit)\n"
    "  --rate-submit N         games a minute from one player (default 30; 0 = no limit)\n"
    "  --rate-register N       new players an hour from one address (default 30; 0 = no limit)\n"
    "  --request-timeout S     seconds to read or write one request (default 10)\n"
    "  --clock-file FILE       tests: take the time (milliseconds since 1970, UTC) from FILE\n"
    "  --help\n";

// Accepts s only when strtod consumes all of it and the value lies within lo and hi, both
// included. "30s" fails because end stops at the s, and "nan" fails because it compares false with
// both bounds. out is written even when the result is false.
bool Number(const std::string& s, double lo, double hi, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  // The empty check is needed because strtod leaves end at the terminator of an empty string,
  // which would otherwise read as a valid 0.
  return !s.empty() && *end == 0 && out >= lo && out <= hi;
}

std::string HereDefault(const char* built) { return built; }

}  // namespace

int main(int argc, char** argv) {
  scores::Options o;
  // Set before the arguments are read, so that --game and --content replace the paths fixed at
  // build time.
  o.game = HereDefault(ZARNOCK_SCORES_GAME);
  o.content = HereDefault(ZARNOCK_SCORES_CONTENT);
  std::error_code ec;
  // The error_code overload keeps a missing temp folder from throwing here, outside the try
  // blocks; the path is then empty.
  o.workDir = std::filesystem::temp_directory_path(ec).string();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto fail = [](const std::string& why) {
    std::fprintf(stderr, "zarnock-scores: %s\n%s", why.c_str(), USAGE);
    return 2;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(USAGE, stdout);
      return 0;
    }
    if (i + 1 >= args.size()) return fail(a.rfind("--", 0) == 0 ? a + " needs a value" : "unknown argument " + a);
    // Takes the value and steps past it, so a value is never read as an option, even when it
    // starts with dashes.
    const std::string v = args[++i];
    double n = 0;
    // Throws rather than returns, so that it can sit inside the assignments below; the catch after
    // the chain turns the message into exit status 2.
    auto num = [&](double lo, double hi) {
      if (!Number(v, lo, hi, n)) throw std::invalid_argument(a + ": \"" + v + "\" is not a number from " +
                                                             std::to_string(lo) + " to " + std::to_string(hi));
      return n;
    };
    try {
      // Counts lose their fraction in the cast, after num has bounded them. Sizes are shifted into
      // bytes: --max-body-kb 4096 gives 4096 << 10 = 4194304. A repeated option replaces its
      // earlier value, except --cors-origin, which adds to a list.
      if (a == "--db") o.db = v;
      else if (a == "--listen") {
        // Splits at the last colon, so a host that contains colons stays whole: "[::1]:8080" gives
        // "[::1]" and 8080.
        size_t colon = v.rfind(':');
        if (colon == std::string::npos || colon == 0) return fail("--listen: give HOST:PORT, like 127.0.0.1:8080");
        o.host = v.substr(0, colon);
        // The range is tested before the cast, and comparing with the cast value refuses fractions
        // such as 80.5.
        if (!Number(v.substr(colon + 1), 0, 65535, n) || n != static_cast<int>(n))
          return fail("--listen: the port is a number from 0 to 65535");
        o.port = static_cast<int>(n);
      } else if (a == "--static") o.staticDir = v;
      else if (a == "--cors-origin") o.corsOrigins.push_back(v);
      else if (a == "--game") o.game = v;
      else if (a == "--content") o.content = v;
      else if (a == "--work-dir") o.workDir = v;
      else if (a == "--workers") o.workers = static_cast<int>(num(0, 256));
      else if (a == "--http-threads") o.httpThreads = static_cast<int>(num(1, 1024));
      else if (a == "--replay-cpu") o.budget.cpuSeconds = num(1, 3600);
      else if (a == "--replay-wall") o.budget.wallSeconds = num(0.1, 3600);
      else if (a == "--replay-memory-mb") o.budget.memoryBytes = static_cast<size_t>(num(0, 1 << 20)) << 20;
      else if (a == "--lease") o.leaseSeconds = num(1, 86400);
      else if (a == "--max-attempts") o.maxAttempts = static_cast<int>(num(1, 100));
      else if (a == "--max-pending") o.maxPending = static_cast<int64_t>(num(1, 1e9));
      else if (a == "--max-body-kb") o.maxBody = static_cast<size_t>(num(1, 1 << 20)) << 10;
      else if (a == "--max-recording-kb") o.maxRecording = static_cast<size_t>(num(1, 1 << 20)) << 10;
      else if (a == "--rate-address") o.ratePerAddress = num(0, 1e9);
      else if (a == "--rate-submit") o.rateSubmit = num(0, 1e9);
      else if (a == "--rate-register") o.rateRegister = num(0, 1e9);
      else if (a == "--request-timeout") o.requestTimeout = static_cast<int>(num(1, 3600));
      else if (a == "--clock-file") o.clockFile = v;
      else return fail("unknown option " + a);
    } catch (const std::invalid_argument& e) {
      return fail(e.what());
    }
  }

  // SIGINT and SIGTERM stop the service in order; a thread waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Must come before the service and the stopper are made: new threads inherit this mask, and an
  // unblocked thread could take the signal and end the process at once. A signal that arrives
  // early stays pending until sigwait takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the other side has closed then fails with EPIPE instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  try {
    scores::Service service(o);
    // Bound before the log line, so that with --listen port 0 the line shows the port really
    // chosen.
    int port = service.Bind();
    if (port <= 0) {
      std::fprintf(stderr, "zarnock-scores: cannot listen on %s:%d\n", o.host.c_str(), o.port);
      return 1;
    }
    const bool pg = o.db.rfind("postgres", 0) == 0;
    // The URL may hold a password: the log names the store only.
    std::printf("zarnock-scores: listening on http://%s:%d (%s)\n", o.host.c_str(), port,
                pg ? "PostgreSQL" : ("SQLite " + o.db).c_str());
    // Output to a pipe or file is buffered, so without this a program waiting to read the port
    // would not see it yet.
    std::fflush(stdout);
    std::thread stopper([&] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      // Runs on an ordinary thread, not in a signal handler, so Stop is not limited to
      // async-signal-safe calls.
      service.Stop();
    });
    service.Run();
    // Run returns after Stop; the stopper waits for a signal otherwise.
    pthread_kill(stopper.native_handle(), SIGTERM);
    // The thread refers to service and stopSignals, so it has to finish before they go out of
    // scope.
    stopper.join();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zarnock-scores: %s\n", e.what());
    return 1;
  }
}
