#pragma once
// The game as a client of the online scores service (zarnock-scores): each
// finished game's recording is queued in the data folder and sent in the
// background; offline or on errors it waits there and is sent again later,
// with a growing pause between tries. No frame waits on the network: Submit
// hands the text to the client's own thread and returns.
//
// The data folder keeps, beside the queue ("scores-queue/"), the client's
// settings and account ("online-scores.json": the server's address, the
// display name, the anonymous player id and its token).

#include <memory>
#include <string>

#include "game/screens/OnlineBoards.h"
#include "game/screens/OnlineSettings.h"

namespace zarnock {

/// Also the boards the scores screen shows (OnlineBoards), read from the
/// same service.
class OnlineScores : public OnlineBoards {
 public:
  ~OnlineScores() override {
    if (Installed() == this) Install(nullptr);
  }
  /// Queues a finished game's recording to be sent.
  virtual void Submit(std::string recording) = 0;
  /// Waits at most `seconds` for the queue to be sent; true when it was.
  /// (For runs that end at once, like headless ones; never in a frame.)
  virtual bool Flush(double seconds) = 0;
  /// Once a frame, for clients driven by the page's frame loop (the
  /// browser's); it only starts what is due and never waits.
  virtual void Pump() {}
  /// A new display name, kept and sent to the service in the background.
  virtual void SetName(const std::string& name) = 0;
};

/// The stored settings, with `server` and `name` from the command line
/// where given ("off" as the server turns online scores off); saved when
/// changed. "" when the data folder cannot be read.
struct OnlineScoresSettings {
  std::string server;  // "http://host:port"; "" = off
  std::string name;    // the display name to send; "" = none chosen
  std::string playerId, token;
};
OnlineScoresSettings LoadOnlineScoresSettings(const std::string& dataDir);
bool SaveOnlineScoresSettings(const std::string& dataDir, const OnlineScoresSettings& s);

/// A client of `settings.server` for the data folder `dataDir`; nullptr when
/// online scores are off or this build has no network client. In the
/// browser an empty server means the page's own origin, when the page came
/// from a scores service (its files carry Server-Timing: zarnock-scores).
std::unique_ptr<OnlineScores> StartOnlineScores(const std::string& dataDir, const OnlineScoresSettings& settings);

/// The online scores of a run: the settings kept in the data folder and the
/// client for them (none while they are off). The settings card changes
/// them (OnlineSettings, installed with the boards while it lives): a new
/// name goes to the client, a new server starts a client for it.
class OnlineAccount final : public OnlineSettings {
 public:
  /// `serverChosen`: the player sets the server (not in the browser).
  OnlineAccount(std::string dataDir, OnlineScoresSettings settings, bool serverChosen);
  ~OnlineAccount() override;
  OnlineAccount(const OnlineAccount&) = delete;
  OnlineAccount& operator=(const OnlineAccount&) = delete;

  /// The client, or nullptr while online scores are off.
  OnlineScores* Client() const { return _client.get(); }
  void Submit(std::string recording) {
    if (_client) _client->Submit(std::move(recording));
  }
  /// True when nothing waits to be sent (or online scores are off).
  bool Flush(double seconds) { return !_client || _client->Flush(seconds); }
  void Pump() {
    if (_client) _client->Pump();
  }

  std::string Name() const override { return _s.name; }
  std::string Server() const override { return _s.server; }
  bool ServerChosen() const override { return _serverChosen; }
  bool CheckServer(std::string& server, std::string& why) const override;
  bool SetName(const std::string& name, std::string& why) override;
  bool SetServer(const std::string& server, std::string& why) override;

 private:
  void Restart();

  std::string _dataDir;
  OnlineScoresSettings _s;
  bool _serverChosen;
  std::unique_ptr<OnlineScores> _client;
};

/// Checks a server address: "http://host[:port]" or "https://..." with no
/// path. False with the reason in `why`.
bool ValidScoresServer(const std::string& url, std::string& why);

}  // namespace zarnock
