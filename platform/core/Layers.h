#pragma once
// Layer names come from the physics settings (<content>/PhysicsSettings.json,
// member "layers": an array of up to 32 names, index = layer number).

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Layers {
 public:
  /// The layer number of a name, or -1 when unknown.
  static int NumberOf(std::string_view name);
  static std::string NameOf(int layer);
  static const std::vector<std::string>& Names();
  static constexpr int MAX_LAYERS = 32;
};

}  // namespace platform
