#include "game/gameplay/Sticky.h"

#include <cassert>

#include "game/gameplay/DeathTrash.h"
#include "game/gameplay/Explosive.h"
#include "game/gameplay/GameConfig.h"
#include "game/gameplay/Player.h"
#include "game/gameplay/TNT.h"
#include "game/gameplay/TurretBullet.h"
#include "game/gameplay/Visuals.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/HierarchyEdit.h"
#include "platform/core/Object.h"
#include "platform/physics/PhysicsBody.h"

namespace zarnock {

using platform::Object;
using platform::Vec2;
using platform::Vec3;

namespace {

/// Fires the changed tree's event on its root.
class TreeEvents : public AttachmentListener {
 public:
  void OnTreeChanged(AttachmentNode& root) override {
    if (Sticky* s = Sticky::Of(&root)) s->onChildrenChanged.Fire();
  }
};

}  // namespace

void Sticky::Describe(platform::TypeBuilder<Sticky>& t) { t.Field("_stickSound", &Sticky::_stickSound); }

void Sticky::OnCreated() {
  _isPlayer = GetObject()->Find<Player>() != nullptr;
  _rb = GetObject()->Find<platform::PhysicsBody>();
  _explosive = GetObject()->Find<Explosive>();
  _node.SetTNT(GetObject()->Find<TNT>() != nullptr);
  assert(_rb && "a Sticky needs a PhysicsBody on its object");
}

void Sticky::OnEnabled() {
  // A fresh single-node tree. The game never re-enables a body that is in a
  // tree; should it happen, the body leaves it cleanly.
  _node.BreakOff(nullptr);
  _brokenFrom = nullptr;
  _id = GameConfig::NewID();
}

bool Sticky::IsConnectedToPlayer() const {
  const Sticky* root = Root();
  return root && root->_isPlayer;
}

std::vector<Sticky*> Sticky::DirectChildren() const {
  std::vector<Sticky*> out;
  out.reserve(_node.Children().size());
  for (const AttachmentNode* c : _node.Children()) out.push_back(Of(c));
  return out;
}

void Sticky::OnPhysicsStep() {
  if (!_rb) return;
  UpdatePostDisconnectionVelocity();
  if (torque != 0) _rb->SetAngleDegrees(_rb->AngleDegrees() + torque);
}

void Sticky::UpdatePostDisconnectionVelocity() {
  if (_isPlayer || HasParent() || !_rb) return;
  Vec2 v = _rb->Velocity();
  if (v.x > 0) _rb->SetVelocity({v.x - POST_DISCONNECTION_X_VELOCITY_STEP, v.y});
}

void Sticky::OnContactBegin(const platform::Contact& contact) {
  if (!contact.otherObject) return;
  if (Sticky* other = contact.otherObject->Find<Sticky>()) {
    // Every contact between two bodies has a point; fall back to this body's
    // position rather than read an empty report.
    Vec3 point = contact.pointCount > 0 ? Vec3(contact.points[0], 0) : GetObject()->Position();
    HandleStickyCollision(*other, point);
    return;
  }
  if (!_explosive) return;
  if (IsInShipTree() && contact.otherObject->Find<DeathTrash>()) {
    _explosive->DestroyFromCollision(contact, nullptr);
    return;
  }
  auto* bullet = contact.otherObject->Find<TurretBullet>();
  if (bullet && bullet->Owner() != GetObject()) _explosive->DestroyFromCollision(contact, bullet);
}

void Sticky::HandleStickyCollision(Sticky& other, Vec3 point) {
  Sticky* rootA = Root();
  Sticky* rootB = other.Root();
  if (rootA == rootB || rootB->_isPlayer) return;
  // A body that exploded earlier in this step is gone at its end, and would
  // take whatever it absorbed now with it.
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
  Visuals::Spawn(Session(), point, STICK_VISUALS_BUCKET, 1, false);
  if (platform::SoundPlayer* sound = other._stickSound.Get(); sound && sound->IsActive()) sound->Play();
  if (rootB->_rb) rootB->_rb->SetVelocity({0, 0});
  rootB->torque = 0;
  Absorb(other);
}

void Sticky::Absorb(Sticky& other) {
  // Every node whose parent changed hangs from it in the scene too, in the
  // order of the walk: the touched node first, then up its old path. The
  // moves form one hierarchy edit, so each moved object's hooks run once;
  // the tree's event comes after.
  class Hierarchy : public AttachmentListener {
   public:
    std::vector<Sticky*> path;
    std::vector<platform::HierarchyEdit::Move> moves;
    void OnAttached(AttachmentNode& node) override { path.push_back(Of(&node)); }
    void OnTreeChanged(AttachmentNode& root) override {
      moves.clear();
      for (Sticky* s : path) {
        s->_brokenFrom = nullptr;
        moves.push_back({s->GetObject(), Of(s->_node.Parent())->GetObject()});
      }
      {
        platform::HierarchyEdit edit;
        edit.Apply(moves);
      }
      if (Sticky* r = Of(&root)) r->onChildrenChanged.Fire();
    }
  } hierarchy;
  _node.Absorb(other._node, &hierarchy);
}

std::vector<Sticky*> Sticky::BreakOff(Sticky** parent) {
  // Each piece keeps the tree's motion; it counts as attached until this
  // body is gone.
  class Pieces : public TreeEvents {
   public:
    Object* from = nullptr;
    float torque = 0;
    Vec2 velocity;
    std::vector<Sticky*> pieces;
    void OnBrokenOff(AttachmentNode& node) override {
      Sticky* piece = Of(&node);
      piece->GetObject()->SetParent(nullptr, true);
      piece->torque = torque;
      if (piece->_rb) piece->_rb->SetVelocity(velocity);
      piece->_brokenFrom = from;
      pieces.push_back(piece);
    }
  } listener;
  const Sticky* root = Root();
  listener.from = GetObject();
  listener.torque = root->torque;
  listener.velocity = root->_rb ? root->_rb->Velocity() : Vec2{};
  listener.pieces.reserve(_node.Children().size());
  if (parent) *parent = Parent();
  _node.BreakOff(&listener);
  return std::move(listener.pieces);
}

void Sticky::OnDestroyed() {
  TreeEvents events;
  _node.Remove(&events);
}

bool Sticky::IsInShipTree() const { return _isPlayer || IsConnectedToPlayer(); }

ZK_COMPONENT(Sticky, "Sticky");

}  // namespace zarnock
