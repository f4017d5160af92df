/*
 * Holds the one journal that all recorders write to, and registers the three component types by
 * name with the fields and the Ping operation that data can reach.
 */
#include "Recorder.h"

namespace testing_support {

std::vector<std::string>& Recorder::Journal() {
  static std::vector<std::string> journal;
  return journal;
}

void Recorder::Describe(platform::TypeBuilder<Recorder>& t) {
  t.Field("tag", &Recorder::tag);
  t.Field("target", &Recorder::target);
  t.Field("peer", &Recorder::peer);
  t.Field("numbers", &Recorder::numbers);
  t.Field("recordSteps", &Recorder::recordSteps);
  t.Operation("Ping", &Recorder::Ping);
}

ZK_COMPONENT(Recorder, "Recorder");
ZK_COMPONENT(EarlyRecorder, "EarlyRecorder");
ZK_COMPONENT(LateRecorder, "LateRecorder");

}  // namespace testing_support
