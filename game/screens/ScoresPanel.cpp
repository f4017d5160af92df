/*
 * Fills one pool of row copies from either this device's board or an online one, and turns taps
 * and keys into requests to watch a game. Fill does the shared work; FillOnline converts online
 * entries for it, then writes ranks, names and the status line over the result. Online answers are
 * polled in the frame update, which does nothing while the panel is closed. `_shown` bounds the
 * valid rows, since the row pool and the recordings list keep their size when a shorter board
 * follows.
 */
#include "game/screens/ScoresPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/gameplay/GameConfig.h"
#include "game/screens/BestScoreLabel.h"
#include "game/screens/GameWatch.h"
#include "game/screens/KeyboardFocus.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIFacility.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

ZK_COMPONENT(ScoresPanel, "ScoresPanel");

using platform::Input;
using platform::Key;
using platform::Object;

namespace {

constexpr platform::Color SELECTED_TINT{1.0f, 0.82f, 0.35f, 1};

// A child or label that the row lacks is skipped, so a row layout may leave columns out.
void SetText(Object* row, const char* child, std::string text) {
  Object* o = row->FindChild(child);
  platform::Label* label = o ? o->Find<platform::Label>() : nullptr;
  if (label) label->SetText(std::move(text));
}

}  // namespace

void ScoresPanel::Describe(platform::TypeBuilder<ScoresPanel>& t) {
  t.Field("_panel", &ScoresPanel::_panel);
  t.Field("_scroll", &ScoresPanel::_scroll);
  t.Field("_row", &ScoresPanel::_row);
  t.Field("_empty", &ScoresPanel::_empty);
  t.Field("_best", &ScoresPanel::_best);
  t.Field("_scrollHint", &ScoresPanel::_scrollHint);
  t.Field("_tabs", &ScoresPanel::_tabs);
  t.Field("_dateHeader", &ScoresPanel::_dateHeader);
  t.Operation("Open", &ScoresPanel::Open);
  t.Operation("Close", &ScoresPanel::Close);
  t.Operation("ShowDevice", &ScoresPanel::ShowDevice);
  t.Operation("ShowToday", &ScoresPanel::ShowToday);
  t.Operation("ShowWeek", &ScoresPanel::ShowWeek);
  t.Operation("ShowAllTime", &ScoresPanel::ShowAllTime);
}

std::string ScoresPanel::FormatTime(double seconds) {
  // Negative, infinite and NaN times become 0 and show "0:00". There is no hours part: 3725.9
  // seconds gives 3725, shown as "62:05".
  const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

void ScoresPanel::OnEnabled() {
  if (Object* p = _panel.Get()) p->SetActive(false);
  if (Object* row = _row.Get()) row->SetActive(false);
  // Back from watching one of its games: the board again, on its tab.
  if (GameWatch::TakeBackToBoard()) {
    // Copied before Open, because Open shows the device board and that resets `_lastTab` to -1.
    const int tab = _lastTab;
    Open();
    if (tab >= 0 && OnlineBoards::Installed()) ShowOnline(static_cast<OnlineBoards::Period>(tab));
  }
}

bool ScoresPanel::IsOpen() const {
  const Object* p = _panel.Get();
  // Asks for the whole tree, so a panel under a hidden parent counts as closed.
  return p && p->ActiveInTree();
}

void ScoresPanel::Open() {
  Object* p = _panel.Get();
  if (!p || IsOpen()) return;
  p->SetActive(true);
  if (Object* tabs = _tabs.Get()) tabs->SetActive(OnlineBoards::Installed() != nullptr);
  _selected = -1;
  // Presses begun before the panel was shown must not end as taps on its rows.
  _presses.clear();
  ShowDevice();
}

// The chosen tab stands out from the others.
void ScoresPanel::MarkTab() {
  Object* tabs = _tabs.Get();
  if (!tabs) return;
  const auto& children = tabs->Children();
  for (size_t i = 0; i < children.size(); ++i)
    if (auto* image = children[i]->Find<platform::Image>())
      image->color = static_cast<int>(i) == _tab + 1 ? platform::Color(0.25f, 0.36f, 0.62f) : platform::Color(0.15f, 0.2f, 0.31f);
}

void ScoresPanel::ShowDevice() {
  _tab = _lastTab = -1;
  MarkTab();
  if (platform::Label* h = _dateHeader.Get()) h->SetText("DATE");
  Fill(ScoresBoard::Load());
}

void ScoresPanel::ShowOnline(OnlineBoards::Period period) {
  OnlineBoards* online = OnlineBoards::Installed();
  if (!online || !IsOpen()) return;
  _tab = _lastTab = static_cast<int>(period);
  MarkTab();
  if (platform::Label* h = _dateHeader.Get()) h->SetText("NAME");
  // The request goes out first, then whatever the board holds now is shown; the frame update fills
  // it again when the state changes.
  online->Request(period);
  FillOnline(online->Get(period));
}

void ScoresPanel::SetStatus(const std::string& text) {
  if (platform::Label* best = _best.Get()) best->SetText(text);
}

void ScoresPanel::FillOnline(const OnlineBoards::Board& board) {
  using State = OnlineBoards::Board::State;
  _shownState = board.state;
  std::vector<BoardEntry> rows;
  std::vector<const OnlineEntry*> online;
  _onlineGames.clear();
  for (const OnlineEntry& e : board.entries) {
    BoardEntry b;
    b.score = static_cast<int>(e.score);
    b.highestMultiplier = static_cast<int>(e.highestMultiplier);
    b.largestClump = static_cast<int>(e.largestClump);
    b.timeSurvived = e.timeSurvived;
    rows.push_back(b);
    // These pointers reach into `board.entries`, so they are good only while `board` lives and
    // must not be kept past this call.
    online.push_back(&e);
    _onlineGames.push_back(e.gameId);
  }
  // Fill has to run first: it writes ranks by position, dates, the empty notice and the best
  // score, and the lines below replace them.
  Fill(rows);
  // Their own ranks and names; the player's entries say so.
  const OnlineEntry* mine = nullptr;
  // Fill may stop early when it has no row to copy, so both sizes limit the loop.
  for (size_t i = 0; i < online.size() && i < _rows.size(); ++i) {
    Object* row = _rows[i].Get();
    if (!row) continue;
    const OnlineEntry& e = *online[i];
    if (e.mine && !mine) mine = &e;
    SetText(row, "Rank", (e.mine ? "> " : "") + std::to_string(e.rank));
    std::string name = e.name.empty() ? "(no name)" : e.name;
    SetText(row, "Date", e.mine ? "YOU: " + name : name);
  }
  // "No games yet" only once the board has answered so.
  if (Object* empty = _empty.Get()) empty->SetActive(_shown == 0 && board.state == State::Ready);
  const char* of = _tab == 0 ? "TODAY" : _tab == 1 ? "THIS WEEK" : "ALL TIME";
  // Loading is told only while there is nothing to show; entries already held stay up under the
  // normal heading.
  if (board.state == State::Loading && board.entries.empty()) SetStatus(std::string("EVERYONE ") + of + ": LOADING...");
  else if (board.state == State::Failed) SetStatus("THE SCORES SERVER DOES NOT ANSWER");
  else if (mine) SetStatus(std::string("EVERYONE ") + of + ": YOU ARE #" + std::to_string(mine->rank));
  else SetStatus(std::string("EVERYONE ") + of);
}

void ScoresPanel::Watch(int row) {
  if (row < 0 || row >= _shown) return;
  _selected = row;
  // `_tab` decides where the game comes from: a device row has its recording id at the same index,
  // while an online row has only a game id.
  if (_tab < 0) return GameWatch::Request(_recordings[static_cast<size_t>(row)]);
  // Everyone's games are fetched from the service first, then watched the same way.
  OnlineBoards* online = OnlineBoards::Installed();
  if (!online || static_cast<size_t>(row) >= _onlineGames.size()) return;
  _fetching = _onlineGames[static_cast<size_t>(row)];
  online->FetchRecording(_fetching);
  SetStatus("FETCHING THE GAME...");
}

int ScoresPanel::RowUnder(platform::Vec2 pixels) const {
  const platform::ScrollView* scroll = _scroll.Get();
  const platform::UIRect* viewport = scroll ? scroll->Viewport() : nullptr;
  auto inside = [&](const platform::UIRect& rect) {
    platform::Vec3 c[4];
    rect.GetWorldCorners(c);
    // Corner 0 is taken as the lowest x and y and corner 2 as the highest; points on the edges
    // count as inside.
    return pixels.x >= c[0].x && pixels.x <= c[2].x && pixels.y >= c[0].y && pixels.y <= c[2].y;
  };
  // The list's rows are under the pointer only where the list shows them,
  // and only when nothing lies on top of the list there.
  if (!viewport || !inside(*viewport)) return -1;
  platform::UIFacility* ui = platform::UIFacility::Current();
  bool onList = false;
  // The hit object is usually deep inside the list, so its parents are walked until the list's own
  // object turns up.
  for (const Object* o = ui ? ui->HitTest(pixels) : nullptr; o && !onList; o = o->Parent()) onList = o == scroll->GetObject();
  if (!onList) return -1;
  for (int i = 0; i < _shown; ++i) {
    const Object* row = _rows[static_cast<size_t>(i)].Get();
    const platform::UIRect* rect = row ? row->Find<platform::UIRect>() : nullptr;
    if (rect && inside(*rect)) return i;
  }
  return -1;
}

void ScoresPanel::HandleTaps() {
  for (const platform::Pointer& p : Input::Pointers()) {
    if (p.pressedThisFrame) {
      // A pointer id has at most one open press, so one whose release was missed is replaced here.
      std::erase_if(_presses, [&](const Press& q) { return q.pointer == p.id; });
      _presses.push_back({p.id, p.position, RowUnder(p.position)});
    }
    if (!p.releasedThisFrame) continue;
    auto it = std::find_if(_presses.begin(), _presses.end(), [&](const Press& q) { return q.pointer == p.id; });
    if (it == _presses.end()) continue;
    const Press press = *it;
    _presses.erase(it);
    // The row is looked up again at release, since the list may have scrolled under a pointer that
    // hardly moved.
    if (press.row >= 0 && (p.position - press.at).Length() <= TAP_SLOP && RowUnder(p.position) == press.row) Watch(press.row);
  }
}

void ScoresPanel::Close() {
  if (Object* p = _panel.Get()) p->SetActive(false);
}

Object* ScoresPanel::RowAt(size_t index) {
  // Makes copies until the index exists and keeps them for later boards. Null means there is no
  // prototype to copy.
  while (_rows.size() <= index) {
    Object* prototype = _row.Get();
    if (!prototype) return nullptr;
    Object* row = Object::CreateFrom(*prototype, prototype->Parent());
    row->SetName("Row" + std::to_string(_rows.size() + 1));
    _rows.emplace_back(row);
  }
  return _rows[index].Get();
}

void ScoresPanel::Fill(const std::vector<BoardEntry>& board) {
  _shown = 0;
  for (size_t i = 0; i < board.size(); ++i) {
    Object* row = RowAt(i);
    if (!row) {
      platform::Log::Error("ScoresPanel on \"" + GetObject()->Name() + "\" has no row to copy (_row)");
      break;
    }
    const BoardEntry& e = board[i];
    SetText(row, "Rank", std::to_string(i + 1));
    SetText(row, "Score", std::to_string(e.score));
    SetText(row, "Multiplier", std::string("x").append(std::to_string(e.highestMultiplier)));
    SetText(row, "Clump", std::to_string(e.largestClump));
    SetText(row, "Time", FormatTime(e.timeSurvived));
    SetText(row, "Date", e.date);
    // The list only grows; ids beyond `_shown` may belong to an earlier board and are kept out by
    // the check in Watch.
    if (_recordings.size() <= i) _recordings.resize(i + 1);
    _recordings[i] = e.recording;
    // Rows hang downwards from the top: row index 2 sits at -168. Ten rows give a content height
    // of 840.
    if (auto* rect = row->Find<platform::UIRect>()) rect->anchorOffset = {0, -ROW_HEIGHT * static_cast<float>(i)};
    row->SetActive(true);
    ++_shown;
  }
  for (size_t i = static_cast<size_t>(_shown); i < _rows.size(); ++i)
    if (Object* row = _rows[i].Get()) row->SetActive(false);
  if (Object* empty = _empty.Get()) empty->SetActive(_shown == 0);
  if (platform::Label* best = _best.Get()) best->SetText(BestScoreLabel::TextFor(GameConfig::HighScore()));
  if (platform::ScrollView* scroll = _scroll.Get()) {
    if (platform::UIRect* content = scroll->Content()) content->sizeExtra.y = ROW_HEIGHT * static_cast<float>(_shown);
    scroll->SetScrollFraction(1);
  }
  ShowScrollHint();
}

void ScoresPanel::ShowScrollHint() {
  platform::Object* hint = _scrollHint.Get();
  const platform::ScrollView* scroll = _scroll.Get();
  const platform::UIRect* viewport = scroll ? scroll->Viewport() : nullptr;
  const platform::UIRect* content = scroll ? scroll->Content() : nullptr;
  if (!hint || !viewport || !content) return;
  platform::Vec3 v[4], c[4];
  viewport->GetWorldCorners(v);
  content->GetWorldCorners(c);
  // The half unit of slack keeps rounding from showing the hint when the rows just fit.
  hint->SetActive(c[1].y - c[0].y > v[1].y - v[0].y + 0.5f);
}

void ScoresPanel::ShowSelection() {
  for (int i = 0; i < _shown; ++i) {
    Object* row = _rows[static_cast<size_t>(i)].Get();
    if (!row) continue;
    const platform::Color tint = i == _selected ? SELECTED_TINT : platform::Color{1, 1, 1, 1};
    // Alpha is left as it is, so cells the layout draws fainter stay so.
    for (Object* cell : row->Children())
      if (auto* label = cell->Find<platform::Label>()) label->tint = {tint.r, tint.g, tint.b, label->tint.a};
  }
}

void ScoresPanel::OnFrameUpdate() {
  if (!IsOpen()) return;
  // An online board's answer, or a game fetched to watch, arrives on a later frame.
  if (OnlineBoards* online = OnlineBoards::Installed(); online && !_fetching.empty()) {
    switch (online->Fetched(_fetching)) {
      case OnlineBoards::Fetch::Ready:
        // The exchange empties `_fetching` as it hands the id over, so the watch is requested once
        // and not on each frame.
        GameWatch::Request(OnlineBoards::LocalRecordingId(std::exchange(_fetching, "")));
        break;
      case OnlineBoards::Fetch::Loading: break;
      default:
        _fetching.clear();
        SetStatus("THE GAME COULD NOT BE FETCHED");
    }
  }
  if (_tab >= 0) {
    if (OnlineBoards* online = OnlineBoards::Installed()) {
      OnlineBoards::Board board = online->Get(static_cast<OnlineBoards::Period>(_tab));
      // Filling scrolls back to the top, so doing it on each frame would make the list impossible
      // to scroll.
      if (board.state != _shownState) FillOnline(board);
    }
  }
  // Taken after the board is refilled, since both write to the same line and the message has to
  // win.
  if (std::string told = GameWatch::TakeMessage(); !told.empty())
    if (platform::Label* best = _best.Get()) best->SetText(std::move(told));
  platform::ScrollView* scroll = _scroll.Get();
  if (!scroll) return;
  // Content moving up shows the rows further down the board.
  if ((Input::KeyPressed(Key::Down) || Input::KeyPressed(Key::S)) && _shown > 0) {
    // The first press chooses row 0 without scrolling, as the board opens at the top; later
    // presses move the list along with the choice.
    if (_selected >= 0) scroll->ScrollBy(ROW_HEIGHT);
    _selected = std::min(_selected + 1, _shown - 1);
  }
  if ((Input::KeyPressed(Key::Up) || Input::KeyPressed(Key::W)) && _shown > 0) {
    scroll->ScrollBy(-ROW_HEIGHT);
    _selected = std::max(_selected - 1, 0);
  }
  // With no row chosen this watches the best game. On an empty board Watch refuses row 0.
  if ((Input::KeyPressed(Key::Enter) || Input::KeyPressed(Key::Space)) && !KeyboardFocus::Showing())
    Watch(std::max(_selected, 0));
  HandleTaps();
  // Comes last so that a row chosen by key or tap is tinted in the same frame.
  ShowSelection();
}

}  // namespace zarnock
