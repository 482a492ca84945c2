// A behaviour that records every moment it receives, for tests of the frame order.
#pragma once
#include <string>
#include <vector>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit::test {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class Spy : public Behaviour {
  ORBIT_TYPE(Spy)
  std::string label = "spy";
  float waitSeconds = -1;  // >= 0: Start runs a sequence that waits this long
  float invokeAfter = -1;  // >= 0: Start schedules Ping after this long
  int steps = 0;
  int frames = 0;

  void Note(const std::string& what) { Journal().push_back(label + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override;
  void FixedUpdate() override {
    ++steps;
    Note("FixedUpdate");
  }
  void Update() override {
    ++frames;
    Note("Update");
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void Ping() { Note("Ping"); }
  Coroutine Wait(float s) {
    Note("SequenceBegin");
    co_await WaitForSeconds(s);
    Note("SequenceEnd");
  }
};

}  // namespace orbit::test
