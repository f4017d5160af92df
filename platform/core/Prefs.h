#pragma once
// The preferences store: integers, floats and strings by key, kept in
// "prefs.json" in the data folder and written atomically on every change.
// A file that cannot be read as a JSON object is reported, kept as
// "prefs.json.corrupt", and the store starts empty.

#include <string>
#include <string_view>

namespace platform {

class Prefs {
 public:
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetInt(std::string_view key, int value);
  static float GetFloat(std::string_view key, float defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static constexpr const char* FILE_NAME = "prefs.json";
};

}  // namespace platform
