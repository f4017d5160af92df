/*
 * Turns a resource path into a JSON file under the running engine's content folder and that file
 * into a typed asset. A load looks in the engine's cache first, then reads the file, checks its
 * "kind", runs the factory and stores the result. A missing file gives a null result, while one
 * that is unreadable or of the wrong kind throws ContentError. Without a running engine, files are
 * read relative to "." and nothing is cached.
 */
#include "platform/core/Resources.h"

#include <cstdint>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Files.h"
#include "platform/core/OldTypeNames.h"

namespace platform {

namespace {
ResourceCache* Cache() {
  Engine* e = Engine::Current();
  return e ? &e->Cache() : nullptr;
}
std::string FullPath(std::string_view path) {
  ResourceCache* c = Cache();
  std::string dir = c ? c->contentDir : std::string(".");
  return dir + "/" + std::string(path) + ".json";
}
bool SafePath(std::string_view path) {
  // Resource paths are relative names inside the content folder.
  if (path.empty() || path.front() == '/') return false;
  // The test is on the text, so ".." is refused anywhere, even inside a name such as "a..b".
  return path.find("..") == std::string_view::npos && path.find('\\') == std::string_view::npos;
}
}  // namespace

void AssetContext::CheckKeys(const Json& j, const std::string& place, std::initializer_list<const char*> allowed) const {
  if (!j.is_object()) Fail(place, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool ok = false;
    for (const char* a : allowed) ok = ok || it.key() == a;
    if (ok) continue;
    // A key known under an older name still fails, but the message gives its present name.
    if (std::string_view now = NewAssetKey(it.key()); !now.empty())
      Fail(place + "/" + it.key(), "key \"" + it.key() + "\" is now called \"" + std::string(now) + "\"");
    Fail(place + "/" + it.key(), "unknown key \"" + it.key() + "\"");
  }
}

const std::string& Resources::ContentDir() {
  static const std::string none;
  ResourceCache* c = Cache();
  return c ? c->contentDir : none;
}

std::string Resources::FileName(std::string_view path) { return std::string(path) + ".json"; }

bool Resources::Exists(std::string_view path) {
  if (!SafePath(path)) return false;
  // With an error code passed in, a file system error reads as false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(FullPath(path), ec);
}

Json Resources::ReadContentJson(std::string_view path, bool* found) {
  if (found) *found = false;
  if (!SafePath(path)) return Json();
  // Only a regular file, never waited on (a FIFO, a device in its place).
  std::string text, why;
  Files::ReadError error = Files::ReadError::None;
  if (!Files::ReadText(FullPath(path), text, &why, SIZE_MAX, &error)) {
    // Only a missing file is quiet. Any other read error sets `found` before throwing, so a broken
    // file is not taken for an absent one.
    if (error == Files::ReadError::Missing) return Json();
    if (found) *found = true;
    throw ContentError(FileName(path), "", "cannot be read: " + why);
  }
  if (found) *found = true;
  return ParseJson(text, FileName(path));
}

std::shared_ptr<Asset> Resources::LoadRaw(std::string_view path, const char* kind, Factory factory) {
  ResourceCache* cache = Cache();
  // A lookup of a loaded asset (every spawn makes some) builds its key in a
  // buffer kept between calls; factories may load other assets meanwhile,
  // so the key is copied before any of them runs.
  thread_local std::string lookup;
  // The kind is part of the key: a path cached under one kind misses when asked for as another,
  // and so reaches the kind check below.
  lookup.assign(kind).append(":").append(path);
  if (cache) {
    auto it = cache->assets.find(lookup);
    if (it != cache->assets.end()) return it->second;
  }
  std::string key = lookup;
  bool found = false;
  Json j = ReadContentJson(path, &found);
  // Misses are not cached, so a file added later is found by the next load.
  if (!found) return nullptr;
  AssetContext ctx{std::string(path), FileName(path)};
  if (!j.is_object()) ctx.Fail("", "expected a JSON object");
  auto k = j.find("kind");
  if (k == j.end() || !k->is_string()) ctx.Fail("/kind", std::string("missing \"kind\" (expected \"") + kind + "\")");
  if (k->get<std::string>() != kind) {
    if (NewKindName(k->get<std::string>()) == kind)
      ctx.Fail("/kind", "kind \"" + k->get<std::string>() + "\" is now called \"" + kind + "\"");
    ctx.Fail("/kind", "is \"" + k->get<std::string>() + "\", expected \"" + kind + "\"");
  }
  // The asset enters the cache only after its factory returns. A factory that throws leaves no
  // entry, and factories must not load each other in a circle.
  std::shared_ptr<Asset> asset = factory(j, ctx);
  if (asset) asset->SetPath(std::string(path));
  if (cache) cache->assets[key] = asset;
  return asset;
}

}  // namespace platform
