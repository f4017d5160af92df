/*
 * Looks up text pictures by text and pixel height, rendering a missing one on first request and
 * stamping each with the current frame number. EndFrame advances that number and, now and then,
 * frees entries whose stamp has grown old. The cache owns its textures, surfaces and fonts.
 */
#include "platform/backends/sdl/SdlTextCache.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {

SdlTextCache::SdlTextCache(SDL_Renderer* renderer) : _renderer(renderer) {
  if (TTF_Init() != 0) {
    Log::Error(std::string("text: cannot start the font library (") + TTF_GetError() + "); text is not drawn");
    _fontMissing = true;
    return;
  }
  _ttfStarted = true;
  // Measure once how the font's line height relates to its point size.
  const int probe = 100;
  TTF_Font* f = TTF_OpenFont(FONT_PATH, probe);
  if (!f) {
    Log::Error(std::string("text: no font at \"") + FONT_PATH + "\" (install fonts-dejavu-core); text is not drawn");
    _fontMissing = true;
    return;
  }
  // If the probe at 100 points has a line height of 125 pixels, the factor is 0.8, and a 20 pixel
  // line asks for 16 points.
  _pointsPerPixel = static_cast<float>(probe) / static_cast<float>(std::max(1, TTF_FontHeight(f)));
  TTF_CloseFont(f);
}

SdlTextCache::~SdlTextCache() {
  for (auto& [key, e] : _entries) Free(e);
  for (auto& [px, f] : _fonts) TTF_CloseFont(f);
  if (_ttfStarted) TTF_Quit();
}

void SdlTextCache::Free(Entry& e) {
  if (e.texture) SDL_DestroyTexture(e.texture);
  if (e.surface) SDL_FreeSurface(e.surface);
  e.texture = nullptr;
  e.surface = nullptr;
}

TTF_Font* SdlTextCache::Font(int pixelHeight) {
  auto it = _fonts.find(pixelHeight);
  if (it != _fonts.end()) return it->second;
  int points = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelHeight) * _pointsPerPixel)));
  TTF_Font* f = TTF_OpenFont(FONT_PATH, points);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  // A failed open is stored as null, so the file is not tried again for this height.
  _fonts.emplace(pixelHeight, f);
  return f;
}

const SdlTextCache::Entry* SdlTextCache::Get(std::string_view text, int pixelHeight) {
  if (_fontMissing || text.empty()) return nullptr;
  pixelHeight = std::clamp(pixelHeight, 1, MAX_PIXEL_HEIGHT);
  // The view key allows a lookup without building a string.
  auto it = _entries.find(KeyView{text, pixelHeight});
  if (it != _entries.end()) {
    it->second.lastUsed = _frame;
    return Ready(it->second) ? &it->second : nullptr;
  }
  Entry e;
  e.lastUsed = _frame;
  if (TTF_Font* font = Font(pixelHeight)) {
    // A string_view need not end in a zero byte, which SDL_ttf requires.
    std::string copy(text);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, copy.c_str(), SDL_Color{255, 255, 255, 255})) {
      e.width = s->w;
      e.height = s->h;
      if (_renderer) {
        e.texture = SDL_CreateTextureFromSurface(_renderer, s);
        if (e.texture) SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
      } else {
        e.surface = s->format->format == SDL_PIXELFORMAT_ARGB8888 ? s : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      }
      // The entry owns `s` only if it was kept unconverted; otherwise the pixels now live in a
      // texture or a converted copy.
      if (s != e.surface) SDL_FreeSurface(s);
    }
  }
  // Failures are cached too, so a bad string is not retried every frame.
  auto [pos, inserted] = _entries.emplace(Key{std::string(text), pixelHeight}, e);
  // The pointer survives later insertions, as unordered_map does not move its elements, but not
  // the entry's removal in EndFrame.
  return Ready(pos->second) ? &pos->second : nullptr;
}

void SdlTextCache::EndFrame() {
  ++_frame;
  // Sweeps once in 60 frames, so entries may outlive KEEP_FRAMES a little: one last used in frame
  // 100 stays at 240 (age 140) and goes at 300 (age 200).
  if (_frame % 60 != 0) return;
  for (auto it = _entries.begin(); it != _entries.end();) {
    if (_frame - it->second.lastUsed > KEEP_FRAMES) {
      Free(it->second);
      it = _entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform
