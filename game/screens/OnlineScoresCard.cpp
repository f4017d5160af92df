/*
 * Connects the card's two text fields to the installed online settings. Hooking gives each field a
 * validator, which can rewrite the text or refuse it with a reason, and a commit handler, which
 * stores the text or puts the stored value back. Opening hooks if needed, fills the fields, clears
 * the old message and only then shows the card. The settings are looked up at each use, so they
 * may be installed or replaced after hooking.
 */
#include "game/screens/OnlineScoresCard.h"

#include <string>

#include "game/gameplay/PlayerName.h"
#include "game/screens/OnlineSettings.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

namespace zarnock {

ZK_COMPONENT(OnlineScoresCard, "OnlineScoresCard");

namespace {
constexpr const char* NOT_HERE = "online scores cannot be set in this run";

// The card's line for a refused name: the service's rule, in fewer words.
std::string NameRefusal(const std::string& raw) {
  // The order of the tests picks the reason: all spaces first, then length, and what is left is
  // put down to its characters. For two spaces, "Ann" and a space, a is 2 and b is 4, so 3
  // characters are measured.
  const size_t a = raw.find_first_not_of(' '), b = raw.find_last_not_of(' ');
  if (a == std::string::npos) return "a name needs at least one character";
  if (platform::TextField::Length(raw.substr(a, b - a + 1)) > 16) return "a name is at most 16 characters";
  return "only letters, digits, spaces and .,'-_!?:()&#+";
}
}  // namespace

void OnlineScoresCard::Describe(platform::TypeBuilder<OnlineScoresCard>& t) {
  t.Field("_card", &OnlineScoresCard::_card);
  t.Field("_name", &OnlineScoresCard::_name);
  t.Field("_server", &OnlineScoresCard::_server);
  t.Field("_serverRow", &OnlineScoresCard::_serverRow);
  t.Field("_message", &OnlineScoresCard::_message);
  t.Operation("Open", &OnlineScoresCard::Open);
  t.Operation("Close", &OnlineScoresCard::Close);
}

void OnlineScoresCard::OnStarted() { Hook(); }

void OnlineScoresCard::Hook() {
  // OnStarted and Open both come here, whichever is first; the handlers are set once.
  if (_hooked) return;
  _hooked = true;
  if (platform::TextField* name = _name.Get()) {
    name->SetValidator([](std::string& text, std::string& why) {
      std::string clean = CleanPlayerName(text, why);
      if (clean.empty()) {
        why = NameRefusal(text);
        return false;
      }
      // Written back through the reference, so the caller gets the cleaned name.
      text = clean;
      return true;
    });
    CommitsTo(*name, &OnlineSettings::SetName, &OnlineSettings::Name);
  }
  if (platform::TextField* server = _server.Get()) {
    server->SetValidator([](std::string& text, std::string& why) {
      const OnlineSettings* s = OnlineSettings::Installed();
      if (!s) {
        why = NOT_HERE;
        return false;
      }
      if (s->CheckServer(text, why)) return true;
      // Replaces whatever reason CheckServer gave with an example of the expected form.
      why = "an address like http://127.0.0.1:8080";
      return false;
    });
    CommitsTo(*server, &OnlineSettings::SetServer, &OnlineSettings::Server);
  }
}

void OnlineScoresCard::CommitsTo(platform::TextField& field,
                                 bool (OnlineSettings::*set)(const std::string&, std::string&),
                                 std::string (OnlineSettings::*get)() const) {
  // The handler keeps this card and the field by address, so both have to outlive it.
  field.SetOnCommit([this, &field, set, get](const std::string& text) {
    OnlineSettings* s = OnlineSettings::Installed();
    // Preset for the case without settings, where no setter runs to give a reason of its own.
    std::string why = NOT_HERE;
    if (s && (s->*set)(text, why)) return;
    field.SetText(s ? (s->*get)() : "");
    Refused(why);
  });
}

void OnlineScoresCard::Refused(const std::string& why) {
  if (platform::Label* m = _message.Get()) m->SetText(why);
}

bool OnlineScoresCard::IsOpen() const {
  const platform::Object* c = _card.Get();
  return c && c->ActiveInTree();
}

void OnlineScoresCard::Open() {
  platform::Object* card = _card.Get();
  if (!card) return;
  Hook();
  const OnlineSettings* s = OnlineSettings::Installed();
  if (platform::TextField* name = _name.Get()) name->SetText(s ? s->Name() : "");
  if (platform::TextField* server = _server.Get()) server->SetText(s ? s->Server() : "");
  // Without settings the row still shows.
  if (platform::Object* row = _serverRow.Get()) row->SetActive(s ? s->ServerChosen() : true);
  Refused("");
  card->SetActive(true);
}

void OnlineScoresCard::Close() {
  if (platform::Object* card = _card.Get()) card->SetActive(false);
}

// Otherwise the card would keep its active flag and be open again when the panel returns.
void OnlineScoresCard::OnDisabled() { Close(); }

}  // namespace zarnock
