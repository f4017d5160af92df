/*
 * Plays a recording back in an engine of its own and judges whether it ends as claimed. VerifyGame
 * parses the bytes; ReplayGame runs CheckGame's tests first, then makes a temporary data folder
 * and runs one engine frame for each recorded frame. GameReplayer sits in the input step hook and
 * swaps live input for the recorded events. The result after the last frame is compared with the
 * recording's summary. The hook, the game count and the stop signal are shared by the whole
 * process, so the order of set-up and tear-down matters.
 */
#include "GameReplay.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include <signal.h>
#include <unistd.h>

#include "CommandLine.h"
#include "ContentVersion.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/GameStart.h"
#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/Prefs.h"
#include "platform/core/Time.h"
#include "platform/render/RenderFacility.h"
#include "platform/render/Screen.h"

namespace zarnock {

// ---- The replay's input ---------------------------------------------------------

GameReplayer::GameReplayer(const Recording& game)
    : _game(game), _before(platform::Input::StepHook()), _countBefore(GameStart::Count()), _width(game.width),
      _height(game.height) {
  // The game count was taken above, so the replayer must exist before the game loads; OnInputStep
  // waits for that count to change.
  platform::Input::SetStepHook(this);
}

// Gives the hook back to its previous holder, which must therefore outlive the replayer.
GameReplayer::~GameReplayer() { platform::Input::SetStepHook(_before); }

uint64_t GameReplayer::GameFrame() const {
  return _startFrame ? platform::Time::FrameCount() - _startFrame + 1 : 0;
}

// Looks at the live events only for a wish to stop (Escape, Backspace, a button or a touch going
// down), then empties the list and fills it with the events recorded for this frame.
void GameReplayer::OnInputStep(std::vector<platform::InputEvent>& events) {
  const uint64_t frame = platform::Time::FrameCount();
  for (const platform::InputEvent& e : events) {
    using Type = platform::InputEvent::Type;
    if ((e.type == Type::Key && e.down && (e.key == platform::Key::Escape || e.key == platform::Key::Backspace)) ||
        (e.type == Type::Button && e.down) || (e.type == Type::Touch && e.phase == platform::PointerPhase::Down))
      _stopAsked = true;
  }
  // Comes before the start test, so live input is also dropped in the frames ahead of the game.
  events.clear();
  if (!_startFrame) {
    // The recorder begins on the frame the game starts, so the replay must count that same frame
    // as its frame 1 or the events would land late or early.
    if (GameStart::Count() == _countBefore || GameStart::StartFrame() != frame) return;
    _startFrame = frame;
    platform::Input::Restore(_game.held);
  }
  const uint64_t f = frame - _startFrame + 1;
  const Recording& r = _game;
  while (_nextSize < r.sizes.size() && r.sizes[_nextSize].frame <= f) {
    _width = r.sizes[_nextSize].width;
    _height = r.sizes[_nextSize].height;
    ++_nextSize;
  }
  // Also undoes a resize of the replaying window: the game sees the
  // recorded screen.
  platform::Screen::SetSize(_width, _height);
  while (_nextEvent < r.events.size() && r.events[_nextEvent].frame < f) ++_nextEvent;
  // Adds this frame's events in recorded order. _nextEvent only moves forward, so this relies on
  // events sorted by frame.
  for (; _nextEvent < r.events.size() && r.events[_nextEvent].frame == f; ++_nextEvent)
    events.push_back(r.events[_nextEvent].input);
}

// ---- Verdicts -------------------------------------------------------------------

const char* OutcomeName(ReplayOutcome outcome) {
  switch (outcome) {
    case ReplayOutcome::Verified: return "verified";
    case ReplayOutcome::Mismatch: return "mismatch";
    case ReplayOutcome::OtherSimulation: return "other simulation version";
    case ReplayOutcome::OtherContent: return "other content version";
    case ReplayOutcome::Malformed: return "malformed";
    case ReplayOutcome::CannotRun: return "cannot run";
    case ReplayOutcome::Stopped: return "stopped";
  }
  return "unknown";
}

// Parsing into plain nlohmann::json, which sorts its keys, makes key order irrelevant:
// {"a":1,"b":2} equals {"b":2,"a":1}. Compared as ordered_json they would differ.
bool SameSummary(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b) {
  return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump());
}

