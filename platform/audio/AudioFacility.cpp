#include "platform/audio/AudioFacility.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/audio/SoundPlayer.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Presence.h"
#include "platform/core/Backends.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
AudioFacility* g_current = nullptr;

std::unique_ptr<Facility> MakeAudioFacility(Engine& engine) { return std::make_unique<AudioFacility>(engine); }
std::unique_ptr<AudioBackend> MakeNullAudio(BackendContext&) { return std::make_unique<NullAudioBackend>(); }

// The longest frame the engine hands out, in output samples, so the scratch
// block never grows while running.
constexpr size_t MAX_BLOCK = static_cast<size_t>(Clock::MAX_FRAME_DT * AudioFacility::OUTPUT_RATE) + 2;
constexpr float MIN_PITCH = 0.01f;
constexpr float MAX_PITCH = 16.0f;
constexpr float MAX_GAIN = 100.0f;  // +40 dB; also keeps NaN and infinity out of the mix

// For an input of 1.0, (1.0 - 0.8) / 0.2 is 1 and tanh(1) is about 0.762, so the result is 0.8 +
// 0.2 * 0.762, about 0.952.
float Limit(float x) {
  constexpr float knee = AudioFacility::LIMIT_KNEE;
  float a = std::fabs(x);
  if (a <= knee) return x;
  // tanh keeps slope 1 at the knee and approaches 1 without reaching it.
  float y = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
  return x < 0 ? -y : y;
}
}  // namespace

ZK_FACILITY(AudioFacility::ORDER, &MakeAudioFacility);
ZK_BACKEND(AudioBackend, "null", &MakeNullAudio);

AudioFacility::AudioFacility(Engine& engine) {
  const EngineOptions& o = engine.Options();
  std::string name = !o.backends.audio.empty() ? o.backends.audio : o.headless || o.quietAudio ? "null" : "sdl";
  BackendContext context{engine};
  _backend = BackendRegistry<AudioBackend>::Create(name, context);
  if (!_backend) {
    Log::Error("audio: " + context.error + "; running silent");
    _backend = std::make_unique<NullAudioBackend>();
  }
  _audible = _backend->Audible();
  _playing.reserve(64);
  _ended.reserve(64);
  _block.resize(MAX_BLOCK);
  _voices.reserve(64);
  g_current = this;
}

AudioFacility::~AudioFacility() {
  for (SoundPlayer* s : _playing) {
    s->_voiceSlot = -1;
    s->_playing = false;
  }
  if (g_current == this) g_current = nullptr;
}

AudioFacility* AudioFacility::Current() { return g_current; }

void AudioFacility::SetBackend(std::unique_ptr<AudioBackend> backend) {
  _backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  _outputStarted = false;
}

void AudioFacility::StartVoice(SoundPlayer* source) {
  if (source->_voiceSlot >= 0) return;
  source->_voiceSlot = static_cast<int>(_playing.size());
  source->_voiceId = ++_nextVoiceId;
  _playing.push_back(source);
}

void AudioFacility::StopVoice(SoundPlayer* source) {
  int slot = source->_voiceSlot;
  if (slot < 0) return;
  assert(static_cast<size_t>(slot) < _playing.size() && _playing[static_cast<size_t>(slot)] == source);
  if (static_cast<size_t>(slot) >= _playing.size() || _playing[static_cast<size_t>(slot)] != source) return;
  SoundPlayer* last = _playing.back();
  _playing[static_cast<size_t>(slot)] = last;
  last->_voiceSlot = slot;
  _playing.pop_back();
  source->_voiceSlot = -1;
}

void AudioFacility::AfterUpdate(float unscaledDt) {
  _frameCarry += static_cast<double>(unscaledDt) * OUTPUT_RATE;
  // Frames are whole samples; the remainder is carried so no time is lost.
  double whole = std::floor(_frameCarry + 1e-6);
  if (whole < 1) return;
  _frameCarry -= whole;
  int frames = static_cast<int>(std::min(whole, static_cast<double>(MAX_BLOCK)));

  if (_backend && _backend->MixesVoices()) {
    Mix(nullptr, frames, true);  // time passes for every source; the ended ones stop
    if (_outputStarted || !_playing.empty()) HandOverVoices();
    return;
  }
  bool output = _backend && (_outputStarted || !_playing.empty()) && _backend->WantsOutput();
  if (output) {
    _outputStarted = true;
    Mix(_block.data(), frames, true);
    _backend->Submit(_block.data(), frames);
  } else {
    Mix(nullptr, frames, true);
  }
}

