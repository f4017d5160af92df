#include "game/screens/OnlineBoards.h"

namespace zarnock {

namespace {
OnlineBoards* g_installed = nullptr;
}

OnlineBoards* OnlineBoards::Installed() { return g_installed; }
void OnlineBoards::Install(OnlineBoards* boards) { g_installed = boards; }

}  // namespace zarnock
