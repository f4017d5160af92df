// The SDL2 and SDL2_ttf functions the SDL backends call, loaded on first
// use: the game links neither library, so a run that never opens a window,
// plays sound or draws text with them (every headless run) starts without
// them and the fifty-odd libraries they pull in. Each function here finds
// the library's own on its first call and forwards to it; when the library
// cannot be loaded it fails as SDL reports a failure (a null handle, -1, or
// nothing), and SDL_GetError says why. Quitting and SDL_WasInit never load
// a library that was not loaded.
//
// The list is the functions the backends use: a backend calling another one
// fails to link until it is added here.

#if !defined(__EMSCRIPTEN__)

#include <SDL.h>
#include <SDL_ttf.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

// One shared library, opened at most once. The once_flag holds the opening to a single time across
// threads, and the handle is atomic because SdlIfLoaded and TtfIfLoaded read it without passing
// through that flag.
struct Library {
  const char* soname;
  std::once_flag once;
  std::atomic<void*> handle{nullptr};
};

// Built in place, since a once_flag and an atomic cannot be copied.
Library g_sdl{"libSDL2-2.0.so.0", {}, {nullptr}};
Library g_ttf{"libSDL2_ttf-2.0.so.0", {}, {nullptr}};
// Guards g_error, which the loads of the two libraries can write at the same time, as each has its
// own once_flag.
std::mutex g_errorLock;
std::string g_error;

// Opens the library on the first call and returns the same handle, or the same null, from then on.
// Threads that arrive during the first opening wait in call_once until it is done. A failed
// opening is not tried again, and no code here closes a handle, so function pointers taken from it
// stay valid.
void* Load(Library& lib) {
  std::call_once(lib.once, [&lib] {
    // RTLD_NOW resolves the library's symbols during dlopen, so a missing dependency shows up here
    // as a null handle and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of
    // the lookup of libraries loaded afterwards.
    lib.handle = ::dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib.handle.load()) {
      // dlerror hands out its message once and may return null, hence the read right after dlopen
      // and the test before the text is appended.
      const char* why = ::dlerror();
      std::lock_guard guard(g_errorLock);
      g_error = std::string("cannot load ") + lib.soname + (why ? std::string(": ") + why : std::string());
    }
  });
  return lib.handle;
}

void* Sdl() { return Load(g_sdl); }
void* Ttf() { return Load(g_ttf); }
// For quitting and asking what runs: no library is loaded only for that
// (looked up at each call, since a library may be loaded later).
void* SdlIfLoaded() { return g_sdl.handle; }
void* TtfIfLoaded() { return g_ttf.handle; }

// Looking the name up in a given handle yields the library's function and not the forwarder of the
// same name defined below. A null handle must not reach dlsym, which can take null as a request
// for the default search order and would then find the forwarder itself, calling it without end.
void* Find(void* handle, const char* name) { return handle ? ::dlsym(handle, name) : nullptr; }

const char* LoadError() {
  std::lock_guard guard(g_errorLock);
  return g_error.c_str();
}

}  // namespace

