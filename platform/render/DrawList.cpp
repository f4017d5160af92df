/*
 * Records shapes and text as commands whose points and characters lie in shared buffers, then
 * sorts the commands for drawing. Commands refer to those buffers by offset, so neither sorting
 * nor a growing buffer breaks the link. The second half keeps the registered drawables in a list
 * where removal leaves a null hole to be closed later. Each drawable remembers its slot, and the
 * slot has to change whenever its entry moves.
 */
#include "platform/render/DrawList.h"

#include <algorithm>
#include <cassert>

namespace platform {

void DrawList::Clear() {
  _commands.clear();
  _points.clear();
  _text.clear();
  _sequence = 0;
  // The clip is reset as well, so one set for the previous contents doesn't carry over.
  _clip = {};
}

// Call this before appending the command's points, because `first` is taken from the current end
// of the buffer. The returned reference holds only until the next Push, which may move the
// commands.
DrawCommand& DrawList::Push(DrawCommand::Kind kind, DrawSpace space, int order, Color color) {
  DrawCommand& c = _commands.emplace_back();
  c.kind = kind;
  c.space = space;
  c.order = order;
  c.sequence = _sequence++;
  c.color = color;
  c.first = static_cast<uint32_t>(_points.size());
  // The clip is copied as it is now, so later changes don't affect this command; other spaces
  // ignore it.
  if (space == DrawSpace::Screen) c.clip = _clip;
  return c;
}

void DrawList::Polygon(std::span<const Vec2> points, Color fill, int order, DrawSpace space) {
  // Rejected before Push, so no command is left without its points.
  if (points.size() < 3) return;
  DrawCommand& c = Push(DrawCommand::Kind::Polygon, space, order, fill);
  _points.insert(_points.end(), points.begin(), points.end());
  c.count = static_cast<uint32_t>(points.size());
}

void DrawList::PolygonOutline(std::span<const Vec2> points, Color color, float width, int order, DrawSpace space) {
  // Two points are enough for a line. The negated test also turns away a NaN width.
  if (points.size() < 2 || !(width > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::PolygonOutline, space, order, color);
  _points.insert(_points.end(), points.begin(), points.end());
  c.count = static_cast<uint32_t>(points.size());
  c.width = width;
}

void DrawList::Circle(Vec2 centre, float radius, Color fill, int order, DrawSpace space) {
  if (!(radius > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::Circle, space, order, fill);
  _points.push_back(centre);
  c.count = 1;
  c.radius = radius;
}

void DrawList::CircleOutline(Vec2 centre, float radius, Color color, float width, int order, DrawSpace space) {
  if (!(radius > 0) || !(width > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::CircleOutline, space, order, color);
  _points.push_back(centre);
  c.count = 1;
  c.radius = radius;
  c.width = width;
}

void DrawList::RoundedRect(Rect rect, float cornerRadius, Color fill, int order, DrawSpace space) {
  if (!(rect.width > 0) || !(rect.height > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::RoundedRect, space, order, fill);
  c.rect = rect;
  // The radius stops at half the shorter side, where the corners meet: a 100 x 40 rectangle asked
  // for radius 30 gets 20.
  c.radius = Clamp(cornerRadius, 0, std::min(rect.width, rect.height) * 0.5f);
}

void DrawList::RoundedRectOutline(Rect rect, float cornerRadius, Color color, float width, int order, DrawSpace space) {
  if (!(rect.width > 0) || !(rect.height > 0) || !(width > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::RoundedRectOutline, space, order, color);
  c.rect = rect;
  c.radius = Clamp(cornerRadius, 0, std::min(rect.width, rect.height) * 0.5f);
  c.width = width;
}

void DrawList::Text(std::string_view text, Vec2 anchor, float size, Color color, TextAlign align, int order,
                    DrawSpace space) {
  if (text.empty() || !(size > 0)) return;
  DrawCommand& c = Push(DrawCommand::Kind::Text, space, order, color);
  _points.push_back(anchor);
  c.count = 1;
  c.size = size;
  c.align = align;
  // Taken before the append below: with 5 characters stored, a text of 3 gets first 5 and length
  // 3. The characters are copied, so the caller's string need not outlive the call.
  c.textFirst = static_cast<uint32_t>(_text.size());
  c.textLength = static_cast<uint32_t>(text.size());
  _text.append(text);
}

void DrawList::Sort() {
  // Sequences are unique, so an unstable sort on (space, order, sequence)
  // keeps submission order for ties without the buffer a stable sort needs.
  std::sort(_commands.begin(), _commands.end(), [](const DrawCommand& a, const DrawCommand& b) {
    if (a.space != b.space) return a.space < b.space;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
}

// ---- DrawRegistry --------------------------------------------------------------

namespace {

std::vector<Drawable*>& Registered() {
  static std::vector<Drawable*> list;
  return list;
}
// Number of null entries in Registered(); Count() relies on it being exact.
size_t g_holes = 0;

}  // namespace

// Unregisters on destruction so the list keeps no dangling pointer; does nothing if it was never
// added.
Drawable::~Drawable() { DrawRegistry::Remove(this); }

// Closes the holes removed drawables left, keeping registration order.
void DrawRegistry::CloseHoles() {
  auto& list = Registered();
  // `out` never passes the entry being read, so compacting in place loses nothing: [A, null, C]
  // becomes [A, C], and C's slot goes from 2 to 1.
  size_t out = 0;
  for (Drawable* d : list) {
    if (!d) continue;
    d->_registrySlot = out;
    list[out++] = d;
  }
  list.resize(out);
  g_holes = 0;
}

void DrawRegistry::Add(Drawable* d) {
  // Adding a registered drawable again changes nothing, so it holds a single slot.
  if (!d || d->_registrySlot != Drawable::NOT_REGISTERED) return;
  auto& list = Registered();
  // Drawing closes the holes each frame; a run that draws seldom (headless)
  // closes them here once they are half the list, so the list stays the
  // size of what is registered however many drawables come and go.
  if (g_holes >= MIN_HOLES_TO_CLOSE && g_holes * 2 >= list.size()) CloseHoles();
  // Read after the holes may have been closed, since that shortens the list.
  d->_registrySlot = list.size();
  list.push_back(d);
}

void DrawRegistry::Remove(Drawable* d) {
  if (!d || d->_registrySlot == Drawable::NOT_REGISTERED) return;
  auto& list = Registered();
  assert(d->_registrySlot < list.size() && list[d->_registrySlot] == d);
  // Tested again because assert vanishes in release builds; a wrong slot must not blank another
  // drawable's entry.
  if (d->_registrySlot < list.size() && list[d->_registrySlot] == d) {
    // Leave a hole: removal stays O(1) and All() closes the holes, keeping
    // registration order.
    list[d->_registrySlot] = nullptr;
    ++g_holes;
  }
  d->_registrySlot = Drawable::NOT_REGISTERED;
}

// Hands out the live list, not a copy: while a caller walks it, Remove turns entries null and Add
// may reallocate it.
const std::vector<Drawable*>& DrawRegistry::All() {
  auto& list = Registered();
  if (g_holes > 0) CloseHoles();
  return list;
}

size_t DrawRegistry::Count() { return Registered().size() - g_holes; }
// Counts the holes too, unlike Count().
size_t DrawRegistry::Capacity() { return Registered().size(); }

}  // namespace platform
