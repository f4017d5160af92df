#include "game/gameplay/Sticky.h"

#include <algorithm>
#include <cassert>

#include "game/gameplay/DeathTrash.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/GameSession.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/TNT.h"
#include "game/gameplay/TurretBullet.h"
#include "game/gameplay/Visuals.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/Rigidbody2D.h"

namespace zarnock {

using platform::Object;
using platform::Vec2;
using platform::Vec3;

void Sticky::Describe(platform::TypeBuilder<Sticky>& t) { t.Field("_stickSound", &Sticky::_stickSound); }

void Sticky::OnCreated() {
  _isPlayer = GetObject()->GetComponent<Player>() != nullptr;
  _rb = GetObject()->GetComponent<platform::Rigidbody2D>();
  _isTNT = GetObject()->GetComponent<TNT>() != nullptr;
  assert(_rb && "a Sticky needs a Rigidbody2D on its object");
}

void Sticky::OnEnabled() {
  _root = this;
  _parent = nullptr;
  _isInChainReaction = _isPlayer || _isTNT;
  _directChildren.clear();
  _id = GameConfig::NewID();
  _numDescendents = 0;
  _numTNTs = 0;
  _destroyed = false;
}

bool Sticky::IsConnectedToPlayer() const {
  const Sticky* root = _root.Get();
  return root && root->_isPlayer;
}

void Sticky::OnPhysicsStep() {
  if (!_rb) return;
  UpdatePostDisconnectionVelocity();
  if (torque != 0) _rb->SetAngleDegrees(_rb->AngleDegrees() + torque);
}

void Sticky::UpdatePostDisconnectionVelocity() {
  if (_isPlayer || _parent || !_rb) return;
  Vec2 v = _rb->Velocity();
  if (v.x > 0) _rb->SetVelocity({v.x - POST_DISCONNECTION_X_VELOCITY_STEP, v.y});
}

void Sticky::OnContactBegin(const platform::Contact& contact) {
  if (!contact.otherObject) return;
  if (Sticky* other = contact.otherObject->GetComponent<Sticky>()) {
    // Every contact between two bodies has a point; fall back to this body's
    // position rather than read an empty report.
    Vec3 point = contact.pointCount > 0 ? Vec3(contact.points[0], 0) : GetObject()->Position();
    HandleStickyCollision(*other, point);
    return;
  }
  if (IsInShipTree() && contact.otherObject->GetComponent<DeathTrash>()) {
    DestroyFromCollision(contact, nullptr);
    return;
  }
  auto* bullet = contact.otherObject->GetComponent<TurretBullet>();
  if (bullet && bullet->Owner() != GetObject()) DestroyFromCollision(contact, bullet);
}

void Sticky::HandleStickyCollision(Sticky& other, Vec3 point) {
  Sticky* rootA = _root.Get();
  Sticky* rootB = other._root.Get();
  if (!rootA || !rootB || rootA == rootB || rootB->_isPlayer) return;
  // A body that exploded earlier in this step is gone at its end, and would
  // take whatever it absorbed now with it, uncounted.
  if (GetObject()->DestroyRequested() || other.GetObject()->DestroyRequested()) return;
  if (!rootA->_isPlayer) {
    if (!rootA->_rb || !rootB->_rb) return;
    float a = rootA->_rb->Velocity().SqrLength();
    float b = rootB->_rb->Velocity().SqrLength();
    // The slower tree is absorbed, from the other side; on a tie the side
    // whose body has the smaller id absorbs.
    if (a < b) return;
    if (a == b && _id > rootB->_id) return;
  }
  Visuals::Spawn(point, STICK_VISUALS_BUCKET, 1, false);
  if (platform::AudioSource* sound = other._stickSound.Get(); sound && sound->IsActiveAndEnabled()) sound->Play();
  if (rootB->_rb) rootB->_rb->SetVelocity({0, 0});
  rootB->torque = 0;
  std::unordered_set<const Sticky*> visited{this};
  ReTopo(visited, &other);
}

void Sticky::ReTopo(std::unordered_set<const Sticky*>& visited, Sticky* child) {
  if (!child || !visited.insert(child).second) return;
  // Old children first, the old parent last: that order is the new order of
  // the re-rooted branch's children.
  std::vector<Sticky*> neighbours;
  neighbours.reserve(child->_directChildren.size() + 1);
  for (const auto& c : child->_directChildren)
    if (Sticky* n = c.Get()) neighbours.push_back(n);
  if (Sticky* oldParent = child->LiveParent()) neighbours.push_back(oldParent);
  child->ClearChildren();
  child->_root = _root;
  child->_parent = this;
  AddChild(*child);
  child->GetObject()->SetParent(GetObject(), true);
  for (Sticky* n : neighbours) child->ReTopo(visited, n);
}

void Sticky::AddChild(Sticky& child) {
  Sticky* root = _root ? _root.Get() : this;
  root->_numDescendents += 1;
  if (child._isTNT) root->_numTNTs += 1;
  _directChildren.emplace_back(&child);
  root->onChildrenChanged.Fire();
}

void Sticky::RemoveChild(Sticky& child) {
  Sticky* root = _root ? _root.Get() : this;
  root->_numDescendents -= 1;
  if (child._isTNT) root->_numTNTs -= 1;
  auto it = std::find(_directChildren.begin(), _directChildren.end(), &child);
  if (it != _directChildren.end()) _directChildren.erase(it);
  root->onChildrenChanged.Fire();
}

void Sticky::ClearChildren() {
  Sticky* root = _root ? _root.Get() : this;
  for (const auto& c : _directChildren) {
    // A child that is gone already left the counters when it was destroyed.
    const Sticky* child = c.Get();
    if (!child) continue;
    root->_numDescendents -= 1;
    if (child->_isTNT) root->_numTNTs -= 1;
  }
  _directChildren.clear();
  root->onChildrenChanged.Fire();
}

std::pair<int, int> Sticky::RecursivelyUpdateRoot(Sticky* newRoot) {
  _root = newRoot;
  std::pair<int, int> counts{1, _isTNT ? 1 : 0};
  for (const auto& c : _directChildren) {
    if (Sticky* child = c.Get()) {
      auto sub = child->RecursivelyUpdateRoot(newRoot);
      counts.first += sub.first;
      counts.second += sub.second;
    }
  }
  return counts;
}

namespace {
std::pair<int, int> CountSubtree(const Sticky& node) {
  std::pair<int, int> counts{1, node.IsTNT() ? 1 : 0};
  for (const auto& c : node.DirectChildren()) {
    if (const Sticky* child = c.Get()) {
      auto sub = CountSubtree(*child);
      counts.first += sub.first;
      counts.second += sub.second;
    }
  }
  return counts;
}
}  // namespace

void Sticky::OnDestroyed() {
  Sticky* parent = _parent.Get();
  if (!parent || parent->GetObject()->DestroyRequested()) return;
  auto& siblings = parent->_directChildren;
  if (std::find(siblings.begin(), siblings.end(), this) == siblings.end()) return;
  // RemoveChild takes this node off the counters; its subtree goes with it.
  auto [nodes, tnts] = CountSubtree(*this);
  Sticky* root = parent->_root ? parent->_root.Get() : parent;
  root->_numDescendents -= nodes - 1;
  root->_numTNTs -= tnts - (_isTNT ? 1 : 0);
  parent->RemoveChild(*this);
}

Sticky* Sticky::LiveParent() const {
  Sticky* parent = _parent.Get();
  return parent && !parent->GetObject()->DestroyRequested() ? parent : nullptr;
}

bool Sticky::IsInShipTree() const { return _isPlayer || IsConnectedToPlayer(); }

void Sticky::DestroyFromCollision(const platform::Contact& contact, TurretBullet* bullet) {
  assert(contact.pointCount > 0 && "a solid contact has a point");
  Vec3 point = contact.pointCount > 0 ? Vec3(contact.points[0], 0) : GetObject()->Position();
  DoTheBoom(point, bullet);
}

void Sticky::DoTheBoom(Vec3 boomPoint, TurretBullet* bullet) {
  if (_destroyed) return;
  _destroyed = true;
  SpawnBoomFX(boomPoint, bullet);
  onDestroyed.Fire();
  if (_isPlayer) return;
  if (bullet && bullet->WasShotFromPlayer())
    if (GameSession* session = GameSession::Of(*this)) session->AddPointsForShootingSomething(_isTNT);

  Sticky* root = _root ? _root.Get() : this;
  float rootTorque = root->torque;
  Vec2 rootVelocity = root->_rb ? root->_rb->Velocity() : Vec2{};
  int nodes = 0, tnts = 0;
  // Each child branch breaks off as a free piece that keeps the tree's
  // motion; its _parent still names this body and reads absent once it is gone.
  for (size_t i = 0; i < _directChildren.size(); ++i) {
    Sticky* child = _directChildren[i].Get();
    if (!child) continue;
    auto [n, t] = child->RecursivelyUpdateRoot(child);
    nodes += n;
    tnts += t;
    child->GetObject()->SetParent(nullptr, true);
    child->torque = rootTorque;
    if (child->_rb) child->_rb->SetVelocity(rootVelocity);
    if (_isInChainReaction) child->MarkForChainReaction();
  }
  root->_numDescendents -= nodes;
  root->_numTNTs -= tnts;
  if (Sticky* parent = LiveParent()) {
    parent->RemoveChild(*this);
    if (_isInChainReaction) parent->MarkForChainReaction();
  }
  Object::Destroy(GetObject());
}

namespace {
struct BoomKind {
  const char* soundTemplate;
  const char* visualsBucket;
};
constexpr BoomKind BOOM_PLAYER{"Effects/BoomSoundPlayer", "EffectVisualsPlayer"};
constexpr BoomKind BOOM_TNT{"Effects/BoomSoundTNT", "EffectVisualsTNT"};
constexpr BoomKind BOOM_SHOT{"Effects/BoomSoundSticky", "EffectVisualsShot"};
constexpr BoomKind BOOM_STICKY{"Effects/BoomSoundSticky", "EffectVisualsSticky"};
}  // namespace

void Sticky::SpawnBoomFX(Vec3 boomPoint, TurretBullet* bullet) {
  const BoomKind* kind = &BOOM_STICKY;
  int n = 1;
  bool prependShot = false;
  if (_isPlayer) {
    kind = &BOOM_PLAYER;
    n = platform::Random::Range(MIN_PLAYER_BOOM_VISUALS, MAX_PLAYER_BOOM_VISUALS + 1);
  } else if (_isTNT) {
    kind = &BOOM_TNT;
    prependShot = bullet != nullptr;
    bool alone = !IsConnectedToPlayer() && !_parent && !HasChildren();
    if (alone && platform::Random::Value() <= LONE_TNT_NO_VISUALS_CHANCE) n = 0;
  } else if (bullet) {
    kind = &BOOM_SHOT;
  }
  Object::Instantiate(*platform::Resources::Require<platform::Template>(kind->soundTemplate), boomPoint,
                      platform::Quat::Identity());
  if (n == 0) return;
  Visuals::Spawn(boomPoint, kind->visualsBucket, n, prependShot);
  if (bullet && !_isPlayer && bullet->WasShotFromPlayer())
    Visuals::Spawn(boomPoint, NICE_VISUALS_BUCKET, _isTNT ? NICE_VISUALS_FOR_TNT : 1, false);
}

platform::Routine Sticky::MarkForChainReactionCo() {
  _isInChainReaction = true;
  co_await platform::WaitSeconds{CHAIN_REACTION_STEP_DELAY};
  DoTheBoom(GetObject()->Position(), nullptr);
}

void Sticky::MarkForChainReaction() { StartRoutine(MarkForChainReactionCo()); }

ZK_COMPONENT(Sticky, "Sticky");

}  // namespace zarnock
