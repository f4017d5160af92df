#include "platform/core/RunReport.h"

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SaveQueue.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/StoreFile.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
std::vector<RunReport::Contributor>& List() {
  static std::vector<RunReport::Contributor> list;
  return list;
}
}  // namespace

bool RunReport::Register(Contributor fn) {
  for (auto f : List()) if (f == fn) return true;
  List().push_back(fn);
  return true;
}

nlohmann::ordered_json RunReport::Build() {
  // The saves still on their way count: the summary tells what reached the disk.
  SaveQueue::Flush();
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  Engine* e = Engine::Current();
  j["scene"] = SceneLoader::ActiveSceneName();
  j["frames"] = Time::FrameCount();
  j["seconds"] = std::round(Time::RealTimeDouble() * 1000.0) / 1000.0;
  for (auto f : List()) f(j);
  // Only a failed save is told, so the summaries of good runs stay as they were.
  if (StoreFile::FailedSaves() > 0) j["saved"] = false;
  j["objects"] = e ? e->ObjectCount() : 0;
  return j;
}

}  // namespace platform
