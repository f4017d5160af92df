// Overlap queries: a circle or a box against the shapes in the world, after
// a Sync so that they see the game's latest changes (a flush point).
#include "platform/physics/PhysicsInternal.h"

namespace platform {

using namespace physics_detail;

// Appends the colliders it finds to `out` without clearing it and returns how many it added; with
// firstOnly it stops at the first.
int PhysicsWorld::Query(const OverlapShape& query, uint32_t layerMask, bool includeTriggers, bool firstOnly,
                        std::vector<Collider*>& out) {
  Sync();
  b2CircleShape circle;
  b2PolygonShape box;
  const b2Shape* shape;
  b2Transform xf(b2Vec2(query.centre.x, query.centre.y), b2Rot(0));
  if (query.kind == OverlapShape::Kind::Box) {
    // SetAsBox takes half extents, so a 4 by 2 box passes 2 and 1.
    box.SetAsBox(query.size.x / 2, query.size.y / 2);
    xf.q.Set(query.angleDegrees * DEG2RAD);
    shape = &box;
  } else {
    circle.m_p.SetZero();
    circle.m_radius = query.radius;
    shape = &circle;
  }
  struct Callback final : b2QueryCallback {
    const b2Shape& shape;
    const b2Transform& xf;
    uint32_t mask;
    bool triggers, firstOnly;
    std::vector<Collider*>& out;
    size_t start;
    Callback(const b2Shape& s, const b2Transform& x, uint32_t m, bool t, bool f, std::vector<Collider*>& o)
        : shape(s), xf(x), mask(m), triggers(t), firstOnly(f), out(o), start(o.size()) {}
    bool ReportFixture(b2Fixture* f) override {
      const ColliderRecord* r = OwnerOf(f);
      // Bit n of the mask admits layer n: mask 10 (binary 1010) lets layers 1 and 3 through.
      // Returning true tells Box2D to carry on with the next fixture.
      if (!r || !(mask >> r->layer & 1u) || (f->IsSensor() && !triggers)) return true;
      Collider* c = r->component;
      // A collider can own several fixtures but is listed once per query. The search begins at
      // `start`, so entries the caller already had in `out` do not hide a hit.
      if (std::find(out.begin() + static_cast<long>(start), out.end(), c) != out.end()) return true;
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        // QueryAABB compares bounding boxes only, so each candidate still needs this exact shape
        // test.
        if (b2TestOverlap(&shape, 0, f->GetShape(), child, xf, f->GetBody()->GetTransform())) {
          out.push_back(c);
          return !firstOnly;
        }
      }
      return true;
    }
  };
  Callback cb(*shape, xf, layerMask, includeTriggers, firstOnly, out);
  b2AABB aabb;
  shape->ComputeAABB(&aabb, xf, 0);
  _b2->world.QueryAABB(&cb, aabb);
  return static_cast<int>(out.size() - cb.start);
}

}  // namespace platform
