#pragma once
// The online scores settings as the settings card edits them: the display
// name and, where the player chooses it, the service's address. The
// application installs the implementation: it keeps them in the data folder
// and tells its client (a new name reaches the service in the background).
// Without one (a run with no data folder, tests) the card can check what is
// typed but keep nothing.

#include <string>

namespace zarnock {

class OnlineSettings {
 public:
  virtual ~OnlineSettings() = default;
  virtual std::string Name() const = 0;
  /// The service's address; "" = online scores off.
  virtual std::string Server() const = 0;
  /// Whether the player sets the address (in the browser it is the page's own origin).
  virtual bool ServerChosen() const = 0;
  /// Checks an address ("" turns online scores off) and cleans it; false with the reason.
  virtual bool CheckServer(std::string& server, std::string& why) const = 0;
  /// Keep a checked name or address; false with the reason when it cannot be kept.
  virtual bool SetName(const std::string& name, std::string& why) = 0;
  virtual bool SetServer(const std::string& server, std::string& why) = 0;

  /// The installed implementation, or nullptr.
  static OnlineSettings* Installed();
  static void Install(OnlineSettings* settings);
};

}  // namespace zarnock
