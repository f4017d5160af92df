#pragma once
// Scenes by name: "Menu" is the file <content>/Scenes/Menu.json. Loading is
// single mode: at the start of the next frame every object not marked
// persistent is destroyed (also objects that the unloading objects' hooks
// create), then the scene's objects are created. Of two loads requested
// before the next frame the last one wins; both operations report done.
// <content>/BuildSettings.json names the scenes; the first is the first scene.

#include <memory>
#include <string>
#include <string_view>

namespace platform {

/// Reports done once the requested scene is loaded and active.
class SceneLoad {
 public:
  bool IsDone() const { return _done; }
  const std::string& Scene() const { return _scene; }

 private:
  friend class Engine;
  friend class SceneLoader;
  std::string _scene;
  bool _done = false;
};

class SceneLoader {
 public:
  /// Requests a scene load at the start of the next frame. An unknown scene
  /// logs an error and changes nothing.
  static void Load(std::string_view name);
  /// Like Load; returns the operation, or nullptr (and logs an error)
  /// when there is no such scene.
  static std::shared_ptr<SceneLoad> LoadAsync(std::string_view name);
  /// Name of the scene loaded last ("" before the first).
  static const std::string& ActiveSceneName();
  static bool SceneExists(std::string_view name);
};

}  // namespace platform
