// The browser's audio output ("web" audio backend): each frame's mix is
// posted to an AudioWorklet that plays it off the main thread, at the mix's
// own rate, so nothing is resampled and no deprecated script node runs.
// Browsers without audio worklets (or outside a secure context) get the
// "sdl" backend instead.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioFacility.h"
#include "platform/core/Backends.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

// The worklet keeps a queue of posted blocks. It waits for `prefill` samples
// before it plays (again, after running dry), and drops the oldest when more
// than `most` are queued, so a late or early frame costs neither a crackle
// nor a growing delay. The prefill is what a frame may run late by before
// the sound gaps; each time it runs dry anyway (an underrun, counted for the
// page in Module.zarnockAudio.underruns) it keeps half as much again, up to
// half of `most`.
EM_JS(int, WebAudioSupported, (), {
  return typeof AudioWorkletNode !== 'undefined' && typeof AudioContext !== 'undefined' &&
         typeof isSecureContext !== 'undefined' && isSecureContext ? 1 : 0;
});

EM_JS(int, WebAudioOpen, (int rate, int prefill, int most), {
  var ctx;
  try {
    ctx = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
  } catch (e) {
    console.warn('Zarnock: no audio (' + e.message + ')');
    return 0;
  }
  var audio = Module.zarnockAudio = { ctx: ctx, node: null, underruns: 0, underrunsAt: [] };
  var code = [
    'class ZarnockOutput extends AudioWorkletProcessor {',
    '  constructor() {',
    '    super(); this.blocks = []; this.at = 0; this.queued = 0; this.waiting = true;',
    '    this.prefill = ' + prefill + '; this.underruns = 0;',
    '    this.port.onmessage = (e) => {',
    '      this.blocks.push(e.data); this.queued += e.data.length;',
    '      while (this.queued > ' + most + ' && this.blocks.length > 1) {',
    '        this.queued -= this.blocks[0].length - this.at; this.blocks.shift(); this.at = 0;',
    '      }',
    '    };',
    '  }',
    '  process(inputs, outputs) {',
    '    const out = outputs[0][0];',
    '    let n = 0;',
    '    if (this.waiting && this.queued >= this.prefill) this.waiting = false;',
    '    while (!this.waiting && n < out.length && this.blocks.length) {',
    '      const b = this.blocks[0], k = Math.min(out.length - n, b.length - this.at);',
    '      out.set(b.subarray(this.at, this.at + k), n);',
    '      n += k; this.at += k; this.queued -= k;',
    '      if (this.at >= b.length) { this.blocks.shift(); this.at = 0; }',
    '    }',
    '    if (n < out.length) {',
    '      out.fill(0, n);',
    '      if (!this.waiting && !this.blocks.length) {',
    '        this.waiting = true; ++this.underruns;',
    '        this.prefill = Math.min(Math.round(this.prefill * 1.5), ' + (most >> 1) + ');',
    '        this.port.postMessage(this.underruns);',
    '      }',
    '    }',
    '    return true;',
    '  }',
    '}',
    'registerProcessor("zarnock-output", ZarnockOutput);'].join('\n');
  var url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  ctx.audioWorklet.addModule(url).then(function () {
    audio.node = new AudioWorkletNode(ctx, 'zarnock-output', { numberOfInputs: 0, outputChannelCount: [1] });
    audio.node.port.onmessage = function (e) {
      audio.underruns = e.data;
      audio.underrunsAt.push(Math.round(performance.now()));
    };
    audio.node.connect(ctx.destination);
  }).catch(function (e) {
    console.warn('Zarnock: no audio (' + e.message + ')');
  });
  // Browsers start sound only after a user gesture (see the page).
  if (typeof autoResumeAudioContext === 'function') autoResumeAudioContext(ctx);
  return 1;
});

EM_JS(void, WebAudioSubmit, (const float* samples, int frames), {
  var audio = Module.zarnockAudio;
  // A suspended context (before the first touch, or a hidden tab) plays
  // nothing: nothing queues up to play late.
  if (!audio || !audio.node || audio.ctx.state !== 'running') return;
  var block = HEAPF32.slice(samples >> 2, (samples >> 2) + frames);
  audio.node.port.postMessage(block, [block.buffer]);
});

EM_JS(void, WebAudioClose, (), {
  var audio = Module.zarnockAudio;
  if (!audio) return;
  if (audio.node) audio.node.disconnect();
  audio.ctx.close();
  Module.zarnockAudio = null;
});

class WebAudioBackend : public AudioBackend {
 public:
  // A slow phone's frame can come 60 ms late: the sound is made that far
  // ahead.
  static constexpr int PREFILL = 4096;   // samples, about 85 ms
  static constexpr int MOST = 16384;     // samples, about 340 ms

  ~WebAudioBackend() override {
    if (_open) WebAudioClose();
  }

  bool WantsOutput() override {
    if (!_open && !_failed) {
      _open = WebAudioOpen(AudioFacility::OUTPUT_RATE, PREFILL, MOST) != 0;
      _failed = !_open;
      if (_failed) Log::Warning("No audio device: running silent (the browser has no audio context)");
    }
    return _open;
  }

  void Submit(const float* samples, int frames) override {
    if (_open && frames > 0) WebAudioSubmit(samples, frames);
  }

 private:
  bool _open = false;
  bool _failed = false;
};

std::unique_ptr<AudioBackend> MakeAudio(BackendContext& context) {
  if (!WebAudioSupported()) return BackendRegistry<AudioBackend>::Create("sdl", context);
  return std::make_unique<WebAudioBackend>();
}

}  // namespace

ZK_BACKEND(AudioBackend, "web", &MakeAudio);

}  // namespace platform

#endif
