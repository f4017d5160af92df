// TextMetrics on SDL2_ttf, with the font and the point-size rule of the text
// cache that draws (SdlTextCache), so a measured width is the drawn width.

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/backends/sdl/SdlTextCache.h"
#include "platform/render/TextMetrics.h"

namespace platform {

namespace {

// Fonts by pixel height, open for the whole process: measuring happens on
// the main thread, and the font library stays started once it was needed.
class FontShelf {
 public:
  // At exit: the fonts and the library start of our own go with the shelf.
  ~FontShelf() {
    for (auto& [px, f] : _fonts)
      if (f) TTF_CloseFont(f);
    if (_state != State::Unknown && _ttfStarted) TTF_Quit();
  }
  TTF_Font* Get(int pixelHeight) {
    if (!Ready()) return nullptr;
    auto it = _fonts.find(pixelHeight);
    if (it != _fonts.end()) return it->second;
    const int points = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelHeight) * _pointsPerPixel)));
    TTF_Font* f = TTF_OpenFont(SdlTextCache::FONT_PATH, points);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    _fonts.emplace(pixelHeight, f);
    return f;
  }

 private:
  bool Ready() {
    if (_state == State::Unknown) {
      _state = State::Missing;
      // One start of our own (the library counts them), never stopped, so the
      // fonts stay valid however the text caches start and stop it.
      if (TTF_Init() != 0) return false;
      _ttfStarted = true;
      const int probe = 100;
      if (TTF_Font* f = TTF_OpenFont(SdlTextCache::FONT_PATH, probe)) {
        _pointsPerPixel = static_cast<float>(probe) / static_cast<float>(std::max(1, TTF_FontHeight(f)));
        TTF_CloseFont(f);
        _state = State::Ready;
      }
    }
    return _state == State::Ready;
  }

  enum class State { Unknown, Ready, Missing };
  State _state = State::Unknown;
  bool _ttfStarted = false;
  float _pointsPerPixel = 1;
  std::unordered_map<int, TTF_Font*> _fonts;
};

FontShelf& Shelf() {
  static FontShelf shelf;
  return shelf;
}

}  // namespace

float TextMetrics::Width(std::string_view text, float pixelHeight) {
  if (text.empty()) return 0;
  const int quantized = std::clamp(static_cast<int>(std::lround(pixelHeight)), 1, SdlTextCache::MAX_PIXEL_HEIGHT);
  TTF_Font* font = Shelf().Get(quantized);
  if (!font) return -1;
  int w = 0, h = 0;
  const std::string copy(text);
  if (TTF_SizeUTF8(font, copy.c_str(), &w, &h) != 0) return -1;
  // The painter scales text taller than the largest native height.
  return static_cast<float>(w) * std::max(1.0f, pixelHeight / static_cast<float>(quantized));
}

}  // namespace platform
