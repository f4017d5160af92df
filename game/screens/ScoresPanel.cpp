#include "game/screens/ScoresPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/gameplay/GameConfig.h"
#include "game/screens/BestScoreLabel.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UIRect.h"

namespace zarnock {

ZK_COMPONENT(ScoresPanel, "ScoresPanel");

using platform::Input;
using platform::Key;
using platform::Object;

namespace {

void SetText(Object* row, const char* child, std::string text) {
  Object* o = row->FindChild(child);
  platform::Label* label = o ? o->GetComponent<platform::Label>() : nullptr;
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
  t.Operation("Open", &ScoresPanel::Open);
  t.Operation("Close", &ScoresPanel::Close);
}

std::string ScoresPanel::FormatTime(double seconds) {
  const long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long>(std::floor(seconds)) : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  return text;
}

void ScoresPanel::OnEnabled() {
  if (Object* p = _panel.Get()) p->SetActive(false);
  if (Object* row = _row.Get()) row->SetActive(false);
}

bool ScoresPanel::IsOpen() const {
  const Object* p = _panel.Get();
  return p && p->ActiveInHierarchy();
}

void ScoresPanel::Open() {
  Object* p = _panel.Get();
  if (!p || IsOpen()) return;
  p->SetActive(true);
  Fill(ScoresBoard::Load());
}

void ScoresPanel::Close() {
  if (Object* p = _panel.Get()) p->SetActive(false);
}

Object* ScoresPanel::RowAt(size_t index) {
  while (_rows.size() <= index) {
    Object* prototype = _row.Get();
    if (!prototype) return nullptr;
    Object* row = Object::Instantiate(*prototype, prototype->Parent());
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
    if (auto* rect = row->GetComponent<platform::UIRect>()) rect->anchoredPosition = {0, -ROW_HEIGHT * static_cast<float>(i)};
    row->SetActive(true);
    ++_shown;
  }
  for (size_t i = static_cast<size_t>(_shown); i < _rows.size(); ++i)
    if (Object* row = _rows[i].Get()) row->SetActive(false);
  if (Object* empty = _empty.Get()) empty->SetActive(_shown == 0);
  if (platform::Label* best = _best.Get()) best->SetText(BestScoreLabel::TextFor(GameConfig::HighScore()));
  if (platform::ScrollView* scroll = _scroll.Get()) {
    if (platform::UIRect* content = scroll->Content()) content->sizeDelta.y = ROW_HEIGHT * static_cast<float>(_shown);
    scroll->SetVerticalNormalizedPosition(1);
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
  hint->SetActive(c[1].y - c[0].y > v[1].y - v[0].y + 0.5f);
}

void ScoresPanel::OnFrameUpdate() {
  if (!IsOpen()) return;
  platform::ScrollView* scroll = _scroll.Get();
  if (!scroll) return;
  // Content moving up shows the rows further down the board.
  if (Input::GetKeyDown(Key::Down) || Input::GetKeyDown(Key::S)) scroll->ScrollBy(ROW_HEIGHT);
  if (Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::W)) scroll->ScrollBy(-ROW_HEIGHT);
}

}  // namespace zarnock
