#pragma once
// The headless test driver: a fresh engine on a content folder (the real
// content/ or a fixture folder under tests/fixtures), frames at a fixed dt,
// injected input, and the captured log.

#include <filesystem>
#include <memory>
#include <string>

#include "TempDir.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"

namespace testing_support {

struct TestEngineOptions {
  std::string content;      // "" = real content; "name" = tests/fixtures/name
  std::string firstScene;   // "" = no scene at all (empty world)
  double fps = 60;
  uint64_t seed = 1;
  std::string dataDir;      // "" = a fresh temporary folder
  int width = 1280, height = 720;
  bool touch = false;       // the touch form (--touch)
  platform::BackendNames backends;  // empty names: the headless defaults
};

class TestEngine {
 public:
  explicit TestEngine(TestEngineOptions options = {});
  ~TestEngine();

  platform::Engine& engine() { return *_engine; }
  platform::LogCapture& log() { return *_log; }
  const std::string& DataDir() const { return _dataDir; }

  void Frame() { _engine->RunFrame(); }
  void Frames(int n) { _engine->RunFrames(n); }
  void Seconds(double s) { _engine->RunSeconds(s); }
  /// Runs frames until `pred()` holds or `maxFrames` have run; returns pred().
  template <class P>
  bool RunUntil(P pred, int maxFrames = 10000) {
    for (int i = 0; i < maxFrames && !pred(); ++i) _engine->RunFrame();
    return pred();
  }

  void Key(platform::Key key, bool down) { platform::Input::InjectKey(key, down); }
  /// Text typed, as the window reports it (reaches a text field that has the keyboard).
  void Text(const std::string& utf8) { platform::Input::InjectText(utf8); }
  /// Touch or mouse (-1) at screen pixels, origin bottom-left.
  void Pointer(int id, platform::PointerPhase phase, platform::Vec2 pos);

  /// Entries at warning level or above.
  int Problems() const;
  std::string Dump() const;

 private:
  std::unique_ptr<TempDir> _temp;
  std::string _dataDir;
  std::unique_ptr<platform::LogCapture> _log;
  std::unique_ptr<platform::Engine> _engine;
};

/// Absolute path of tests/fixtures/<name>.
std::string FixturePath(const std::string& name);
std::string ContentPath();

}  // namespace testing_support
