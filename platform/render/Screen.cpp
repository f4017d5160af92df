/*
 * Keeps one process-wide drawing size and full-screen flag; SetSize raises each side to at least
 * 1, so Aspect never divides by zero, and SetFullScreen merely stores the request.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace platform {

namespace {
int g_width = Screen::DEFAULT_WIDTH;
int g_height = Screen::DEFAULT_HEIGHT;
bool g_fullScreen = false;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }

void Screen::SetSize(int width, int height) {
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

bool Screen::FullScreen() { return g_fullScreen; }
void Screen::SetFullScreen(bool on) { g_fullScreen = on; }

}  // namespace platform
