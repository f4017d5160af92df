#pragma once
// Text pictures for an SDL renderer (textures) or, without a renderer, for
// the software renderer (ARGB8888 surfaces). Each distinct (text, pixel
// height) is rendered once in white with SDL2_ttf and tinted at draw time;
// entries not drawn for a while are dropped. Fonts are opened once per pixel
// height.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/render/ShapeMesh.h"

namespace platform {

class SdlTextCache {
 public:
  static constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  /// Largest pixel height rendered natively; taller text is scaled up.
  static constexpr int MAX_PIXEL_HEIGHT = ShapeMesh::MAX_TEXT_PIXELS;
  /// Frames an unused entry is kept.
  static constexpr uint64_t KEEP_FRAMES = 180;

  struct Entry {
    SDL_Texture* texture = nullptr;  // with a renderer
    SDL_Surface* surface = nullptr;  // without one: white, coverage in alpha
    int width = 0, height = 0;       // picture size in pixels
    uint64_t lastUsed = 0;
    // Where a painter's texture atlas holds the surface (its bookkeeping:
    // valid while the atlas is at this generation; 0 is none).
    mutable uint32_t atlasGeneration = 0;
    mutable int atlasX = 0, atlasY = 0;
  };

  /// With a null renderer, entries hold surfaces instead of textures.
  explicit SdlTextCache(SDL_Renderer* renderer);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  /// The picture of `text` for a line height of `pixelHeight` (rounded and
  /// clamped), or nullptr when there is no font or the text cannot render.
  const Entry* Get(std::string_view text, int pixelHeight);
  /// Drops entries unused for KEEP_FRAMES; call once per frame.
  void EndFrame();
  size_t Size() const { return _entries.size(); }

 private:
  struct Key {
    std::string text;
    int pixels;
  };
  struct KeyView {
    std::string_view text;
    int pixels;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const {
      return std::hash<std::string_view>{}(k.text) ^ (static_cast<size_t>(k.pixels) * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const Key& k) const { return (*this)(KeyView{k.text, k.pixels}); }
  };
  struct Equal {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.text, k.pixels}; }
    static KeyView View(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      KeyView x = View(a), y = View(b);
      return x.pixels == y.pixels && x.text == y.text;
    }
  };

  TTF_Font* Font(int pixelHeight);
  static void Free(Entry& e);
  static bool Ready(const Entry& e) { return e.texture || e.surface; }

  SDL_Renderer* _renderer;
  std::unordered_map<Key, Entry, Hash, Equal> _entries;
  std::unordered_map<int, TTF_Font*> _fonts;
  float _pointsPerPixel = 0;  // point size giving a line height of one pixel
  uint64_t _frame = 0;
  bool _ttfStarted = false;
  bool _fontMissing = false;
};

}  // namespace platform
