#pragma once
// The settings' ONLINE card: the display name shown on the online boards
// and, where the player chooses it, the scores service's address ("" turns
// online scores off). It sits on the settings panel (added when the panel
// first opens) with the ONLINE button that opens it; BACK (or Escape)
// closes it. What is typed is checked as it is committed: a refused name or
// address stays in its field with the reason under it and is not kept.
// What is accepted goes to the installed OnlineSettings.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Label;
class Object;
class TextField;
}  // namespace platform

namespace zarnock {

class OnlineSettings;

class OnlineScoresCard : public platform::Component {
 public:
  static void Describe(platform::TypeBuilder<OnlineScoresCard>& t);

  void Open();
  void Close();
  bool IsOpen() const;

 protected:
  void OnStarted() override;
  void OnDisabled() override;

 private:
  void Hook();
  void Refused(const std::string& why);
  // A committed text goes to the settings through `set`; refused, the field
  // shows the stored value again (from `get`) and the card says why.
  void CommitsTo(platform::TextField& field, bool (OnlineSettings::*set)(const std::string&, std::string&),
                 std::string (OnlineSettings::*get)() const);

  platform::Ref<platform::Object> _card;
  platform::Ref<platform::TextField> _name;
  platform::Ref<platform::TextField> _server;
  platform::Ref<platform::Object> _serverRow;
  platform::Ref<platform::Label> _message;
  bool _hooked = false;
};

}  // namespace zarnock
