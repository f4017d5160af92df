/*
 * Each frame places this object ahead of the session's ship, then centres a fixed-size world
 * rectangle on it for the positioner found at creation. The move has to come first, because the
 * rectangle is built from the object's new position.
 */
#include "game/gameplay/GameplayCamera.h"

#include <cassert>

#include "game/gameplay/Player.h"
#include "platform/core/Object.h"
#include "vantrel/CameraRectPositioner2D.h"

namespace zarnock {

using platform::Vec3;

void GameplayCamera::OnCreated() {
  _cameraPositioner = GetObject()->Find<vantrel::CameraRectPositioner2D>();
  assert(_cameraPositioner && "a GameplayCamera needs a CameraRectPositioner2D on its object");
}

void GameplayCamera::OnFrameUpdate() {
  const GameSession* session = _session.Get();
  // MoveToPlayer dereferences both without checking, so this test must stay ahead of it.
  if (!session || !session->Ship()) return;
  MoveToPlayer();
  UpdateCameraPositionerWorldRect();
}

void GameplayCamera::MoveToPlayer() {
  float x = _session->Ship()->GetObject()->Position().x;
  GetObject()->SetPosition(Vec3{x + _playerOffset.x, 0, 0});
}

void GameplayCamera::UpdateCameraPositionerWorldRect() {
  if (!_cameraPositioner) return;
  Vec3 c = GetObject()->Position();
  // With the camera at x = 17, the corner is (17 - 8, 0 - 4.5) = (9, -4.5).
  _cameraPositioner->worldRect = platform::Rect(c.x - _coreDisplaySize.x * 0.5f, c.y - _coreDisplaySize.y * 0.5f,
                                                _coreDisplaySize.x, _coreDisplaySize.y);
}

ZK_COMPONENT(GameplayCamera, "GameplayCamera");

}  // namespace zarnock
