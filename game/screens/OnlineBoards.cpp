/*
 * Holds the two process-wide pointers through which screens reach the online boards and settings;
 * both start null, and installing one does not take ownership.
 */
#include "game/screens/OnlineBoards.h"

#include "game/screens/OnlineSettings.h"

namespace zarnock {

namespace {
OnlineBoards* g_installed = nullptr;
OnlineSettings* g_settings = nullptr;
}  // namespace

OnlineBoards* OnlineBoards::Installed() { return g_installed; }
void OnlineBoards::Install(OnlineBoards* boards) { g_installed = boards; }

OnlineSettings* OnlineSettings::Installed() { return g_settings; }
void OnlineSettings::Install(OnlineSettings* settings) { g_settings = settings; }

}  // namespace zarnock
