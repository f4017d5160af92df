// Box2D times every world step and every island it solves with b2Timer
// (b2World::GetProfile), which reads the system clock several times per
// island: with thousands of free bodies that was an eighth of a step. The
// engine reads no profile, so it gives b2Timer a body that reads no clock.
// The project's Box2D build (scripts/box2d.sh) makes the library's own
// definitions of these weak symbols, so these are the ones used;
// GetProfile() then reports zeros.

#include <box2d/b2_contact_manager.h>
#include <box2d/b2_timer.h>

// The engine is built on the project's own Box2D (scripts/box2d.sh), whose
// contact manager finds existing contacts in a pair set: the seeded games
// and the frame times of big clumps are measured with it.
#ifndef B2_CONTACT_PAIR_SET
#error "Box2D without the project's patches: configure with the project's CMake files (scripts/box2d.sh)"
#endif

b2Timer::b2Timer() {}

void b2Timer::Reset() {}

float b2Timer::GetMilliseconds() const { return 0.0f; }
