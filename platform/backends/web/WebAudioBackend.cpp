// The browser's audio output ("web" audio backend): the mixing itself runs
// in an AudioWorklet, off the main thread, at the mix's own rate. Each
// frame the engine sends the playing voices (which clip, where, how loud,
// what pitch), and each clip's samples once; the worklet mixes them on its
// own clock with the engine's interpolation, gain glides and limiter. So a
// frame that runs late delays a change (a sound starting, a volume) but
// never gaps what already plays: nothing waits on the main thread. Browsers
// without audio worklets (or outside a secure context) get the "sdl"
// backend instead.
#if defined(__EMSCRIPTEN__)

#include <emscripten.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioFacility.h"
#include "platform/core/Backends.h"
#include "platform/core/Log.h"

namespace platform {

namespace {

EM_JS(int, WebAudioSupported, (), {
  return typeof AudioWorkletNode !== 'undefined' && typeof AudioContext !== 'undefined' &&
         typeof isSecureContext !== 'undefined' && isSecureContext ? 1 : 0;
});

// The worklet's mixer. Voices it has played to their end are remembered
// until the engine stops listing them, so a late frame cannot start one
// again. `knee` is AudioFacility::LIMIT_KNEE: the same soft limiter.
// Module.zarnockAudio.underruns counts voices that could not start because
// their samples had not arrived (never, unless a clip was lost).
EM_JS(int, WebAudioOpen, (int rate, double knee), {
  var ctx;
  try {
    ctx = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
  } catch (e) {
    console.warn('Zarnock: no audio (' + e.message + ')');
    return 0;
  }
  var audio = Module.zarnockAudio = { ctx: ctx, node: null, underruns: 0 };
  var code = [
    'const KNEE = ' + knee + ';',
    'function limit(x) {',
    '  const a = Math.abs(x);',
    '  if (a <= KNEE) return x;',
    '  const y = KNEE + (1 - KNEE) * Math.tanh((a - KNEE) / (1 - KNEE));',
    '  return x < 0 ? -y : y;',
    '}',
    'class ZarnockMixer extends AudioWorkletProcessor {',
    '  constructor() {',
    '    super(); this.clips = new Map(); this.voices = new Map(); this.ended = new Set(); this.missing = 0;',
    '    this.port.onmessage = (e) => this.take(e.data);',
    '  }',
    '  take(m) {',
    '    if (m.clip !== undefined) { this.clips.set(m.clip, m.samples); return; }',
    '    if (m.forget !== undefined) { this.clips.delete(m.forget); return; }',
    '    const t = m.voices, seen = new Set();',
    '    for (let i = 0; i < t.length; i += 6) {',
    '      const id = t[i];',
    '      seen.add(id);',
    '      if (this.ended.has(id)) continue;',
    '      let v = this.voices.get(id);',
    '      if (!v) {',
    '        const data = this.clips.get(t[i + 1]);',
    '        if (!data) { this.ended.add(id); this.port.postMessage(++this.missing); continue; }',
    '        v = { data: data, pos: t[i + 2], gain: t[i + 4] };',
    '        this.voices.set(id, v);',
    '      }',
    '      v.step = t[i + 3]; v.target = t[i + 4]; v.loop = t[i + 5] > 0;',
    '    }',
    '    for (const id of this.voices.keys()) if (!seen.has(id)) this.voices.delete(id);',
    '    for (const id of this.ended) if (!seen.has(id)) this.ended.delete(id);',
    '  }',
    '  process(inputs, outputs) {',
    '    const out = outputs[0][0], n = out.length;',
    '    out.fill(0);',
    '    for (const [id, v] of this.voices) {',
    '      const d = v.data, len = d.length, dg = (v.target - v.gain) / n;',
    '      let pos = v.pos, g = v.gain, ended = false;',
    '      for (let i = 0; i < n; ++i) {',
    '        if (pos >= len) { if (!v.loop) { ended = true; break; } pos %= len; }',
    '        const at = Math.floor(pos), f = pos - at, a = d[at];',
    '        const b = at + 1 < len ? d[at + 1] : (v.loop ? d[0] : 0);',
    '        out[i] += (a + (b - a) * f) * g;',
    '        g += dg; pos += v.step;',
    '      }',
    '      if (!ended && pos >= len) { if (v.loop) pos %= len; else ended = true; }',
    '      v.pos = pos; v.gain = v.target;',
    '      if (ended) { this.voices.delete(id); this.ended.add(id); }',
    '    }',
    '    for (let i = 0; i < n; ++i) out[i] = limit(out[i]);',
    '    return true;',
    '  }',
    '}',
    'registerProcessor("zarnock-mixer", ZarnockMixer);'].join('\n');
  var url = URL.createObjectURL(new Blob([code], { type: 'text/javascript' }));
  ctx.audioWorklet.addModule(url).then(function () {
    audio.node = new AudioWorkletNode(ctx, 'zarnock-mixer', { numberOfInputs: 0, outputChannelCount: [1] });
    audio.node.port.onmessage = function (e) { audio.underruns = e.data; };
    audio.node.connect(ctx.destination);
  }).catch(function (e) {
    console.warn('Zarnock: no audio (' + e.message + ')');
  });
  // Browsers start sound only after a user gesture (see the page).
  if (typeof autoResumeAudioContext === 'function') autoResumeAudioContext(ctx);
  return 1;
});

// A clip's samples, copied to the worklet once; 0 while it is not there yet.
EM_JS(int, WebAudioClip, (int id, const float* samples, int frames), {
  var audio = Module.zarnockAudio;
  if (!audio || !audio.node) return 0;
  var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + frames);
  audio.node.port.postMessage({ clip: id, samples: copy }, [copy.buffer]);
  return 1;
});

// The voices as 6 numbers each: id, clip, position, step, gain, loop. The
// worklet reads a voice's position only when the voice is new to it, so a
// table that differs from the last one sent only in positions is not sent
// (most frames: a message each frame costs a slow phone a fair part of it).
EM_JS(void, WebAudioVoices, (const double* table, int numbers), {
  var audio = Module.zarnockAudio;
  // A suspended context (before the first touch, or a hidden tab) plays
  // nothing; the voices it hears of next start where the game has got to.
  if (!audio || !audio.node || audio.ctx.state !== 'running') {
    if (audio) audio.sent = null;
    return;
  }
  var at = table >> 3, sent = audio.sent;
  if (sent && sent.length === numbers) {
    var i = 0;
    while (i < numbers && (i % 6 === 2 || sent[i] === HEAPF64[at + i])) ++i;
    if (i === numbers) return;
  }
  audio.sent = HEAPF64.slice(at, at + numbers);
  var copy = HEAPF64.slice(at, at + numbers);
  audio.node.port.postMessage({ voices: copy }, [copy.buffer]);
});

EM_JS(void, WebAudioClose, (), {
  var audio = Module.zarnockAudio;
  if (!audio) return;
  if (audio.node) audio.node.disconnect();
  audio.ctx.close();
  Module.zarnockAudio = null;
});

class WebAudioBackend;
WebAudioBackend* g_alive = nullptr;  // the backend a pending Open may still reach

class WebAudioBackend : public AudioBackend {
 public:
  WebAudioBackend() { g_alive = this; }
  ~WebAudioBackend() override {
    if (g_alive == this) g_alive = nullptr;
    if (_open) WebAudioClose();
  }

