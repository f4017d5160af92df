#pragma once
// The best-scores board of the menu: the ten best games in a scroll view,
// and a Back button. It sits on an always-active object and shows or hides
// its `_panel` child; the menu's SCORES button opens it by name ("Open").
//
// Each game is a copy of the `_row` element (kept hidden in the content)
// whose child labels "Rank", "Score", "Multiplier", "Clump", "Time" and
// "Date" are filled in. The list cuts rows at its edges as they scroll
// (the UI kit clips a scroll view's content), and `_scrollHint` shows only
// when there are more rows than fit. Pointers drag the list and the wheel scrolls it
// (the scroll view itself); Up / Down (W / S) choose a row (scrolling by a
// row), and Escape or Backspace press Back (a KeyboardShortcut in the
// content).
//
// Choosing a game watches it (GameWatch): a tap or click on its row, or
// Enter / Space on the row chosen with the keys. The watch comes back to
// the board; what went wrong (no recording, a damaged one) is told in the
// line under the board.

#include <string>
#include <vector>

#include "game/gameplay/ScoresBoard.h"
#include "game/screens/OnlineBoards.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
class Label;
class Object;
class ScrollView;
}  // namespace platform

namespace zarnock {

class ScoresPanel : public platform::Component {
 public:
  /// Height of a row in canvas units.
  static constexpr float ROW_HEIGHT = 84;

  static void Describe(platform::TypeBuilder<ScoresPanel>& t);

  bool IsOpen() const;
  /// Reads the board and shows it from the top.
  void Open();
  void Close();
  /// The tabs (`_tabs`, shown while online scores are on): this device's
  /// board, or everyone's of today, this week or all time, the player's own
  /// entries marked.
  void ShowDevice();
  void ShowToday() { ShowOnline(OnlineBoards::Period::Day); }
  void ShowWeek() { ShowOnline(OnlineBoards::Period::Week); }
  void ShowAllTime() { ShowOnline(OnlineBoards::Period::All); }
  /// The board shown: -1 this device's, else an OnlineBoards::Period.
  int Tab() const { return _tab; }
  /// Rows shown (one per game on the board).
  int Rows() const { return _shown; }

  /// "1:05" for 65 seconds (whole seconds, rounded down).
  static std::string FormatTime(double seconds);
  /// Watches the game of a row (0 = the best).
  void Watch(int row);
  /// The row chosen with the keys, -1 for none.
  int Selected() const { return _selected; }
  /// A press and release closer than this (pixels) is a tap, not a drag.
  static constexpr float TAP_SLOP = 16;

 protected:
  void OnEnabled() override;
  void OnFrameUpdate() override;

 private:
  void Fill(const std::vector<BoardEntry>& board);
  void ShowOnline(OnlineBoards::Period period);
  void FillOnline(const OnlineBoards::Board& board);
  void SetStatus(const std::string& text);
  void MarkTab();
  /// Shows `_scrollHint` while the rows do not all fit the list.
  void ShowScrollHint();
  /// The row chosen with the keys is the warm one.
  void ShowSelection();
  platform::Object* RowAt(size_t index);
  /// The shown row under a screen point, or -1.
  int RowUnder(platform::Vec2 pixels) const;
  void HandleTaps();

  platform::Ref<platform::Object> _panel;
  platform::Ref<platform::ScrollView> _scroll;
  platform::Ref<platform::Object> _row;
  platform::Ref<platform::Object> _empty;
  platform::Ref<platform::Label> _best;
  platform::Ref<platform::Object> _scrollHint;
  platform::Ref<platform::Object> _tabs;
  platform::Ref<platform::Label> _dateHeader;
  std::vector<platform::Ref<platform::Object>> _rows;
  std::vector<std::string> _recordings;  // of the shown rows
  int _shown = 0;
  int _tab = -1;
  static inline int _lastTab = -1;  // the tab to come back to after a watch
  std::vector<std::string> _onlineGames;  // the game id of each online row
  std::string _fetching;                   // the online game being fetched to watch
  OnlineBoards::Board::State _shownState = OnlineBoards::Board::State::None;
  int _selected = -1;
  struct Press {
    int pointer;
    platform::Vec2 at;
    int row;
  };
  std::vector<Press> _presses;
};

}  // namespace zarnock
