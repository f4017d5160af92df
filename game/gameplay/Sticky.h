#pragma once
// A body that sticks to what it touches. Sticky bodies form trees: when two
// bodies of different trees touch, one tree is absorbed into the other and
// re-rooted at the touched node. The root alone carries the tree's motion
// (velocity and spin); every other node rides on its parent through the
// scene hierarchy. The ship's tree absorbs everything and is never absorbed.
//
// Counters live on the root at the moment of each change: the ship's
// NumDescendents and NumTNTs always equal the nodes (and TNT nodes) of its
// tree besides itself.

#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class AudioSource;
class Rigidbody2D;
}  // namespace platform

namespace zarnock {

class TurretBullet;

class Sticky : public platform::Component {
 public:
  static constexpr float POST_DISCONNECTION_X_VELOCITY_STEP = 0.01f;
  static constexpr float CHAIN_REACTION_STEP_DELAY = 0.25f;
  static constexpr const char* STICK_VISUALS_BUCKET = "EffectVisualsThud";
  static constexpr const char* NICE_VISUALS_BUCKET = "EffectVisualsNice";
  /// The ship's explosion shows 2 to 4 visuals.
  static constexpr int MIN_PLAYER_BOOM_VISUALS = 2;
  static constexpr int MAX_PLAYER_BOOM_VISUALS = 4;
  /// A TNT alone in its tree shows no visuals this often.
  static constexpr float LONE_TNT_NO_VISUALS_CHANCE = 0.4f;
  static constexpr int NICE_VISUALS_FOR_TNT = 2;

  static void Describe(platform::TypeBuilder<Sticky>& t);

  /// Fired once when this body explodes.
  platform::Event onDestroyed;
  /// Fired on a tree's root whenever a node of that tree gains or loses
  /// children.
  platform::Event onChildrenChanged;
  /// Spin in degrees per physics step, added to the body's angle each step.
  float torque = 0;

  /// The attach decision and the absorption for a contact with `other` at
  /// `point` (world, depth 0).
  void HandleStickyCollision(Sticky& other, platform::Vec3 point);
  /// Attaches `child` under this node, then walks the rest of the child's
  /// old tree (children first, old parent last), re-rooting it at `child`.
  void ReTopo(std::unordered_set<const Sticky*>& visited, Sticky* child);
  void AddChild(Sticky& child);
  void RemoveChild(Sticky& child);
  /// Forgets every direct child (the children's own links stay as they are).
  void ClearChildren();
  /// Sets the root of this subtree; returns (nodes, TNT nodes) counted in it,
  /// this node included.
  std::pair<int, int> RecursivelyUpdateRoot(Sticky* newRoot);
  /// A free body (not the ship) moving right loses 0.01 of horizontal speed.
  void UpdatePostDisconnectionVelocity();

  /// Explodes this body at the first point of `contact`; `bullet` is the
  /// bullet that hit it, or nullptr.
  void DestroyFromCollision(const platform::Contact& contact, TurretBullet* bullet);
  /// The explosion, at most once per body: effects, onDestroyed, points for
  /// the player's bullet, the child branches breaking off as free pieces,
  /// and, in a chain reaction, the neighbours marked. The ship's object and
  /// tree stay; any other body's object is destroyed.
  void DoTheBoom(platform::Vec3 boomPoint, TurretBullet* bullet);
  /// The explosion's sound object and visuals, chosen by kind of body.
  void SpawnBoomFX(platform::Vec3 boomPoint, TurretBullet* bullet);
  /// The chain-reaction step: marks this body, waits 0.25 s of game time,
  /// then explodes it. To be started on this body.
  platform::Routine MarkForChainReactionCo();
  /// Starts this body's chain-reaction step on itself.
  void MarkForChainReaction();
  bool IsInChainReaction() const { return _isInChainReaction; }

  bool HasChildren() const { return !_directChildren.empty(); }
  int NumDescendents() const { return _numDescendents; }
  int NumTNTs() const { return _numTNTs; }
  /// In the ship's tree, or the ship itself.
  bool IsConnectedToPlayer() const;

  int Id() const { return _id; }
  bool IsPlayer() const { return _isPlayer; }
  bool IsTNT() const { return _isTNT; }
  Sticky* Root() const { return _root.Get(); }
  Sticky* Parent() const { return _parent.Get(); }
  /// Direct children in the order they were attached; entries read absent
  /// once their body is destroyed.
  const std::vector<platform::Ref<Sticky>>& DirectChildren() const { return _directChildren; }
  platform::Rigidbody2D* Body() const { return _rb; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const platform::Contact& contact) override;
  /// A node whose object goes away while still attached (not through an
  /// explosion, which detaches it first) leaves its tree: its parent drops
  /// it and the root's counters lose its whole subtree.
  void OnDestroyed() override;

 private:
  /// The ship, or a body of the ship's tree.
  bool IsInShipTree() const;
  /// `_parent`, or nullptr once the parent is going away: a body that has
  /// exploded is gone for its former children from the moment it broke them
  /// off, though its object lasts until the step's destruction point. Until
  /// then a piece exploding or being absorbed must not reach back into it.
  Sticky* LiveParent() const;

  platform::Ref<platform::AudioSource> _stickSound;
  int _id = 0;
  bool _isPlayer = false;
  bool _isTNT = false;
  platform::Rigidbody2D* _rb = nullptr;
  int _numDescendents = 0;
  int _numTNTs = 0;
  bool _isInChainReaction = false;
  platform::Ref<Sticky> _root;
  platform::Ref<Sticky> _parent;
  std::vector<platform::Ref<Sticky>> _directChildren;
  bool _destroyed = false;
};

}  // namespace zarnock
