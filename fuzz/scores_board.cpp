// The scores board's stored text: any bytes read as a board (best first, at
// most ten games, every one within its ranges) or fail with a reason; a
// board read writes back to text that reads as the same board.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/gameplay/ScoresBoard.h"

using zarnock::BoardEntry;
using zarnock::ScoresBoard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<BoardEntry> board;
  std::string why, dropped;
  if (!ScoresBoard::FromJson(text, board, why, dropped)) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (board.size() > static_cast<size_t>(ScoresBoard::SIZE)) std::abort();
  for (size_t i = 1; i < board.size(); ++i)
    if (board[i].score > board[i - 1].score) std::abort();
  std::vector<BoardEntry> again;
  if (!ScoresBoard::FromJson(ScoresBoard::ToJson(board), again, why, dropped) || !dropped.empty()) std::abort();
  if (ScoresBoard::ToJson(again) != ScoresBoard::ToJson(board)) std::abort();
  return 0;
}