namespace {

GameVerdict Verdict(ReplayOutcome outcome, std::string reason, const Recording* game = nullptr) {
  GameVerdict v;
  v.outcome = outcome;
  v.reason = std::move(reason);
  if (game) v.claimed = game->summary;
  return v;
}

// The stop signal (SIGINT, SIGTERM) that arrived during a replay, or 0.
volatile std::sig_atomic_t g_stopSignal = 0;
// Only stores the number, as little else is allowed in a signal handler; ReplayGame looks at it
// before each frame.
extern "C" void HearStopSignal(int signal) { g_stopSignal = signal; }

constexpr const char* REPLAY_FOLDER_PREFIX = "zarnock-replay-";

// Removes the replay folders of processes that are gone (killed past any
// handler, SIGKILL): "zarnock-replay-<process>-XXXXXX".
void RemoveOrphanedFolders(const std::filesystem::path& temp) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(temp, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(REPLAY_FOLDER_PREFIX, 0) != 0) continue;
    const std::string rest = name.substr(std::strlen(REPLAY_FOLDER_PREFIX));
    const size_t dash = rest.find('-');
    // Requires digits right up to the first dash: "4321-Ab12Cd" has its dash and its first
    // non-digit both at index 4, while "43x1-Ab12Cd" has them at 4 and 2 and is left alone.
    if (dash == 0 || dash == std::string::npos ||
        rest.find_first_not_of("0123456789") != dash)
      continue;
    const long pid = std::strtol(rest.c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH means it is
    // gone; EPERM, for one, means it runs under another user, so its folder stays.
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code removeError;
    if (entry.is_directory(removeError)) std::filesystem::remove_all(entry.path(), removeError);
  }
}

// A folder of its own for a replay, so that the replayed game never touches
// the player's best score, board or settings; removed when the replay ends,
// also when a stop signal ends it (the signal then goes on to its usual
// handler once the folder is gone).
struct ReplayDataDir {
  // Stays empty when no folder could be made; ReplayGame then refuses to run.
  std::string path;
  struct sigaction previous[2] {};
  static constexpr int SIGNALS[2] = {SIGINT, SIGTERM};
  ReplayDataDir() {
    std::error_code ec;
    const auto temp = std::filesystem::temp_directory_path(ec);
    if (ec) return;
    RemoveOrphanedFolders(temp);
    std::string pattern = (temp / (std::string(REPLAY_FOLDER_PREFIX) + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) path = pattern;
    g_stopSignal = 0;
    struct sigaction hear {};
    hear.sa_handler = HearStopSignal;
    sigemptyset(&hear.sa_mask);
    for (int i = 0; i < 2; ++i) sigaction(SIGNALS[i], &hear, &previous[i]);
  }
  // The order matters: the folder goes first, while the replay's handler still holds signals back.
  // Then the previous handlers return, and only then is a caught signal raised again, since
  // raising it earlier would just store it once more.
  ~ReplayDataDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
    for (int i = 0; i < 2; ++i) sigaction(SIGNALS[i], &previous[i], nullptr);
    if (const int signal = g_stopSignal) {
      g_stopSignal = 0;
      std::raise(signal);
    }
  }
  ReplayDataDir(const ReplayDataDir&) = delete;
  ReplayDataDir& operator=(const ReplayDataDir&) = delete;
};

}  // namespace

// Tests a recording without running it; the first failure decides the verdict. Verified here only
// means that the game may be played, not that its summary is true.
GameVerdict CheckGame(const Recording& game, const ReplayOptions& options) {
  if (game.simulation != SIMULATION_VERSION)
    return Verdict(ReplayOutcome::OtherSimulation,
                   "made by simulation version " + std::to_string(game.simulation) + "; this build plays version " +
                       std::to_string(SIMULATION_VERSION) + ", so it would not play out the same",
                   &game);
  // An empty version makes this read and hash the whole content folder, so a caller with many
  // games can pass the version in.
  const std::string content = options.contentVersion.empty() ? ContentVersion(options.contentDir) : options.contentVersion;
  if (game.content != content)
    return Verdict(ReplayOutcome::OtherContent,
                   "made with other game content (version " + game.content + "; this build plays " + content +
                       "), so it would not play out the same",
                   &game);
  const uint64_t most = options.maxFrames ? options.maxFrames : Recording::MAX_FRAMES;
  if (game.frames > most)
    return Verdict(ReplayOutcome::Malformed,
                   "the game is " + std::to_string(game.frames) + " frames long (at most " + std::to_string(most) + ")",
                   &game);
  // The parser refuses these too; a recording made in code meets them here.
  if (const double seconds = game.Seconds(); !(seconds <= Recording::MAX_SECONDS))
    return Verdict(ReplayOutcome::Malformed,
                   "the game lasts " + std::to_string(static_cast<int64_t>(seconds)) + " s of game time (at most " +
                       std::to_string(static_cast<int64_t>(Recording::MAX_SECONDS)) + ")",
                   &game);
  // Both sides are known to be positive before the casts to uint64_t, where a negative value would
  // turn huge.
  auto fits = [](int w, int h) {
    return w >= static_cast<int>(MIN_SIDE) && h >= static_cast<int>(MIN_SIDE) && w <= static_cast<int>(MAX_SIDE) &&
           h <= static_cast<int>(MAX_SIDE) && static_cast<uint64_t>(w) * static_cast<uint64_t>(h) <= MAX_PIXELS;
  };
  bool sized = fits(game.width, game.height);
  // Later sizes count as well, because the replay applies them to the screen.
  for (const Recording::SizeChange& c : game.sizes) sized = sized && fits(c.width, c.height);
  if (!sized) return Verdict(ReplayOutcome::Malformed, "its screen is larger than --size allows", &game);
  if (game.prefs.dump().size() > Recording::MAX_PREFS_BYTES)
    return Verdict(ReplayOutcome::Malformed, "its preferences take more than " +
                                                 std::to_string(Recording::MAX_PREFS_BYTES) + " bytes", &game);
  return Verdict(ReplayOutcome::Verified, "", &game);
}

