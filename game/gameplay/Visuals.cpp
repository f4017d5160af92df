/*
 * Plays a burst of visual effects at a point: it picks template paths from a bucket, loads them at
 * once and creates each one from a delayed chain, so that the effects appear one after another.
 */
#include "game/gameplay/Visuals.h"

#include <memory>
#include <string>
#include <vector>

#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/Player.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "vantrel/Async.h"
#include "vantrel/Extensions.h"

namespace zarnock {

using platform::Vec3;

void Visuals::Spawn(const GameSession* session, Vec3 point, std::string_view bucketName, int numVisuals,
                    bool prependExtraShotVisual) {
  // Runs inside contact handlers: bad content must not cut the caller short.
  try {
    const GameConfig::Bucket& bucket = GameConfig::RequireBucket(bucketName);
    // A negative count would become a huge value in the size_t cast below.
    if (numVisuals < 0) numVisuals = 0;
    // A bucket that is too small is used whole and in order, and the loop wraps around it: two
    // paths and a count of five give 0, 1, 0, 1, 0.
    std::vector<std::string> paths = bucket.size() >= static_cast<size_t>(numVisuals)
                                         ? vantrel::Extensions::PickRandom(bucket, numVisuals)
                                         : bucket;
    if (prependExtraShotVisual) {
      // Going in at the front makes the extra visual number 0, with no delay and no scatter.
      paths.insert(paths.begin(), vantrel::Extensions::PickRandom(GameConfig::RequireBucket(SHOT_VISUALS_BUCKET)));
      ++numVisuals;
    }
    // The chains belong to the ship, so they end with the game.
    Player* owner = session ? session->Ship() : nullptr;
    for (int i = 0; i < numVisuals; ++i) {
      const std::string& path = paths[static_cast<size_t>(i) % paths.size()];
      std::shared_ptr<platform::Template> visual = platform::Resources::Load<platform::Template>(path);
      Vec3 position = point;
      // The first visual sits exactly on the point; later ones are scattered around it.
      if (i >= 1) {
        platform::Vec2 u = platform::Random::InUnitDisc();
        position += Vec3(u.x * SCATTER_RADIUS, u.y * SCATTER_RADIUS, 0);
      }
      if (!visual) {
        platform::Log::Error("Visuals: no template at resource path \"" + path + "\" (bucket \"" +
                             std::string(bucketName) + "\")");
        // A skipped visual leaves a gap, since the delays follow the index.
        continue;
      }
      auto chain = owner ? vantrel::Async::Create(owner) : vantrel::Async::Create();
      // The chain outlives this call, so it captures copies; the shared pointer keeps the template
      // alive until the visual is created.
      chain->Wait(static_cast<float>(i) * STAGGER_SECONDS, vantrel::TimeMode::Realtime)->Then([visual, position] {
        platform::Object::CreateFrom(*visual, position, platform::Quat::Identity());
      });
    }
  } catch (const platform::ContentError& e) {
    platform::Log::Error(std::string("Visuals: ") + e.what());
  }
}

}  // namespace zarnock
