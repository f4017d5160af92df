#pragma once
// The preferences store: integers, floats and strings by key, kept in
// "prefs.json" in the data folder and written on every change, safely (see
// StoreFile: atomic saves, the previous good copy "prefs.json.bak"). A file
// that cannot be read as a JSON object is reported and kept as
// "prefs.json.corrupt"; the store then takes the previous copy, else the
// values the damaged file still holds, else starts empty. A setter returns
// whether the change reached the file (a failed save is logged); the
// background setter changes the value at once and writes the file off the
// frame (see SaveQueue), in order with every other save.

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Json.h"

namespace platform {

class Prefs {
 public:
  static int Int(std::string_view key, int defaultValue = 0);
  static bool SetInt(std::string_view key, int value);
  /// Sets the value now and saves it off the frame; `done` hears on the frame
  /// thread, a frame or so later, whether it reached the file (a failure is
  /// logged and counted as any failed save).
  static void SetIntInBackground(std::string_view key, int value, std::function<void(bool saved)> done = {});
  static float Float(std::string_view key, float defaultValue = 0);
  static bool SetFloat(std::string_view key, float value);
  static std::string String(std::string_view key, std::string_view defaultValue = {});
  static bool SetString(std::string_view key, std::string_view value);
  static bool Has(std::string_view key);
  static void Remove(std::string_view key);
  static void Clear();
  /// Every value of the store as the game uses it now (a recovered store's
  /// too), as one JSON object.
  static const Json& Values();
  static constexpr const char* FILE_NAME = "prefs.json";

  /// Reads the text of a preferences file: true with its values when it is
  /// one (a JSON object; members of any value); false with the reason in
  /// `why` and, in `values`, whatever values a damaged text still holds.
  static bool ReadFile(const std::string& text, Json& values, std::string& why);
};

}  // namespace platform