extern "C" {

void SDLCALL SDL_CloseAudioDevice(SDL_AudioDeviceID dev) {
  // The pattern for the forwarders with a static pointer: it is set on the first call, by one
  // thread while others wait, and later calls go straight to it. A null is kept too, so a failed
  // load is not retried. decltype takes the signature from SDL's header, which keeps the cast in
  // step with the declaration.
  static auto fn = reinterpret_cast<decltype(&SDL_CloseAudioDevice)>(Find(Sdl(), "SDL_CloseAudioDevice"));
  if (fn) fn(dev);
}

SDL_Surface* SDLCALL SDL_ConvertSurfaceFormat(SDL_Surface * src, Uint32 pixel_format, Uint32 flags) {
  static auto fn = reinterpret_cast<decltype(&SDL_ConvertSurfaceFormat)>(Find(Sdl(), "SDL_ConvertSurfaceFormat"));
  if (!fn) return nullptr;
  return fn(src, pixel_format, flags);
}

SDL_Renderer* SDLCALL SDL_CreateRenderer(SDL_Window * window, int index, Uint32 flags) {
  static auto fn = reinterpret_cast<decltype(&SDL_CreateRenderer)>(Find(Sdl(), "SDL_CreateRenderer"));
  if (!fn) return nullptr;
  return fn(window, index, flags);
}

SDL_Texture* SDLCALL SDL_CreateTextureFromSurface(SDL_Renderer * renderer, SDL_Surface * surface) {
  static auto fn = reinterpret_cast<decltype(&SDL_CreateTextureFromSurface)>(Find(Sdl(), "SDL_CreateTextureFromSurface"));
  if (!fn) return nullptr;
  return fn(renderer, surface);
}

SDL_Window* SDLCALL SDL_CreateWindow(const char *title, int x, int y, int w, int h, Uint32 flags) {
  static auto fn = reinterpret_cast<decltype(&SDL_CreateWindow)>(Find(Sdl(), "SDL_CreateWindow"));
  if (!fn) return nullptr;
  return fn(title, x, y, w, h, flags);
}

void SDLCALL SDL_DestroyRenderer(SDL_Renderer * renderer) {
  static auto fn = reinterpret_cast<decltype(&SDL_DestroyRenderer)>(Find(Sdl(), "SDL_DestroyRenderer"));
  if (fn) fn(renderer);
}

void SDLCALL SDL_DestroyTexture(SDL_Texture * texture) {
  static auto fn = reinterpret_cast<decltype(&SDL_DestroyTexture)>(Find(Sdl(), "SDL_DestroyTexture"));
  if (fn) fn(texture);
}

void SDLCALL SDL_DestroyWindow(SDL_Window * window) {
  static auto fn = reinterpret_cast<decltype(&SDL_DestroyWindow)>(Find(Sdl(), "SDL_DestroyWindow"));
  if (fn) fn(window);
}

void SDLCALL SDL_DisableScreenSaver(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_DisableScreenSaver)>(Find(Sdl(), "SDL_DisableScreenSaver"));
  if (fn) fn();
}

void SDLCALL SDL_EnableScreenSaver(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_EnableScreenSaver)>(Find(Sdl(), "SDL_EnableScreenSaver"));
  if (fn) fn();
}

void SDLCALL SDL_FreeSurface(SDL_Surface * surface) {
  static auto fn = reinterpret_cast<decltype(&SDL_FreeSurface)>(Find(Sdl(), "SDL_FreeSurface"));
  if (fn) fn(surface);
}

const char* SDLCALL SDL_GetCurrentAudioDriver(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetCurrentAudioDriver)>(Find(Sdl(), "SDL_GetCurrentAudioDriver"));
  if (!fn) return nullptr;
  return fn();
}

const char* SDLCALL SDL_GetCurrentVideoDriver(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetCurrentVideoDriver)>(Find(Sdl(), "SDL_GetCurrentVideoDriver"));
  // Null also means that no video driver is running, which is why SdlWindow::Open tests the name
  // before comparing it.
  if (!fn) return nullptr;
  return fn();
}

const char* SDLCALL SDL_GetError(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetError)>(Find(Sdl(), "SDL_GetError"));
  // Once SDL is loaded its own message is used; before that, the text Load stored. Callers build a
  // std::string from the result, so it must not be null.
  return fn ? fn() : LoadError();
}

const char* SDLCALL SDL_GetHint(const char *name) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetHint)>(Find(Sdl(), "SDL_GetHint"));
  if (!fn) return nullptr;
  return fn(name);
}

int SDLCALL SDL_GetRendererOutputSize(SDL_Renderer * renderer, int *w, int *h) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetRendererOutputSize)>(Find(Sdl(), "SDL_GetRendererOutputSize"));
  // The outputs w and h stay untouched on this path, so the caller must look at the result;
  // SdlWindow::UpdateSize then falls back to the window size.
  if (!fn) return -1;
  return fn(renderer, w, h);
}