void AudioFacility::HandOverVoices() {
  if (!_backend->WantsOutput()) return;
  _outputStarted = true;
  const float away = Presence::InFocus() ? 1.0f : 0.0f;
  _voices.clear();
  for (const SoundPlayer* s : _playing) {
    const AudioClip* clip = s->_playingClip.get();
    // A clip still being made joins once its samples are in, where the source has got to.
    if (!clip || clip->FrameCount() == 0 || !clip->Ready()) continue;
    _voices.push_back({s->_voiceId, clip, s->_position, StepOf(*s, *clip), TargetGain(*s, away), s->loop});
  }
  _backend->Voices(_voices.data(), _voices.size());
}

float AudioFacility::TargetGain(const SoundPlayer& s, float away) {
  float target = s.volume * s.outputGroup.Gain() * away;
  return target >= 0 ? std::min(target, MAX_GAIN) : 0.0f;
}

double AudioFacility::StepOf(const SoundPlayer& s, const AudioClip& clip) {
  const float pitch = s.pitch >= MIN_PITCH ? std::min(s.pitch, MAX_PITCH) : MIN_PITCH;
  return static_cast<double>(pitch) * clip.SampleRate() / OUTPUT_RATE;
}

void AudioFacility::MixInto(float* out, int frames) {
  if (frames <= 0) return;
  Mix(out, frames, false);
}

void AudioFacility::Mix(float* out, int frames, bool skipFresh) {
  if (out) std::fill_n(out, frames, 0.0f);
  const uint64_t frame = Time::FrameCount();
  // Away from the game (unfocused, minimised, a hidden tab) it is silent;
  // the sources go on playing, so sound returns where it would be.
  const float away = Presence::InFocus() ? 1.0f : 0.0f;
  for (SoundPlayer* s : _playing) {
    // A source started during this frame missed the time that went before.
    if (skipFresh && s->_startFrame == frame) continue;
    float target = TargetGain(*s, away);
    // Gain changes glide across the block instead of stepping (no clicks).
    float start = s->_lastGain < 0 ? target : s->_lastGain;
    s->_lastGain = target;
    if (!Step(*s, frames, out, start, target)) _ended.push_back(s);
  }
  for (SoundPlayer* s : _ended) s->Stop();
  _ended.clear();
  if (out) for (int i = 0; i < frames; ++i) out[i] = Limit(out[i]);
}

bool AudioFacility::Step(SoundPlayer& s, int frames, float* out, float gainStart, float gainEnd) {
  const AudioClip* clip = s._playingClip.get();
  if (!clip || clip->FrameCount() == 0) return false;
  const double length = static_cast<double>(clip->FrameCount());
  const double step = StepOf(s, *clip);
  const bool loop = s.loop;
  double pos = s._position;
  // Silent, or a clip still being made in the background: time passes alike.
  if (!out || (gainStart == 0 && gainEnd == 0) || (!clip->Ready() && AudioClip::BackgroundSynthesis())) {
    pos += step * frames;
    if (pos >= length) {
      if (!loop) return false;
      pos = std::fmod(pos, length);
    }
    s._position = pos;
    return true;
  }
  const float* data = clip->Samples();
  const size_t count = clip->FrameCount();
  const float gainStep = (gainEnd - gainStart) / static_cast<float>(frames);
  float gain = gainStart;
  for (int i = 0; i < frames; ++i) {
    if (pos >= length) {
      if (!loop) return false;
      pos = std::fmod(pos, length);
    }
    size_t at = static_cast<size_t>(pos);
    float frac = static_cast<float>(pos - static_cast<double>(at));
    float a = data[at];
    float b = at + 1 < count ? data[at + 1] : (loop ? data[0] : 0.0f);
    out[i] += (a + (b - a) * frac) * gain;
    gain += gainStep;
    pos += step;
  }
  if (pos >= length) {
    if (!loop) return false;
    pos = std::fmod(pos, length);
  }
  s._position = pos;
  return true;
}

void AudioFacility::Shutdown() {
  for (SoundPlayer* s : _playing) {
    s->_voiceSlot = -1;
    s->_playing = false;
  }
  _playing.clear();
  _backend.reset();
}

}  // namespace platform
