/*
 * Lets tests check the order of lifecycle calls by comparing strings. The hook overrides go
 * through Note, which appends to a static journal, so entries from different objects end up in one
 * sequence. The journal outlives the engine and is not cleared here; ArenaEngine empties it when
 * it starts.
 */
#pragma once
// Test components that write every lifecycle hook they receive into one
// shared journal, as "tag:hook".

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace testing_support {

class Recorder : public platform::Component {
 public:
  std::string tag = "?";
  platform::Ref<platform::Object> target;     // an object reference field
  platform::Ref<Recorder> peer;               // a component reference field
  std::vector<float> numbers;
  // Off by default, since these three hooks recur as frames run and would bury the one-off
  // entries.
  bool recordSteps = false;                   // also journal physics steps and updates

  static std::vector<std::string>& Journal();
  static void Describe(platform::TypeBuilder<Recorder>& t);
  void Ping(const std::string& arg) { Journal().push_back(tag + ":ping(" + arg + ")"); }

 protected:
  void Note(const char* hook) { Journal().push_back(tag + ":" + hook); }
  void OnCreated() override { Note("created"); }
  void OnEnabled() override { Note("enabled"); }
  void OnStarted() override { Note("started"); }
  void OnPhysicsStep() override { if (recordSteps) Note("step"); }
  void OnFrameUpdate() override { if (recordSteps) Note("update"); }
  void OnAfterUpdate() override { if (recordSteps) Note("after"); }
  void OnDisabled() override { Note("disabled"); }
  void OnDestroyed() override { Note("destroyed"); }
  void OnChildrenChanged() override { Note("children"); }
};

class EarlyRecorder : public Recorder {
 public:
  // Set well apart from LateRecorder's 10, so a world holding both shows in the journal which one
  // the engine calls first.
  int ExecutionOrder() const override { return -5; }
  // Takes over Recorder's described fields, so tag and the rest can be set on this type as well.
  static void Describe(platform::TypeBuilder<EarlyRecorder>& t) { t.Inherit<Recorder>(); }
};

class LateRecorder : public Recorder {
 public:
  int ExecutionOrder() const override { return 10; }
  static void Describe(platform::TypeBuilder<LateRecorder>& t) { t.Inherit<Recorder>(); }
};

}  // namespace testing_support