SDL_Window* SDLCALL SDL_GetWindowFromID(Uint32 id) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetWindowFromID)>(Find(Sdl(), "SDL_GetWindowFromID"));
  if (!fn) return nullptr;
  return fn(id);
}

Uint32 SDLCALL SDL_GetWindowID(SDL_Window * window) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetWindowID)>(Find(Sdl(), "SDL_GetWindowID"));
  if (!fn) return 0;
  return fn(window);
}

void SDLCALL SDL_GetWindowSize(SDL_Window * window, int *w, int *h) {
  static auto fn = reinterpret_cast<decltype(&SDL_GetWindowSize)>(Find(Sdl(), "SDL_GetWindowSize"));
  // Without the library the outputs are not written, so callers give them a value first, as
  // SdlWindow::UpdateSize does with 1 x 1.
  if (fn) fn(window, w, h);
}

int SDLCALL SDL_InitSubSystem(Uint32 flags) {
  static auto fn = reinterpret_cast<decltype(&SDL_InitSubSystem)>(Find(Sdl(), "SDL_InitSubSystem"));
  // Any nonzero result is a failure to SdlWindow::Open, which then puts SDL_GetError, here the
  // text from dlopen, in its reason.
  if (!fn) return -1;
  return fn(flags);
}

SDL_AudioDeviceID SDLCALL SDL_OpenAudioDevice(const char *device, int iscapture, const SDL_AudioSpec *desired, SDL_AudioSpec *obtained, int allowed_changes) {
  static auto fn = reinterpret_cast<decltype(&SDL_OpenAudioDevice)>(Find(Sdl(), "SDL_OpenAudioDevice"));
  // 0 is the failure value: SDL gives opened devices ids from 2 up.
  if (!fn) return 0;
  return fn(device, iscapture, desired, obtained, allowed_changes);
}

void SDLCALL SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pause_on) {
  static auto fn = reinterpret_cast<decltype(&SDL_PauseAudioDevice)>(Find(Sdl(), "SDL_PauseAudioDevice"));
  if (fn) fn(dev, pause_on);
}

int SDLCALL SDL_PollEvent(SDL_Event * event) {
  static auto fn = reinterpret_cast<decltype(&SDL_PollEvent)>(Find(Sdl(), "SDL_PollEvent"));
  if (!fn) return -1;
  return fn(event);
}

int SDLCALL SDL_PushEvent(SDL_Event * event) {
  static auto fn = reinterpret_cast<decltype(&SDL_PushEvent)>(Find(Sdl(), "SDL_PushEvent"));
  if (!fn) return -1;
  return fn(event);
}

void SDLCALL SDL_StartTextInput(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_StartTextInput)>(Find(Sdl(), "SDL_StartTextInput"));
  if (fn) fn();
}

void SDLCALL SDL_StopTextInput(void) {
  static auto fn = reinterpret_cast<decltype(&SDL_StopTextInput)>(Find(Sdl(), "SDL_StopTextInput"));
  if (fn) fn();
}

void SDLCALL SDL_Quit(void) {
  // Not static: a null found before SDL is loaded would otherwise be kept, and a quit after a
  // later load would do nothing.
  auto fn = reinterpret_cast<decltype(&SDL_Quit)>(Find(SdlIfLoaded(), "SDL_Quit"));
  if (fn) fn();
}

void SDLCALL SDL_QuitSubSystem(Uint32 flags) {
  auto fn = reinterpret_cast<decltype(&SDL_QuitSubSystem)>(Find(SdlIfLoaded(), "SDL_QuitSubSystem"));
  if (fn) fn(flags);
}

int SDLCALL SDL_RenderClear(SDL_Renderer * renderer) {
  static auto fn = reinterpret_cast<decltype(&SDL_RenderClear)>(Find(Sdl(), "SDL_RenderClear"));
  if (!fn) return -1;
  return fn(renderer);
}

