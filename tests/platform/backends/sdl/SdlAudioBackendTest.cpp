// The SDL device: fed through its ring with bounded latency, and a missing
// device is one warning and a silent run.

#include "platform/backends/sdl/SdlAudioBackend.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "TestEngine.h"
#include "platform/audio/AudioFacility.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Log.h"

using namespace platform;
using testing_support::TestEngine;

// Feeds sample blocks straight to the SDL backend and watches its queue, then runs a whole engine
// on a driver that cannot be opened. The first test waits in wall-clock time, because the device
// drains the queue on its own. The second counts engine frames, so the end of a sound cannot
// depend on a device consuming it.
TEST(SdlAudioBackend, DeviceDrainsWhatItIsGivenAndQueuesNoMoreThanItsLimit) {
  SdlAudioBackend backend("dummy");  // needs no sound card
  ASSERT_TRUE(backend.WantsOutput());
  ASSERT_TRUE(backend.IsOpen());
  std::vector<float> block(800, 0.1f);
  backend.Submit(block.data(), 800);
  // Primed with silence ahead of the first block.
  EXPECT_LE(backend.Queued(), static_cast<size_t>(SdlAudioBackend::PREFILL + 800));
  EXPECT_GT(backend.Queued(), 800u);
  // 80,000 samples arrive without a pause; the queue must stop at its limit, not grow with every
  // block.
  for (int i = 0; i < 100; ++i) backend.Submit(block.data(), 800);
  EXPECT_LE(backend.Queued(), static_cast<size_t>(SdlAudioBackend::MAX_QUEUED));

  // The deadline turns a device that never drains into a failed check below instead of an endless
  // loop.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (backend.Queued() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(backend.Queued(), 0u);
}

TEST(SdlAudioBackend, NoDeviceWarnsOnceAndSoundsStillEndOnTime) {
  TestEngine t;
  AudioFacility::Current()->SetBackend(std::make_unique<SdlAudioBackend>("no-such-driver"));
  auto* s = Object::Create("Speaker")->Add<SoundPlayer>();
  // Half a second at 48,000 samples a second, which is 30 frames: still playing after 29, over
  // after one more.
  s->SetClip(AudioClip::FromSamples(std::vector<float>(24000, 0.5f)));
  // The second round shows that a later Play does not repeat the warning.
  for (int round = 0; round < 2; ++round) {
    s->Play();
    t.Frames(29);
    EXPECT_TRUE(s->IsPlaying());
    t.Frame();
    EXPECT_FALSE(s->IsPlaying());
  }
  EXPECT_EQ(t.log().CountContaining(LogLevel::Warning, "No audio device: running silent"), 1);
  EXPECT_EQ(t.log().Count(LogLevel::Warning), 1);
}
