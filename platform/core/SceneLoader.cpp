/*
 * Turns a scene name into a load request for the current engine and answers which scene is active.
 * Both load calls check the content first and then only queue the short name, so no scene is
 * loaded inside the call itself.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace platform {

namespace {
std::string ScenePath(std::string_view name) {
  // A scene is named ("Menu") or given by path ("Scenes/Menu").
  std::string n(name);
  // "Scenes/Menu" becomes "Menu" (the prefix is 7 characters long), so both spellings queue the
  // same scene.
  if (n.rfind("Scenes/", 0) == 0) n = n.substr(7);
  return n;
}
}  // namespace

bool SceneLoader::SceneExists(std::string_view name) {
  return !name.empty() && Resources::Exists("Scenes/" + ScenePath(name));
}

void SceneLoader::Load(std::string_view name) {
  Engine* e = Engine::Current();
  if (!e) return;
  if (!SceneExists(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: it is not in the content folder");
    return;
  }
  e->QueueSceneLoad(ScenePath(name), nullptr);
}

std::shared_ptr<SceneLoad> SceneLoader::LoadAsync(std::string_view name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  if (!SceneExists(name)) {
    Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: it is not in the content folder");
    return nullptr;
  }
  auto op = std::make_shared<SceneLoad>();
  op->_scene = ScenePath(name);
  e->QueueSceneLoad(op->_scene, op);
  return op;
}

const std::string& SceneLoader::ActiveSceneName() {
  // Static because the result is a reference, which has to outlive the call when there is no
  // engine.
  static const std::string none;
  Engine* e = Engine::Current();
  return e ? e->ActiveSceneName() : none;
}

}  // namespace platform