int SDLCALL SDL_RenderCopyF(SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_FRect * dstrect) {
  static auto fn = reinterpret_cast<decltype(&SDL_RenderCopyF)>(Find(Sdl(), "SDL_RenderCopyF"));
  if (!fn) return -1;
  return fn(renderer, texture, srcrect, dstrect);
}

int SDLCALL SDL_RenderGeometryRaw(SDL_Renderer *renderer, SDL_Texture *texture, const float *xy, int xy_stride, const SDL_Color *color, int color_stride, const float *uv, int uv_stride, int num_vertices, const void *indices, int num_indices, int size_indices) {
  // A loaded SDL that predates this function gives a null pointer as well, so -1 here does not
  // prove that the library is absent. SdlPainter::DrawShapes logs the first such failure.
  static auto fn = reinterpret_cast<decltype(&SDL_RenderGeometryRaw)>(Find(Sdl(), "SDL_RenderGeometryRaw"));
  if (!fn) return -1;
  return fn(renderer, texture, xy, xy_stride, color, color_stride, uv, uv_stride, num_vertices, indices, num_indices, size_indices);
}

void SDLCALL SDL_RenderPresent(SDL_Renderer * renderer) {
  static auto fn = reinterpret_cast<decltype(&SDL_RenderPresent)>(Find(Sdl(), "SDL_RenderPresent"));
  if (fn) fn(renderer);
}

int SDLCALL SDL_RenderReadPixels(SDL_Renderer * renderer, const SDL_Rect * rect, Uint32 format, void *pixels, int pitch) {
  static auto fn = reinterpret_cast<decltype(&SDL_RenderReadPixels)>(Find(Sdl(), "SDL_RenderReadPixels"));
  if (!fn) return -1;
  return fn(renderer, rect, format, pixels, pitch);
}

int SDLCALL SDL_RenderSetClipRect(SDL_Renderer * renderer, const SDL_Rect * rect) {
  static auto fn = reinterpret_cast<decltype(&SDL_RenderSetClipRect)>(Find(Sdl(), "SDL_RenderSetClipRect"));
  if (!fn) return -1;
  return fn(renderer, rect);
}

SDL_bool SDLCALL SDL_ResetHint(const char *name) {
  static auto fn = reinterpret_cast<decltype(&SDL_ResetHint)>(Find(Sdl(), "SDL_ResetHint"));
  if (!fn) return SDL_FALSE;
  return fn(name);
}

SDL_bool SDLCALL SDL_SetHint(const char *name, const char *value) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetHint)>(Find(Sdl(), "SDL_SetHint"));
  // SdlWindow::Open sets its hints before its other SDL calls, so this can be the call that loads
  // the library. Open ignores this result and learns of a failed load from SDL_InitSubSystem.
  if (!fn) return SDL_FALSE;
  return fn(name, value);
}

int SDLCALL SDL_SetRenderDrawBlendMode(SDL_Renderer * renderer, SDL_BlendMode blendMode) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetRenderDrawBlendMode)>(Find(Sdl(), "SDL_SetRenderDrawBlendMode"));
  if (!fn) return -1;
  return fn(renderer, blendMode);
}

int SDLCALL SDL_SetRenderDrawColor(SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetRenderDrawColor)>(Find(Sdl(), "SDL_SetRenderDrawColor"));
  if (!fn) return -1;
  return fn(renderer, r, g, b, a);
}

int SDLCALL SDL_SetTextureAlphaMod(SDL_Texture * texture, Uint8 alpha) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetTextureAlphaMod)>(Find(Sdl(), "SDL_SetTextureAlphaMod"));
  if (!fn) return -1;
  return fn(texture, alpha);
}

int SDLCALL SDL_SetTextureBlendMode(SDL_Texture * texture, SDL_BlendMode blendMode) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetTextureBlendMode)>(Find(Sdl(), "SDL_SetTextureBlendMode"));
  if (!fn) return -1;
  return fn(texture, blendMode);
}

