#pragma once
// Text textures for an SDL renderer. Each distinct (text, pixel height) is
// rendered once in white with SDL2_ttf and tinted at draw time; entries not
// drawn for a while are dropped. Fonts are opened once per pixel height.

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class SdlTextCache {
 public:
  static constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  /// Largest pixel height rendered natively; taller text is scaled up.
  static constexpr int MAX_PIXEL_HEIGHT = 256;
  /// Frames an unused entry is kept.
  static constexpr uint64_t KEEP_FRAMES = 180;

  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;  // texture size in pixels
    uint64_t lastUsed = 0;
  };

  explicit SdlTextCache(SDL_Renderer* renderer);
  ~SdlTextCache();
  SdlTextCache(const SdlTextCache&) = delete;
  SdlTextCache& operator=(const SdlTextCache&) = delete;

  /// The texture of `text` for a line height of `pixelHeight` (rounded and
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

  SDL_Renderer* _renderer;
  std::unordered_map<Key, Entry, Hash, Equal> _entries;
  std::unordered_map<int, TTF_Font*> _fonts;
  float _pointsPerPixel = 0;  // point size giving a line height of one pixel
  uint64_t _frame = 0;
  bool _ttfStarted = false;
  bool _fontMissing = false;
};

}  // namespace platform
