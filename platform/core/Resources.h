#pragma once
// Designer data under the content folder, loaded by resource path:
// "Content/Turret" is the file <content>/Content/Turret.json. Every file
// names its kind ("template", "scene", "sound", "mixer", "graph",
// "config", ...); an asset class T declares
//
//   static constexpr const char* KIND = "...";
//   static std::shared_ptr<T> FromJson(const Json& json, AssetContext& ctx);
//
// Loaded assets are cached per engine.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/Json.h"
#include "platform/core/Ref.h"

namespace platform {

/// Base of loaded designer data. Destroy() makes Refs to it read absent.
class Asset : public Lifetime {
 public:
  const std::string& Path() const { return _path; }
  void SetPath(std::string path) { _path = std::move(path); }
  void Destroy() { MarkDead(); }

 private:
  std::string _path;
};

/// Where an asset is being read from, for its error messages.
struct AssetContext {
  std::string path;  // resource path
  std::string file;  // file name shown in messages
  [[noreturn]] void Fail(const std::string& place, const std::string& what) const {
    throw ContentError(file, place, what);
  }
  /// Fails unless `j` is an object whose members all are in `allowed`.
  void CheckKeys(const Json& j, const std::string& place, std::initializer_list<const char*> allowed) const;
};

class Resources {
 public:
  using Factory = std::shared_ptr<Asset> (*)(const Json&, AssetContext&);

  /// The asset at `path`, or nullptr when there is no such file. Malformed
  /// content, or a file of another kind, throws ContentError.
  template <class T>
  static std::shared_ptr<T> Load(std::string_view path) {
    auto raw = LoadRaw(path, T::KIND, [](const Json& j, AssetContext& c) -> std::shared_ptr<Asset> {
      return T::FromJson(j, c);
    });
    return std::static_pointer_cast<T>(raw);
  }
  /// Like Load, but a missing file is a ContentError too.
  template <class T>
  static std::shared_ptr<T> Require(std::string_view path) {
    auto a = Load<T>(path);
    if (!a) throw ContentError(FileName(path), "", std::string("no ") + T::KIND + " at resource path \"" + std::string(path) + "\"");
    return a;
  }
  /// Reads a content file's JSON (no caching, no kind check); nullptr-like
  /// null JSON when missing.
  static Json ReadContentJson(std::string_view path, bool* found = nullptr);
  static bool Exists(std::string_view path);
  /// The file shown in messages for a resource path.
  static std::string FileName(std::string_view path);
  /// Absolute path of the content folder of the running engine.
  static const std::string& ContentDir();

 private:
  static std::shared_ptr<Asset> LoadRaw(std::string_view path, const char* kind, Factory factory);
};

/// The per-engine cache behind Resources.
struct ResourceCache {
  std::string contentDir;
  std::unordered_map<std::string, std::shared_ptr<Asset>> assets;
};

}  // namespace platform
