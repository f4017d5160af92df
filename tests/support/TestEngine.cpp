/*
 * Turns TestEngineOptions into a started headless engine and passes simulated pointer input and
 * log queries on to the platform. The constructor settles the folders, then opens the log capture,
 * then starts the engine, so messages from startup are captured too.
 */
#include "TestEngine.h"

#include <atomic>
#include <random>
#include <sstream>

#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

std::string FixturePath(const std::string& name) { return std::string(ZARNOCK_FIXTURES_DIR) + "/" + name; }
std::string ContentPath() { return ZARNOCK_CONTENT_DIR; }

TestEngine::TestEngine(TestEngineOptions o) {
  if (o.dataDir.empty()) {
    // Only a folder made here is owned and removed; a dataDir given by the test is left in place
    // by this class.
    _temp = std::make_unique<TempDir>();
    _dataDir = _temp->Path();
  } else {
    _dataDir = o.dataDir;
  }
  _log = std::make_unique<platform::LogCapture>();
  platform::EngineOptions eo;
  eo.contentDir = o.content.empty() ? ContentPath() : FixturePath(o.content);
  eo.dataDir = _dataDir;
  eo.headless = true;
  eo.frameDt = 1.0 / o.fps;
  eo.seed = o.seed;
  eo.firstScene = o.firstScene;
  eo.loadFirstScene = !o.firstScene.empty();
  eo.width = o.width;
  eo.touch = o.touch;
  eo.height = o.height;
  eo.backends = o.backends;
  _engine = std::make_unique<platform::Engine>(eo);
  _engine->Start();
}

TestEngine::~TestEngine() {
  // The engine goes before the capture, so messages logged during shutdown still reach it. _temp
  // is declared first and so is deleted last, after the engine has let go of its data folder.
  _engine.reset();
  _log.reset();
}

void TestEngine::Pointer(int id, platform::PointerPhase phase, platform::Vec2 pos) {
  if (id < 0) {
    // The button call takes no position, so the mouse is moved first; any phase but Down and Move
    // then counts as a release.
    platform::Input::InjectMouseMove(pos);
    if (phase != platform::PointerPhase::Move) platform::Input::InjectMouseButton(0, phase == platform::PointerPhase::Down);
  } else {
    platform::Input::InjectTouch(id, phase, pos);
  }
}

int TestEngine::Problems() const {
  return _log->Count(platform::LogLevel::Warning) + _log->Count(platform::LogLevel::Error);
}

std::string TestEngine::Dump() const {
  std::ostringstream ss;
  for (const auto& e : _log->Entries())
    ss << (e.level == platform::LogLevel::Error ? "error: " : e.level == platform::LogLevel::Warning ? "warning: " : "info: ")
       << e.message << "\n";
  return ss.str();
}

}  // namespace testing_support
