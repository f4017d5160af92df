// Box2D times every world step and every island it solves with b2Timer
// (b2World::GetProfile), which reads the system clock several times per
// island: with thousands of free bodies that was an eighth of a step. The
// engine reads no profile, so it gives b2Timer a body that reads no clock.
// Box2D calls these through the dynamic symbol table (shared library) or
// resolves them here first (static library), so the library's own
// definitions are never used; GetProfile() then reports zeros.

#include <box2d/b2_timer.h>

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