GameVerdict ReplayGame(const Recording& game, const ReplayOptions& options) {
  if (GameVerdict check = CheckGame(game, options); !check.Verified()) return check;
  // Declared before the engine so that it is destroyed after it: the folder is still there while
  // the engine goes down.
  ReplayDataDir data;
  // Written before the engine exists, so that the replay can start from the preferences the game
  // was recorded with.
  if (data.path.empty() || !platform::Files::WriteAtomic(data.path + "/" + platform::Prefs::FILE_NAME, game.prefs.dump()))
    return Verdict(ReplayOutcome::CannotRun, "cannot make a data folder for the replay", &game);
  try {
    platform::EngineOptions opts;
    opts.contentDir = options.contentDir;
    opts.dataDir = data.path;
    opts.headless = !options.window;
    opts.seed = game.seed;
    opts.firstScene = GameStart::SCENE;
    opts.width = game.width;
    opts.height = game.height;
    opts.touch = game.touch;
    platform::Engine engine(opts);
    if (options.window) {
      auto* render = engine.GetFacility<platform::RenderFacility>();
      if (!render || !render->Ready())
        return Verdict(ReplayOutcome::CannotRun, render ? render->Error() : "no display available (no renderer)", &game);
    }
    GameStart::FixNextSeed(game.seed);
    engine.Start();  // the first scene loads in the first frame
    // Made before the first RunFrame, where the scene loads and the game count changes.
    GameReplayer replayer(game);
    uint64_t games = 0;
    for (uint64_t f = 1; f <= game.frames && !engine.HasShutDown(); ++f) {
      // Returning destroys the engine and then the data folder, whose destructor raises the signal
      // again; under the default handling the process ends there and no caller sees this verdict.
      if (g_stopSignal) return Verdict(ReplayOutcome::Stopped, "stopped by a signal", &game);
      if (f == game.frames && !options.screenshot.empty()) engine.RequestScreenshot(options.screenshot);
      const double dt = game.DtOfFrame(f);
      engine.RunFrame(dt);
      if (f == 1) {
        if (!engine.StartError().empty()) return Verdict(ReplayOutcome::CannotRun, engine.StartError(), &game);
        // The count after the game's own load is the baseline; a later change means another game
        // began.
        games = GameStart::Count();
      } else if (f < game.frames && (!GameSession::Current() || GameStart::Count() != games)) {
        // The game left its scene before the recording's end line: what
        // follows is no part of it, and the recording no record of it.
        GameVerdict v = Verdict(ReplayOutcome::Mismatch, "", &game);
        v.summary = nlohmann::ordered_json::object();
        v.reason = "the replayed game ended at frame " + std::to_string(f) + ", before its recording's end line (frame " +
                   std::to_string(game.frames) + ")";
        return v;
      }
      if (options.afterFrame) options.afterFrame(dt);
    }
    // A closed window also ends the loop early, so this is settled before the result is looked at.
    if (engine.HasShutDown()) return Verdict(ReplayOutcome::Stopped, "the window was closed", &game);
    GameSession* session = GameSession::Current();
    if (!session) return Verdict(ReplayOutcome::CannotRun, "the replay has no game session", &game);
    GameVerdict v = Verdict(ReplayOutcome::Verified, "", &game);
    v.summary = GameResult::Of(*session).ToJson();
    engine.Shutdown();
    if (!SameSummary(v.summary, game.summary)) {
      v.outcome = ReplayOutcome::Mismatch;
      v.reason = "the replay ended with " + v.summary.dump() + ", the recording claims " + game.summary.dump();
    }
    return v;
  } catch (const std::exception& e) {
    // The engine is already destroyed here, but data lives outside the try block and is cleaned up
    // on return.
    return Verdict(ReplayOutcome::CannotRun, std::string("the replay stopped: ") + e.what(), &game);
  }
}

GameVerdict VerifyGame(std::string_view bytes, const ReplayOptions& options) {
  Recording game;
  std::string error;
  // Bytes that do not parse give a verdict without a claimed summary, since no complete recording
  // was read.
  if (!ParseRecording(bytes, "recording", game, error)) return Verdict(ReplayOutcome::Malformed, error);
  return ReplayGame(game, options);
}

}  // namespace zarnock
