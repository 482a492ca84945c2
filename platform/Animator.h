// Animation as state: named bool and float parameters, the last state played, and data-driven poses and events.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/MethodCall.h"
#include "platform/TypeDecl.h"

namespace orbit {

enum class AnimatorParameterType { boolean, floating };
ORBIT_ENUM_NAMES(AnimatorParameterType, "bool", "float");

struct AnimatorParameter {
  std::string name;  ///< Empty when it was first set by id only.
  int id = 0;        ///< Animator::StringToHash(name).
  AnimatorParameterType type = AnimatorParameterType::floating;
  float value = 0;   ///< Bools hold 0 or 1.
};

struct AnimatorState {
  std::string name;  ///< Empty when it was first played by id only.
  int id = 0;
  int64_t plays = 0;
};

// A look driven by the state: while its condition holds, the target is moved, turned, scaled and bobbed,
// blending in and out over blendTime. Applied as a delta on top of whatever else moves the target.
// Condition: "parameter" (a bool that is true, or a float above "threshold"), else "state" (it is the last one
// played, and at most "duration" seconds ago when duration > 0), else always.
struct AnimatorPose {
  Ref<Transform> target;       ///< Null: the animator's own object.
  std::string parameter;
  float threshold = 0;         ///< Float parameters: active while value > threshold.
  std::string state;
  float duration = 0;          ///< Seconds after the state was played; 0: until another state is played.
  Vec3 offset{0, 0, 0};        ///< Local position delta at full weight.
  Vec3 rotation{0, 0, 0};      ///< Euler degrees at full weight.
  Vec3 scale{1, 1, 1};         ///< Scale factor at full weight. [Limit: > 0]
  float blendTime = 0;         ///< Seconds from 0 to full weight; 0: at once.
  float bobHeight = 0;         ///< Up-and-down along local +Y while active, in metres.
  float bobFrequency = 0;      ///< Bobs per second.

  template <class V>
  void Fields(V&& v) {
    v("target", target);
    v("parameter", parameter);
    v("threshold", threshold);
    v("state", state);
    v("duration", duration);
    v("offset", offset);
    v("rotation", rotation);
    v("scale", scale);
    v("blendTime", blendTime);
    v("bobHeight", bobHeight);
    v("bobFrequency", bobFrequency);
  }

  // Runtime, not scene-set.
  float weight = 0;  ///< 0..1
  float phase = 0;   ///< Bob phase in cycles.
  Vec3 appliedOffset{0, 0, 0};
  Quat appliedRotation{1, 0, 0, 0};
  Vec3 appliedScale{1, 1, 1};
  bool bound = false;  ///< A null target has been taken as the animator's own object.
  // The turn last worked out and what from: a pose holds still at full or no weight most of the time.
  bool turnKnown = false;
  Vec3 turnEuler{0, 0, 0};
  float turnWeight = 0;
  Quat turn{1, 0, 0, 0};
};

enum class AnimatorEasing { linear, easeIn, easeOut, easeInOut };
ORBIT_ENUM_NAMES(AnimatorEasing, "linear", "easeIn", "easeOut", "easeInOut");

// One pose of a motion: where its target is "time" seconds after the state was played, in its parent's space.
struct AnimatorKey {
  float time = 0;              ///< Seconds after the play. [Limit: >= the previous key's]
  Vec3 position{0, 0, 0};      ///< Local position.
  Vec3 rotation{0, 0, 0};      ///< Local rotation, Euler degrees; turns take the short way between keys.
  Vec3 scale{1, 1, 1};         ///< Local scale.
  AnimatorEasing ease = AnimatorEasing::linear;  ///< How the way from the previous key to this one runs.

  template <class V>
  void Fields(V&& v) {
    v("time", time);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
    v("ease", ease);
  }
};

// Keyframed motion: while "state" is the last one played, the target is placed along the keys by the time since
// the play (a ship flying in, a door sliding). Before the first key it stands at the first, after the last it
// stays at the last, so a flight ends where it landed; another state played leaves it where it was. Only the
// channels switched on are written, as absolute local values: a target moved by a motion should not also be
// moved by a pose on the same channel. With fromCurrent the first key is wherever the target stands when the
// state is played, so playing it again mid-flight carries on from there instead of jumping back to the start.
struct AnimatorMotion {
  std::string state;
  Ref<Transform> target;       ///< Null: the animator's own object.
  bool position = true;
  bool rotation = true;
  bool scale = false;
  bool fromCurrent = false;
  std::vector<AnimatorKey> keys;

