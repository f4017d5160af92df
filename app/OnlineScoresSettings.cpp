// The online scores settings kept in the data folder, and the check of a
// server address (the client itself is OnlineScores.cpp, built into the
// executables: its transport differs between the desktop and the page).

#include <filesystem>

#include "OnlineScores.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"

namespace zarnock {

namespace {

constexpr const char* SETTINGS_FILE = "online-scores.json";
constexpr size_t MAX_SETTINGS_BYTES = 64 * 1024;

}  // namespace

bool ValidScoresServer(const std::string& url, std::string& why) {
  const bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
  if (!http && !https) {
    why = "the scores server is an address like http://127.0.0.1:8080";
    return false;
  }
  const std::string rest = url.substr(http ? 7 : 8);
  if (rest.empty() || rest.find_first_of("/?#@ ") != std::string::npos) {
    why = "the scores server is a host and port only, like http://127.0.0.1:8080";
    return false;
  }
  return true;
}

OnlineScoresSettings LoadOnlineScoresSettings(const std::string& dataDir) {
  OnlineScoresSettings s;
  std::string text;
  if (!platform::Files::ReadText(dataDir + "/" + SETTINGS_FILE, text, nullptr, MAX_SETTINGS_BYTES)) return s;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return s;
  auto str = [&](const char* key) { return j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : ""; };
  s.server = str("server");
  s.name = str("name");
  s.playerId = str("playerId");
  s.token = str("token");
  std::string why;
  if (!s.server.empty() && !ValidScoresServer(s.server, why)) s.server.clear();
  return s;
}

bool SaveOnlineScoresSettings(const std::string& dataDir, const OnlineScoresSettings& s) {
  nlohmann::ordered_json j = {{"server", s.server}, {"name", s.name}, {"playerId", s.playerId}, {"token", s.token}};
  const std::string path = dataDir + "/" + SETTINGS_FILE;
  if (!platform::Files::WriteAtomic(path, j.dump(1) + "\n")) return false;
  // The token is the player's password with the service.
  std::error_code ec;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  return true;
}

}  // namespace zarnock
