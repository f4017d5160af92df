#pragma once
// What the physics world keeps for one PhysicsBody: its Box2D body, whether
// carrying and pending builds have touched it, and how its pose agrees with
// its object's. The world owns every record (PhysicsWorld::RecordOf); the
// component holds its designer fields and the number of its record, nothing
// else. Physics sources only.
//
// ---- Who moves a free body: the sync states ----------------------------------
//
// Three writers meet in a free body's pose: the game (moving or turning the
// object), the push (object -> body, before the step) and the write-back
// (body -> object, after it). Pushing a body whose pose is already right, or
// hearing of the write-back's own change as if the game had moved it, costs
// a frame in a large clump; missing a game move loses it. The state is two
// flags, `written` and `freshWrite` (the push clears both; a body rebuilt
// after a flagged write-back may hold both until then), and one verdict,
// `gameMoves`:
//
//   state            written freshWrite  meaning
//   In step          0       0           the push read the object last; the
//                                        object's watcher flags the game's
//                                        next change
//   Written, flagged 1       0           the write-back moved the object
//                                        unheard and flagged the body's slot:
//                                        the next push reads the object again
//   Written, fresh   0       1           the write-back moved the object and
//                                        composed it again: body and object
//                                        agree, nothing is flagged, the
//                                        watcher hears the game's next change
//
//   event (function)                 from          to            also
//   built (OnBuilt)                  any           freshWrite 0  poseKnown at the object's stamp
//   pushed (OnPushed)                any           In step       gameMoves = not written, or the
//                                                                object changed after the write
//   written back, parts below or     any           Written,      writeStamp = the object's stamp
//     the game moves it (OnWritten)                flagged
//   written back, alone and left     any           Written,      the slot stays unflagged
//     alone, poses agree (OnFresh)                 fresh
//   turned to the same bits          Written,      In step       the slot is flagged (the object
//     (TakeUnheardTurn)              fresh                       told nobody)
//   turned by the game (OnTurned)    any           (same)        poseKnown 0
//
// `gameMoves` is the push's verdict on the last step: the game changed the
// object after the write-back (or there was no write-back). Only a body the
// game leaves alone may go fresh, and only for such a body does the
// write-back trust `poseKnown`: the body's angle is the object's
// AngleDegrees() as of `poseStamp`, so a move by the write-back alone keeps
// the angle in agreement (bodies never turn by themselves).
//
// The angle cache (`angle`, `angleStamp`, `angleValid`) keeps the exact angle
// the game last set on a top-level object, so that repeated small turns add
// up without drifting through the object's rotation.
//
// Shapes that follow: when every shape on the body's object rides on this
// body with one scale and one layer (`shapesFollow`, `shapeScale`,
// `shapeLayer`), a move or turn leaves them be and the push compares the
// object's scale and layer with that pair instead (PhysicsWorld::Watch).

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Prefetch.h"
#include "platform/core/Ref.h"

namespace platform {

struct BodyHandle;
struct ColliderRecord;
class PhysicsBody;

struct BodyRecord {
  // What the passes over the bodies read in every step comes first, in
  // about one cache line (PhysicsWorld::WriteBack asks for it ahead).
  Object* object = nullptr;          // the component's object, for the turns
  BodyHandle* body = nullptr;        // own Box2D body while free
  float angle = 0;                   // exact angle last set, see angleStamp
  uint32_t angleStamp = 0;           // object stamp for which `angle` is valid
  bool angleValid = false;
  bool poseKnown = false;            // the body's angle is the object's at poseStamp
  bool written = false;              // see the sync states above
  bool gameMoves = false;
  bool freshWrite = false;
  bool shapesFollow = false;         // see PhysicsWorld::Watch::CheckShapesFollow
  uint32_t writeStamp = 0;           // object stamp after the last flagged write-back
  uint32_t poseStamp = 0;            // see poseKnown
  int index = -1;                    // slot in the world's list of free bodies
  int shapeLayer = 0;                // layer of the shapes on the object, while they follow
  Vec2 shapeScale{1, 1};             // scale the last shape on the object was built with

  // Builds and carrying.
  bool dirty = false;                // waiting in the world's pending builds
  bool massDirty = false;            // its mass is computed again at the end of the flush
  PhysicsBody* component = nullptr;  // nullptr: the record is free
  Ref<PhysicsBody> carrier;          // set while carried
  std::vector<ColliderRecord*> hosted;  // colliders whose fixtures are on `body`
  Vec2 pendingVelocity;              // applied when `body` is built

  /// Asks for the fields the passes over the bodies read, ahead of a pass.
  void PrefetchStepFields() const {
    Prefetch(&object);
    Prefetch(&shapeScale);
  }

  /// AngleDegrees of the body, given its object.
  float AngleOn(const Object& o) const {
    if (angleValid && !o.Parent() && o.TransformStamp() == angleStamp) return angle;
    return o.ZAngle();
  }

  // ---- The sync transitions (see the table above) ---------------------------
  void OnBuilt(uint32_t objectStamp) {
    poseStamp = objectStamp;
    poseKnown = true;
  }
  void OnSlotted() { freshWrite = false; }  // a new body: no write-back left it unflagged yet
  /// The push reads the object; returns whether a write-back left it
  /// flagged (then the shapes may need a look if the object changed since).
  bool OnPushed(uint32_t objectStamp) {
    const bool wasWritten = written;
    gameMoves = !written || objectStamp != writeStamp;
    freshWrite = false;
    written = false;
    return wasWritten;
  }
  void OnPoseRead(uint32_t objectStamp) {
    poseStamp = objectStamp;
    poseKnown = true;
  }
  void OnWritten(uint32_t objectStamp) {
    written = true;
    writeStamp = objectStamp;
  }
  void OnFresh() { freshWrite = true; }
  /// The game turned the body without changing its object's rotation to
  /// the bit: true when the slot must be flagged for the next push.
  bool TakeUnheardTurn() {
    if (!freshWrite) return false;
    freshWrite = false;
    return true;
  }
  void OnTurned() { poseKnown = false; }
};

}  // namespace platform
