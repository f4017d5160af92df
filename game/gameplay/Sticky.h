#pragma once
// A body that sticks to what it touches. Sticky bodies form trees: when two
// bodies of different trees touch, one tree is absorbed into the other and
// re-rooted at the touched node. The root alone carries the tree's motion
// (velocity and spin); every other node rides on its parent through the
// scene hierarchy. The ship's tree absorbs everything and is never absorbed.
//
// The tree itself is plain data (AttachmentTree.h); this component adapts
// it to the engine: it makes the attach decision on contact, keeps the scene
// hierarchy in the tree's shape, moves the pieces that break off, and fires
// onChildrenChanged once per change of a tree, on its root. Contacts with
// lethal trash and bullets go to the body's Explosive.

#include <vector>

#include "game/gameplay/GameSession.h"
#include "game/gameplay/AttachmentTree.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class SoundPlayer;
class Object;
class PhysicsBody;
}  // namespace platform

namespace zarnock {

class Explosive;

class Sticky : public platform::Component, public SessionMember {
 public:
  static constexpr float POST_DISCONNECTION_X_VELOCITY_STEP = 0.01f;
  static constexpr const char* STICK_VISUALS_BUCKET = "EffectVisualsThud";

  static void Describe(platform::TypeBuilder<Sticky>& t);

  /// The body a tree node stands for.
  static Sticky* Of(const AttachmentNode* node) { return node ? static_cast<Sticky*>(node->Owner()) : nullptr; }

  /// Fired once when this body explodes (by its Explosive).
  platform::Event onDestroyed;
  /// Fired on a tree's root once for every change of that tree (nodes
  /// absorbed, broken off or removed).
  platform::Event onChildrenChanged;
  /// Spin in degrees per physics step, added to the body's angle each step.
  float torque = 0;

  Sticky() : _node(this) {}

  /// The attach decision and the absorption for a contact with `other` at
  /// `point` (world, depth 0).
  void HandleStickyCollision(Sticky& other, platform::Vec3 point);
  /// Takes `other`'s tree into this body's tree, re-rooted at `other`, which
  /// becomes this body's child; the scene hierarchy follows. No decision, no
  /// effects, no change of motion.
  void Absorb(Sticky& other);
  /// This body leaves its tree; each child branch flies on as a tree of its
  /// own with the old root's velocity and spin. Returns the former children
  /// in order; `parent` receives the former parent, if any.
  std::vector<Sticky*> BreakOff(Sticky** parent = nullptr);
  /// A free body (not the ship) moving right loses 0.01 of horizontal speed.
  void UpdatePostDisconnectionVelocity();

  bool HasChildren() const { return _node.HasChildren(); }
  /// On a root: the nodes of its tree besides itself; 0 on other nodes.
  int NumDescendents() const { return _node.IsRoot() ? _node.TreeDescendants() : 0; }
  /// On a root: the TNT nodes of its tree besides itself; 0 on other nodes.
  int NumTNTs() const { return _node.IsRoot() ? _node.TreeTNTs() : 0; }
  /// In the ship's tree, or the ship itself.
  bool IsConnectedToPlayer() const;
  /// Attached to a parent, or broken off from a body that has not gone yet:
  /// a piece counts as free only once the body it broke from is destroyed.
  bool HasParent() const { return _node.Parent() || _brokenFrom; }

  int Id() const { return _id; }
  bool IsPlayer() const { return _isPlayer; }
  bool IsTNT() const { return _node.IsTNT(); }
  Sticky* Root() const { return Of(_node.Root()); }
  Sticky* Parent() const { return Of(_node.Parent()); }
  /// Direct children in the order they were attached.
  std::vector<Sticky*> DirectChildren() const;
  const AttachmentNode& Node() const { return _node; }
  platform::PhysicsBody* Body() const { return _rb; }
  Explosive* GetExplosive() const { return _explosive; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const platform::Contact& contact) override;
  /// A node whose object goes away while attached (not through an
  /// explosion, which breaks it off first) leaves its tree with everything
  /// below it.
  void OnDestroyed() override;

 private:
  /// The ship, or a body of the ship's tree.
  bool IsInShipTree() const;

  AttachmentNode _node;
  platform::Ref<platform::SoundPlayer> _stickSound;
  int _id = 0;
  bool _isPlayer = false;
  platform::PhysicsBody* _rb = nullptr;
  Explosive* _explosive = nullptr;
  /// The exploded body this piece broke off from, until it is gone.
  platform::Ref<platform::Object> _brokenFrom;
};

}  // namespace zarnock