  template <class V>
  void Fields(V&& v) {
    v("state", state);
    v("target", target);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
    v("fromCurrent", fromCurrent);
    v("keys", keys);
  }

  // Runtime, not scene-set.
  bool bound = false;  ///< A null target has been taken as the animator's own object.
  Vec3 startPosition{0, 0, 0};  ///< The target's local pose at the last play (fromCurrent).
  Quat startRotation{1, 0, 0, 0};
  Vec3 startScale{1, 1, 1};
};

// Calls an operation "time" seconds (scaled game time) after "state" is played, e.g. a ship's arrival spawning
// guests midway. Each play schedules the calls again; like any sequence they stop when the animator's object is
// deactivated or destroyed, and an inactive animator schedules none.
struct AnimatorEvent {
  std::string state;
  float time = 0;
  MethodCall call;

  template <class V>
  void Fields(V&& v) {
    v("state", state);
    v("time", time);
    v("call", call);
  }
};

// Scene fields: "parameters" [{"name": "Speed", "type": "float", "value": 0}, {"name": "carry", "type": "bool"}],
// "states" ["door", "door_close"], "poses" [...], "motions" [...], "events" [...]. Declared parameters and states are reserved at
// load, so setting and playing them allocates nothing; an undeclared one is added the first time.
class Animator : public Behaviour {
  ORBIT_TYPE(Animator)
public:
  // FNV-1a over the bytes: the same id for the same name in every run.
  static int StringToHash(std::string_view name);

  void SetBool(std::string_view name, bool value);
  void SetBool(int id, bool value);
  bool GetBool(std::string_view name) const;
  bool GetBool(int id) const;
  void SetFloat(std::string_view name, float value);
  void SetFloat(int id, float value);
  float GetFloat(std::string_view name) const;
  float GetFloat(int id) const;
  // Sets of the other type on an existing parameter are ignored, as a mismatch is a scene or code mistake.
  const AnimatorParameter* FindParameter(int id) const;
  const AnimatorParameter* FindParameter(std::string_view name) const { return FindParameter(StringToHash(name)); }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }

  void Play(std::string_view state);
  void Play(int stateId);
  int lastState() const { return lastState_; }              ///< 0 before the first play.
  std::string_view lastStateName() const;                   ///< Empty when unknown or never played.
  bool IsLastState(std::string_view state) const { return playCount_ > 0 && lastState_ == StringToHash(state); }
  int64_t playCount() const { return playCount_; }          ///< Plays of any state.
  int64_t PlayCount(std::string_view state) const { return PlayCount(StringToHash(state)); }
  int64_t PlayCount(int stateId) const;
  double lastPlayTime() const { return lastPlayTime_; }     ///< Game time of the last play.
  float StateTime() const;                                  ///< Seconds since the last play.
  const std::vector<AnimatorState>& states() const { return states_; }

  std::vector<AnimatorPose> poses;
  std::vector<AnimatorMotion> motions;
  std::vector<AnimatorEvent> events;
  // Places motion targets for the current state's time; runs after every frame, before the poses.
  void ApplyMotions();
  // Moves pose targets by dt seconds of blending; runs after every frame, so windowed and headless runs match.
  void ApplyPoses(float dt);
  void LateUpdate() override;

private:
  AnimatorParameter* Param(int id, std::string_view name, AnimatorParameterType type);
  AnimatorState& State(int id, std::string_view name);
  bool PoseActive(const AnimatorPose& p) const;
  Transform* MotionTarget(AnimatorMotion& m);
  Coroutine FireEvent(size_t index, float delay);

  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  int lastState_ = 0;
  int lastStateIndex_ = -1;
  int64_t playCount_ = 0;
  double lastPlayTime_ = 0;
};

}  // namespace orbit
