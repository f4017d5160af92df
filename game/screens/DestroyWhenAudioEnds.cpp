#include "game/screens/DestroyWhenAudioEnds.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/core/Object.h"

namespace zarnock {

void DestroyWhenAudioEnds::OnStarted() {
  const auto* source = GetObject()->Find<platform::SoundPlayer>();
  // Without a clip there is nothing to wait for; the object still goes, so
  // one-shot objects never pile up.
  double length = source && source->clip ? source->clip->Length() : 0.0;
  StartRoutine(DestroyAfter(length));
}

platform::Routine DestroyWhenAudioEnds::DestroyAfter(double seconds) {
  co_await platform::WaitRealSeconds{seconds};
  platform::Object::Destroy(GetObject());
}

ZK_COMPONENT(DestroyWhenAudioEnds, "DestroyWhenAudioEnds");

}  // namespace zarnock
