#pragma once
// The main menu's controller: mock press quotes on two lines, one per
// refresh, in an order shuffled once when the menu is created; and the
// operations of its buttons and animations. The buttons only fire animation
// triggers; the menu's animations call ActuallyPlay / ActuallyExit once
// their transition has played.

#include <array>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class GraphPlayer;
class Label;
}  // namespace platform

namespace zarnock {

class Menu : public platform::Component {
 public:
  struct TrashTalk {
    std::string_view quote;
    std::string_view attribution;
  };
  static constexpr size_t TRASH_TALK_COUNT = 13;
  static constexpr std::array<TrashTalk, TRASH_TALK_COUNT> TRASH_TALKS{{
      {"This game is trash", "-New York Times"},
      {"It's time to take out the trash", "-George the Garbage Man"},
      {"Don't buy this. Your money will go to waste", "-The Washington Post"},
      {"This isn't the time for trash talk", "-Brenick"},
      {"This thing's just a hunk-o'junk!", "-Daily Telegraph"},
      {"After playing Zarnock, I felt down in the dumps", "-Chicago Tribune"},
      {"An exhilarating journey, litter-alley", "-A Pun-dit"},
      {"I like to play this when I'm totally trashed", "-Corvane"},
      {"I feel like I'm throwing my life away", "-Suicide Squad"},
      {"I took this game and I threw it on the ground", "-The Lonely Island"},
      {"Break yourself upon my body", "-Ozruk"},
      {"Don't get too attached", "-The Guardian"},
      {"When I think of trash, I think of Plimsoft", "-Electronic Arts"},
  }};
  static constexpr std::string_view ATTRIBUTION_INDENT = "    ";
  static constexpr const char* PARAM_PLAY = "Play";
  static constexpr const char* PARAM_EXIT = "Exit";
  static constexpr const char* EXIT_SOUND = "player-boom";
  static constexpr const char* GAMEPLAY_SCENE = "Gameplay";

  static void Describe(platform::TypeBuilder<Menu>& t);

  void HandlePlayPressed();
  /// Does nothing: the SCORES button opens the board itself (ScoresPanel::Open).
  void HandleScoresPressed() {}
  /// Plays "player-boom", then fires "Exit"; an unregistered sound throws
  /// before the trigger is fired.
  void HandleExitPressed();
  /// Loads "Gameplay".
  void ActuallyPlay();
  /// Asks the engine to quit after this frame.
  void ActuallyExit();
  void FadeInMusic();
  void FadeOutMusic();
  /// Shows the next quote of the order (the first refresh after enabling
  /// shows position 1).
  void RefreshTrashTalk();

  /// Table indices in the order they are shown (fixed at creation).
  const std::vector<int>& TrashTalkOrder() const { return _trashTalkOrder; }

 protected:
  void OnCreated() override;
  void OnEnabled() override;

 private:
  platform::Ref<platform::Label> _trashTalkLine1;
  platform::Ref<platform::Label> _trashTalkLine2;
  platform::Ref<platform::GraphPlayer> _anim;
  std::vector<int> _trashTalkOrder;
  int _trashTalkI = 0;
};

}  // namespace zarnock
