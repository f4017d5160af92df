// The browser build's replacements for emscripten library functions.
mergeInto(LibraryManager.library, {
  // SDL2's audio calls these from its inline JavaScript, which cannot name
  // what it needs; the build includes this entry, and it pulls them in.
  zarnock_sdl_audio_support__deps: ['$autoResumeAudioContext', '$dynCall'],
  zarnock_sdl_audio_support: function () {},

  // The canvas backing store follows the device's pixel ratio up to 2: a
  // phone's 3x screen costs 2.25 times the fill of 2x for little to see.
  // While frames come late the game lowers it (Module.zarnockPixelRatio, see
  // app/BrowserLoop.cpp), never below 1.
  emscripten_get_device_pixel_ratio: function () {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    var adapted = Module['zarnockPixelRatio'];
    return Math.min(ratio, 2.0, adapted > 0 ? adapted : 2.0);
  },
});