int SDLCALL SDL_SetTextureColorMod(SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetTextureColorMod)>(Find(Sdl(), "SDL_SetTextureColorMod"));
  if (!fn) return -1;
  return fn(texture, r, g, b);
}

int SDLCALL SDL_SetWindowFullscreen(SDL_Window * window, Uint32 flags) {
  static auto fn = reinterpret_cast<decltype(&SDL_SetWindowFullscreen)>(Find(Sdl(), "SDL_SetWindowFullscreen"));
  if (!fn) return -1;
  return fn(window, flags);
}

Uint32 SDLCALL SDL_WasInit(Uint32 flags) {
  // Asked before SDL is loaded, the lookup gives null and the answer is 0, no subsystem running.
  // After SDL_InitSubSystem has loaded the library, the same call finds the function and returns
  // SDL's flags. A static pointer would keep answering 0.
  auto fn = reinterpret_cast<decltype(&SDL_WasInit)>(Find(SdlIfLoaded(), "SDL_WasInit"));
  if (!fn) return 0;
  return fn(flags);
}

void SDLCALL TTF_CloseFont(TTF_Font *font) {
  // From here on the functions come from SDL2_ttf, opened through its own Library entry, so a
  // missing SDL2_ttf leaves the window, drawing and sound calls working.
  static auto fn = reinterpret_cast<decltype(&TTF_CloseFont)>(Find(Ttf(), "TTF_CloseFont"));
  if (fn) fn(font);
}

int SDLCALL TTF_FontHeight(const TTF_Font *font) {
  static auto fn = reinterpret_cast<decltype(&TTF_FontHeight)>(Find(Ttf(), "TTF_FontHeight"));
  if (!fn) return -1;
  return fn(font);
}

int SDLCALL TTF_Init(void) {
  static auto fn = reinterpret_cast<decltype(&TTF_Init)>(Find(Ttf(), "TTF_Init"));
  // Nonzero tells FontShelf that there is no font library; it then stays in its Missing state and
  // does not ask again.
  if (!fn) return -1;
  return fn();
}

TTF_Font* SDLCALL TTF_OpenFont(const char *file, int ptsize) {
  static auto fn = reinterpret_cast<decltype(&TTF_OpenFont)>(Find(Ttf(), "TTF_OpenFont"));
  if (!fn) return nullptr;
  return fn(file, ptsize);
}

void SDLCALL TTF_Quit(void) {
  // Fresh lookup as in SDL_Quit, so shutting down does not load SDL2_ttf in a run that used no
  // text.
  auto fn = reinterpret_cast<decltype(&TTF_Quit)>(Find(TtfIfLoaded(), "TTF_Quit"));
  if (fn) fn();
}

SDL_Surface* SDLCALL TTF_RenderUTF8_Blended(TTF_Font *font, const char *text, SDL_Color fg) {
  static auto fn = reinterpret_cast<decltype(&TTF_RenderUTF8_Blended)>(Find(Ttf(), "TTF_RenderUTF8_Blended"));
  if (!fn) return nullptr;
  return fn(font, text, fg);
}

void SDLCALL TTF_SetFontHinting(TTF_Font *font, int hinting) {
  static auto fn = reinterpret_cast<decltype(&TTF_SetFontHinting)>(Find(Ttf(), "TTF_SetFontHinting"));
  if (fn) fn(font, hinting);
}

int SDLCALL TTF_SizeUTF8(TTF_Font *font, const char *text, int *w, int *h) {
  static auto fn = reinterpret_cast<decltype(&TTF_SizeUTF8)>(Find(Ttf(), "TTF_SizeUTF8"));
  // The outputs w and h are not written; TextMetrics::Width answers -1 when it sees a nonzero
  // result.
  if (!fn) return -1;
  return fn(font, text, w, h);
}

}  // extern "C"

#endif