  // The audio context is made in a task of its own after the frame that
  // first wants sound (making it takes a while on a slow phone, and it only
  // plays after the first touch anyway); until then nothing is handed over.
  bool WantsOutput() override {
    if (!_open && !_failed && !_opening) {
      _opening = true;
      emscripten_async_call(&WebAudioBackend::Open, this, 0);
    }
    return _open;
  }

  void Submit(const float*, int) override {}
  bool MixesVoices() const override { return true; }

  void Voices(const Voice* voices, size_t count) override {
    if (!_open) return;
    _table.clear();
    for (size_t i = 0; i < count; ++i) {
      const Voice& v = voices[i];
      int clip = ClipId(*v.clip);
      if (clip < 0) continue;  // the worklet is not up yet: the voice joins next frame
      _table.insert(_table.end(), {static_cast<double>(v.id), static_cast<double>(clip), v.position, v.step,
                                   static_cast<double>(v.gain), v.loop ? 1.0 : 0.0});
    }
    WebAudioVoices(_table.data(), static_cast<int>(_table.size()));
  }

 private:
  // The worklet's number for a clip's samples, sent on first use. Samples
  // are shared by recipe and live as long as their clips, so their address
  // and length name them.
  int ClipId(const AudioClip& clip) {
    std::pair<const float*, size_t> key{clip.Samples(), clip.FrameCount()};
    auto it = _clips.find(key);
    if (it != _clips.end()) return it->second;
    int id = static_cast<int>(_clips.size()) + 1;
    if (!WebAudioClip(id, key.first, static_cast<int>(key.second))) return -1;
    _clips.emplace(key, id);
    return id;
  }

  static void Open(void* self) {
    auto* b = static_cast<WebAudioBackend*>(self);
    if (!g_alive || g_alive != b) return;  // gone before its turn came
    b->_open = WebAudioOpen(AudioFacility::OUTPUT_RATE, AudioFacility::LIMIT_KNEE) != 0;
    b->_failed = !b->_open;
    if (b->_failed) Log::Warning("No audio device: running silent (the browser has no audio context)");
  }

  bool _open = false;
  bool _failed = false;
  bool _opening = false;
  std::map<std::pair<const float*, size_t>, int> _clips;
  std::vector<double> _table;
};

std::unique_ptr<AudioBackend> MakeAudio(BackendContext& context) {
  if (!WebAudioSupported()) return BackendRegistry<AudioBackend>::Create("sdl", context);
  return std::make_unique<WebAudioBackend>();
}

}  // namespace

ZK_BACKEND(AudioBackend, "web", &MakeAudio);

}  // namespace platform

#endif
